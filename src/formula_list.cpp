// Formula lists ("-F"): one formula per line, each translated in a child
// process forked for it. The translator keeps its state in process-wide
// globals and ends every run with exit(), so a child is the one exact way to
// give each formula the run it would have on its own. Fork is cheap here: the
// driver forks before it has parsed anything.
//
// A child's standard output and error go to two memory files of its own; the
// driver relays them, in list order, once the child has ended. A formula that
// fails gets, on standard error, a line naming its line in the list and its
// status before its own messages, which stay as a separate run words them;
// the last line of the run counts the formulas translated and failed.
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "sepnf.h"

namespace {

// ---------------------------------------------------------------- reading the list

// Lines end as in the readers: at LF, CR, or CR followed by LF, which is one
// line end; so line numbers agree with what an editor shows.
struct line_reader {
  int fd;
  char chunk[1 << 16];
  size_t begin;
  size_t end;
  bool after_cr;    // the last line ended with CR: an LF next is its end too
  uint32_t number;  // of the line last read
  int error;        // errno of a failed read, 0 if none
};

bool fill(line_reader *reader) {
  for (;;) {
    ssize_t got = read(reader->fd, reader->chunk, sizeof reader->chunk);
    if (got >= 0) {
      reader->begin = 0;
      reader->end = static_cast<size_t>(got);
      return got > 0;
    }
    if (errno != EINTR) {
      reader->error = errno;
      return false;
    }
  }
}

// The next line, without its line end, into `line`; false at the end of the
// list or after a failed read.
bool next_line(line_reader *reader, std::string *line) {
  line->clear();
  bool started = false;
  for (;;) {
    if (reader->begin == reader->end && !fill(reader)) {
      if (started) ++reader->number;
      return started;
    }
    if (reader->after_cr) {
      reader->after_cr = false;
      if (reader->chunk[reader->begin] == '\n') {
        ++reader->begin;
        continue;
      }
    }
    started = true;
    size_t stop = reader->begin;
    while (stop < reader->end && reader->chunk[stop] != '\n' && reader->chunk[stop] != '\r') ++stop;
    line->append(reader->chunk + reader->begin, stop - reader->begin);
    reader->begin = stop;
    if (stop < reader->end) {
      reader->after_cr = reader->chunk[reader->begin++] == '\r';
      ++reader->number;
      return true;
    }
  }
}

// A line that is blank, or whose first non-blank characters start a comment,
// holds no formula; it is skipped whole.
bool holds_formula(const std::string &line, const syntax_reader *syntax) {
  size_t start = 0;
  while (start < line.size() && line[start] && strchr(syntax->line_blanks, line[start])) ++start;
  if (start == line.size()) return false;
  const char *rest = line.c_str() + start;
  for (const char *opener : syntax->comment_openers)
    if (opener && !strncmp(rest, opener, strlen(opener))) return false;
  return true;
}

// The pattern with %L replaced by the line number and %N by the formula's
// position in the list; every other character stays as it is.
std::string output_name(const char *pattern, uint32_t line, uint32_t position) {
  std::string name;
  for (const char *c = pattern; *c; ++c) {
    if (c[0] == '%' && (c[1] == 'L' || c[1] == 'N')) {
      name += std::to_string(*++c == 'L' ? line : position);
    } else {
      name += *c;
    }
  }
  return name;
}

// ---------------------------------------------------------------- children

struct child {
  pid_t pid;       // 0 once it has ended
  int status;      // the exit status a separate run would have given
  uint32_t line;
  int out;         // memory files for its standard output and error
  int err;
};

struct list_run {
  const formula_list *list;
  translate_formula translate;
  std::deque<child> window;   // started and not yet relayed, in list order
  std::vector<int> captures;  // memory files free for the next children
  int32_t running;
  uint32_t translated;
  uint32_t failed;
  int first_failure;          // the status of the first failed formula
};

[[noreturn]] void list_failure(const char *what) {
  fprintf(stderr, "\n Unable to %s: %s\n", what, strerror(errno));
  exit(1);
}

int take_capture(list_run *run) {
  if (run->captures.empty()) {
    int fd = memfd_create("sepnf-formula", 0);
    if (fd < 0) list_failure("capture the output of a formula");
    return fd;
  }
  int fd = run->captures.back();
  run->captures.pop_back();
  return fd;
}

void give_capture(list_run *run, int fd) {
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return;
  }
  run->captures.push_back(fd);
}

void note_end(list_run *run, pid_t pid, int status) {
  for (child &c : run->window) {
    if (c.pid != pid) continue;
    c.pid = 0;
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    --run->running;
    return;
  }
}

void wait_for_one(list_run *run) {
  int status;
  pid_t pid;
  do pid = waitpid(-1, &status, 0);
  while (pid < 0 && errno == EINTR);
  if (pid < 0) list_failure("wait for a formula");
  note_end(run, pid, status);
}

void start_child(list_run *run, const std::string &formula, uint32_t line, uint32_t position) {
  child c{0, 0, line, take_capture(run), take_capture(run)};
  const char *pattern = run->list->pattern;
  std::string output = pattern ? output_name(pattern, line, position) : std::string();
  fflush(nullptr);
  pid_t pid;
  while ((pid = fork()) < 0) {
    if (errno != EAGAIN || run->running == 0) list_failure("start a process for a formula");
    wait_for_one(run);
  }
  if (pid == 0) {
    if (dup2(c.out, STDOUT_FILENO) < 0 || dup2(c.err, STDERR_FILENO) < 0) _exit(1);
    run->translate(formula.data(), formula.size(), pattern ? output.c_str() : nullptr);
  }
  c.pid = pid;
  run->window.push_back(c);
  ++run->running;
}

// ---------------------------------------------------------------- relaying

// Copies the memory file to the descriptor; false when a write fails.
bool copy_capture(int from, int to) {
  char block[1 << 16];
  off_t offset = 0;
  for (;;) {
    ssize_t got = pread(from, block, sizeof block, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    offset += got;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, block + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += put;
    }
  }
}

void relay(list_run *run, child *c) {
  const formula_list *list = run->list;
  // A clause set that cannot reach standard output fails as it would in a
  // separate run; reports that cannot are lost there as here.
  if (!copy_capture(c->out, STDOUT_FILENO) && list->pattern && !strcmp(list->pattern, "-") &&
      c->status == 0) {
    fprintf(stderr, "\n Unable to write output file: standard output: %s\n", strerror(errno));
    c->status = 1;
  }
  if (c->status != 0)
    fprintf(stderr, "\n Formula at line %u of %s failed with status %d:", c->line, list->name,
            c->status);
  copy_capture(c->err, STDERR_FILENO);
  if (c->status == 0) {
    ++run->translated;
  } else {
    ++run->failed;
    if (run->first_failure == 0) run->first_failure = c->status;
  }
}

// Relays the children at the front of the window that have ended.
void relay_ended(list_run *run) {
  while (!run->window.empty() && run->window.front().pid == 0) {
    child c = run->window.front();
    run->window.pop_front();
    relay(run, &c);
    give_capture(run, c.out);
    give_capture(run, c.err);
  }
}

}  // namespace

void translate_list(const formula_list *list, translate_formula translate) {
  list_run run{list, translate, {}, {}, 0, 0, 0, 0};
  // Children that have ended wait behind a slower one for their turn to be
  // relayed; the window bounds how many, and the memory files they hold.
  const size_t window = 2 * static_cast<size_t>(list->jobs);
  static line_reader reader;
  reader.fd = list->fd;
  std::string line;
  uint32_t position = 0;
  bool more = true;
  for (;;) {
    while (more && run.running < list->jobs && run.window.size() < window) {
      more = next_line(&reader, &line);
      if (more && holds_formula(line, list->syntax))
        start_child(&run, line, reader.number, ++position);
    }
    if (run.window.empty()) break;
    wait_for_one(&run);
    relay_ended(&run);
  }
  if (reader.error) {
    fprintf(stderr, "\n Unable to read input file: %s: %s\n", list->name, strerror(reader.error));
    if (run.first_failure == 0) run.first_failure = 2;
  }
  fprintf(stderr, "\n Formulas translated: %u, failed: %u\n", run.translated, run.failed);
  exit(run.first_failure);
}
