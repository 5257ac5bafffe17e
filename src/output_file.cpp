// The output file: checked when it is named, given its content only by a run
// that succeeds. "-" stands for standard output. A regular file is replaced through a temporary file beside
// it, renamed over it once the clause set is completely written, so a syntax
// error, a failure or a full disk leaves its old content (or no file) behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "sepnf.h"

namespace {


// The folder that holds `name`, with links resolved; null if it has none.
char *resolved_folder(const char *name) {
  const char *slash = strrchr(name, '/');
  char *folder = copy_text(slash ? name : ".");
  if (slash) folder[slash == name ? 1 : slash - name] = '\0';
  char *resolved = realpath(folder, nullptr);
  free(folder);
  return resolved;
}

int starts_with(const char *text, const char *prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Links in /dev and /proc (/dev/stdout, /dev/fd/N, /proc/self/fd/N) stand for
// a stream the process already holds; replacing the file behind one would
// cut that stream off, so they are written directly.
int is_stream_link(const char *name) {
  char *folder = resolved_folder(name);
  int stream = !folder || !strcmp(folder, "/dev") || starts_with(folder, "/dev/") ||
               starts_with(folder, "/proc/");
  free(folder);
  return stream;
}

// The functions that choose an output return 0 or the reason it cannot be
// written, an errno value.
int error_or(int fallback) { return errno ? errno : fallback; }

int open_stream(output_file *out, const char *name) {
  out->stream = fopen(name, "w");
  if (!out->stream) return error_or(EIO);
  out->kind = STREAM_OUTPUT;
  return 0;
}

// An existing regular file: it must open for writing, as it will be written.
// A link to it is followed, so the link stays and its target gets the text.
int choose_existing_file(output_file *out, const char *name) {
  struct stat link;
  if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
    if (is_stream_link(name)) return open_stream(out, name);
    out->path = realpath(name, nullptr);
    if (!out->path) return error_or(ENOENT);
  } else {
    out->path = copy_text(name);
  }
  int fd = open(out->path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return error_or(EACCES);
  close(fd);
  out->kind = FILE_OUTPUT;
  return 0;
}

// A file that does not exist yet: it must be possible to create it; the
// trial file goes again at once.
int choose_new_file(output_file *out, const char *name) {
  struct stat link;
  if (lstat(name, &link) == 0) return open_stream(out, name);  // a dangling link
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return error_or(EACCES);
  close(fd);
  unlink(name);
  out->path = copy_text(name);
  out->kind = FILE_OUTPUT;
  return 0;
}

[[noreturn]] void write_failure(const output_file *out, int error) {
  fprintf(stderr, "\n Unable to write output file: %s: %s\n", out->name,
          strerror(error ? error : EIO));
  end_run(1);
}

// Writes the text, and a line break after it when asked, and pushes it out
// of the stream's buffer; 0 or the error.
int write_text(const output_file *out, FILE *stream, tree *clause_set, bool ends_line = false) {
  errno = 0;
  if (clause_set && out->holds_map) {
    print_relabel_map(stream);
  } else if (clause_set) {
    print_to_file(stream, clause_set);
    fputc('.', stream);
    if (ends_line) fputc('\n', stream);
  }
  if (fflush(stream) != 0 || ferror(stream)) return errno ? errno : EIO;
  return 0;
}

int close_stream(FILE *stream, int error) {
  errno = 0;
  if (fclose(stream) != 0 && !error) return errno ? errno : EIO;
  return error;
}

// Truncates the file and writes it where it is: for a file with several
// names, or when no temporary file can be made beside it.
void rewrite_in_place(const output_file *out, tree *clause_set) {
  FILE *stream = fopen(out->path, "w");
  if (!stream) write_failure(out, errno);
  int error = close_stream(stream, write_text(out, stream, clause_set));
  if (error) write_failure(out, error);
}

// The permissions the file has, or those a new file would get.
mode_t file_mode(const struct stat *existing, int exists) {
  if (exists) return existing->st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void replace_file(const output_file *out, tree *clause_set) {
  struct stat existing;
  int exists = stat(out->path, &existing) == 0;
  if (exists && existing.st_nlink > 1) return rewrite_in_place(out, clause_set);
  size_t length = strlen(out->path);
  char *temporary = static_cast<char *>(safe_malloc(length + 8));
  memcpy(temporary, out->path, length);
  memcpy(temporary + length, ".XXXXXX", 8);
  int fd = mkstemp(temporary);
  if (fd < 0) {
    free(temporary);
    return rewrite_in_place(out, clause_set);
  }
  fchmod(fd, file_mode(&existing, exists));
  FILE *stream = fdopen(fd, "w");
  int error = stream ? write_text(out, stream, clause_set) : errno;
  if (!error && fsync(fd) != 0 && errno != EINVAL) error = errno;
  error = stream ? close_stream(stream, error) : (close(fd), error);
  if (!error && rename(temporary, out->path) != 0) error = errno;
  if (error) {
    unlink(temporary);
    write_failure(out, error);
  }
  free(temporary);
}

}  // namespace

void close_output_file(output_file *out) {
  if (out->kind == STREAM_OUTPUT && out->stream) fclose(out->stream);
  free(out->name);
  free(out->path);
  *out = output_file{NO_OUTPUT, nullptr, nullptr, nullptr, false, out->holds_map};
}

int choose_output_file(output_file *out, const char *name) {
  close_output_file(out);
  if (!strcmp(name, "-")) {
    *out = output_file{STANDARD_OUTPUT, copy_text("standard output"), nullptr, stdout, false,
                       out->holds_map};
    return 0;
  }
  *out = output_file{NO_OUTPUT, copy_text(name), nullptr, nullptr, false, out->holds_map};
  errno = 0;
  struct stat target;
  if (stat(name, &target) == 0) {
    if (S_ISREG(target.st_mode)) return choose_existing_file(out, name);
    return open_stream(out, name);
  }
  if (errno == ENOENT) return choose_new_file(out, name);
  return error_or(EIO);
}

int output_is_file_of(const output_file *out, int fd) {
  if (out->kind != FILE_OUTPUT) return 0;
  struct stat input;
  struct stat output;
  return fstat(fd, &input) == 0 && S_ISREG(input.st_mode) && stat(out->path, &output) == 0 &&
         input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

void write_output_file(output_file *out, tree *clause_set) {
  if (out->kind == FILE_OUTPUT) {
    replace_file(out, clause_set);
  } else if (out->kind == STREAM_OUTPUT) {
    int error = close_stream(out->stream, write_text(out, out->stream, clause_set));
    out->stream = nullptr;
    if (error) write_failure(out, error);
  } else if (out->kind == STANDARD_OUTPUT) {
    int error = write_text(out, stdout, clause_set, out->ends_line);
    if (error) write_failure(out, error);
  }
}
