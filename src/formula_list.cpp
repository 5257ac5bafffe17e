// Formula lists ("-F"): one formula per line, translated by worker
// processes that each run the one-formula pipeline in process, formula after
// formula, resetting the state of the run in between (reset_run,
// release_records): no fork, no first touch of fresh memory and no loading
// per formula.
//
// The driver reads the list and hands the formulas out in turn, formula k to
// worker k mod N, through a pipe to each worker; it starts a worker when its
// first formula comes. A worker writes each formula's standard output and
// error, caught in memory, back through a pipe of its own with the status,
// and the driver relays them in list order. A formula that fails gets, on
// standard error, a line naming its line in the list and its status before
// its own messages, which stay as a separate run words them; the last line
// of the run counts the formulas translated and failed.
//
// Containment. A failure from within the pipeline (lack of memory, a failed
// write) ends the run through end_run: the worker sends the formula's status
// and ends, as the unwound stages may have left memory that no reset finds,
// and the driver starts another. A worker that dies without a result (a
// crash, a sanitizer's report) takes no formula with it: the driver
// translates that formula again in a child process of its own, as a
// separate run, and relays what that run gives; then it starts another
// worker for the formulas that the dead one had not done.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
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

// The name a pattern gives a formula; empty without a pattern.
std::string named_by(const char *pattern, uint32_t line, uint32_t position) {
  return pattern ? output_name(pattern, line, position) : std::string();
}

// ---------------------------------------------------------------- pipes

// What goes to a worker for each formula, its text after it.
struct task_header {
  uint32_t line;
  uint32_t position;
  uint64_t length;
};

// What comes back, the formula's standard output and error after it.
struct result_header {
  int32_t status;     // the exit status a separate run would have given
  uint32_t retiring;  // the worker ends after this result
  uint64_t out_bytes;
  uint64_t err_bytes;
};

// Standard output or error closed at its other end ends the driver by
// SIGPIPE, as it ends a separate run. The driver ignores the signal only so
// that a write to a worker that has died fails instead (see translate_list).
[[noreturn]] void die_of_broken_pipe() {
  signal(SIGPIPE, SIG_DFL);
  raise(SIGPIPE);
  _exit(128 + SIGPIPE);
}

// Writes all the bytes; false with errno set when a write fails.
bool write_all(int fd, const char *bytes, size_t size) {
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

// Writes to the driver's standard output or error; false with errno set
// when the write fails.
bool relay_bytes(int fd, const std::string &bytes) {
  if (write_all(fd, bytes.data(), bytes.size())) return true;
  if (errno == EPIPE) die_of_broken_pipe();
  return false;
}

void relay_message(const std::string &message) { relay_bytes(STDERR_FILENO, message); }

std::string format_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string format_message(const char *format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

[[noreturn]] void list_failure(const char *what) {
  relay_message(format_message("\n Unable to %s: %s\n", what, strerror(errno)));
  exit(1);
}

// Bytes read from a pipe and not yet taken.
struct inbox {
  int fd;
  std::string bytes;
  size_t taken;
};

// Makes `size` bytes available after the taken ones; false at the end of
// the pipe or after a failed read.
bool fill(inbox *in, size_t size) {
  if (in->taken > 0 && in->bytes.size() - in->taken < size) {
    in->bytes.erase(0, in->taken);
    in->taken = 0;
  }
  while (in->bytes.size() - in->taken < size) {
    char block[1 << 16];
    ssize_t got = read(in->fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    in->bytes.append(block, static_cast<size_t>(got));
  }
  return true;
}

const char *take(inbox *in, size_t size) {
  const char *bytes = in->bytes.data() + in->taken;
  in->taken += size;
  return bytes;
}

// ---------------------------------------------------------------- workers

// A stream whose bytes gather in a string: a worker's standard output and
// error, one formula at a time.
ssize_t gather(void *text, const char *bytes, size_t size) {
  static_cast<std::string *>(text)->append(bytes, size);
  return static_cast<ssize_t>(size);
}

FILE *gathering_stream(std::string *text) {
  FILE *stream = fopencookie(text, "w", cookie_io_functions_t{nullptr, gather, nullptr, nullptr});
  if (!stream) list_failure("capture the output of a formula");
  return stream;
}

// A worker's side; made once and never destroyed, as the streams that
// gather into it stay open until the process is gone.
struct worker_side {
  inbox tasks;
  int results;
  std::string outbox;  // results not yet written
  std::string out;     // what the formula in progress has written
  std::string err;
};
worker_side *serving;

void send_results(worker_side *w) {
  if (!write_all(w->results, w->outbox.data(), w->outbox.size())) _exit(1);  // the driver is gone
  w->outbox.clear();
}

// Results go out in batches, so that a run of small formulas costs few
// writes; the batch goes whenever the worker would wait for more formulas.
void put_result(worker_side *w, int status, bool retiring) {
  fflush(stdout);
  fflush(stderr);
  const result_header header{status, retiring, w->out.size(), w->err.size()};
  w->outbox.append(reinterpret_cast<const char *>(&header), sizeof header);
  w->outbox += w->out;
  w->outbox += w->err;
  w->out.clear();
  w->err.clear();
  if (retiring || w->outbox.size() >= (size_t(16) << 10)) send_results(w);
}

// The run of a formula ends through end_run: its result goes, and the worker
// with it.
void retire(int status) {
  put_result(serving, status, true);
  exit(0);
}

// The next formula, false once the driver has no more.
bool next_task(worker_side *w, task_header *header, const char **text) {
  if (w->tasks.bytes.size() - w->tasks.taken < sizeof *header) send_results(w);
  if (!fill(&w->tasks, sizeof *header)) return false;
  memcpy(header, take(&w->tasks, sizeof *header), sizeof *header);
  if (w->tasks.bytes.size() - w->tasks.taken < header->length) send_results(w);
  if (!fill(&w->tasks, header->length)) return false;
  *text = take(&w->tasks, header->length);
  return true;
}

[[noreturn]] void serve(int tasks, int results, const formula_list *list, translate_formula translate) {
  serving = new worker_side{{tasks, {}, 0}, results, {}, {}, {}};
  stdout = gathering_stream(&serving->out);
  stderr = gathering_stream(&serving->err);
  run_ending = retire;
  track_records();
  task_header header;
  const char *text;
  while (next_task(serving, &header, &text)) {
    const std::string output = named_by(list->pattern, header.line, header.position);
    const std::string map = named_by(list->map_pattern, header.line, header.position);
    int status = translate(text, header.length, list->pattern ? output.c_str() : nullptr,
                           list->map_pattern ? map.c_str() : nullptr);
    put_result(serving, status, false);
    reset_run();
    release_records();
  }
  exit(0);
}

// ---------------------------------------------------------------- the driver

// A formula handed to a worker and not yet relayed.
struct pending {
  uint32_t line;
  uint32_t position;
  std::string text;
};

struct worker {
  pid_t pid;                  // 0 while none runs
  int tasks;                  // the driver's ends of the two pipes
  inbox results;
  std::deque<pending> queue;  // in list order
  size_t queued_bytes;
  std::string outgoing;       // tasks not yet written to the pipe
};

// A formula's result as relayed.
struct result {
  int status;
  bool retiring;
  std::string out;
  std::string err;
};

struct list_run {
  const formula_list *list;
  translate_formula translate;
  std::vector<worker> workers;
  // Bytes of tasks a worker may have queued, so that writing them never
  // waits for the worker: at most half of what its pipe holds. A larger
  // formula goes to a worker with nothing queued, which reads it as it
  // comes.
  size_t room;
  uint32_t relayed;  // formulas relayed so far
  uint32_t translated;
  uint32_t failed;
  int first_failure;  // the status of the first failed formula
};

// Formulas a worker may have queued: enough that it rarely waits for the
// driver, few enough that a worker that dies leaves little to hand out again.
constexpr size_t MOST_QUEUED = 256;

[[noreturn]] void serve_after_fork(list_run *run, int tasks, int results) {
  signal(SIGPIPE, SIG_DFL);
  for (const worker &other : run->workers) {
    if (!other.pid) continue;
    close(other.tasks);
    close(other.results.fd);
  }
  serve(tasks, results, run->list, run->translate);
}

void start_worker(list_run *run, worker *w) {
  int tasks[2], results[2];
  if (pipe(tasks) != 0) list_failure("start a process for a formula");
  if (pipe(results) != 0) list_failure("start a process for a formula");
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) list_failure("start a process for a formula");
  if (pid == 0) {
    close(tasks[1]);
    close(results[0]);
    serve_after_fork(run, tasks[0], results[1]);
  }
  close(tasks[0]);
  close(results[1]);
  int capacity = fcntl(tasks[1], F_GETPIPE_SZ);
  if (capacity > 0 && (run->room == 0 || static_cast<size_t>(capacity) / 2 < run->room))
    run->room = static_cast<size_t>(capacity) / 2;
  *w = worker{pid, tasks[1], inbox{results[0], {}, 0}, std::move(w->queue), w->queued_bytes, {}};
}

void put_task(worker *w, const pending &p) {
  const task_header header{p.line, p.position, p.text.size()};
  w->outgoing.append(reinterpret_cast<const char *>(&header), sizeof header);
  w->outgoing += p.text;
}

// Hands the formula to the worker, starting it if none runs.
void enqueue(list_run *run, worker *w, pending p) {
  if (!w->pid) start_worker(run, w);
  put_task(w, p);
  w->queued_bytes += sizeof(task_header) + p.text.size();
  w->queue.push_back(std::move(p));
}

// A write to a worker that has died fails; its tasks stay queued, and the
// driver finds it dead when it comes to read its results.
void send_tasks(list_run *run) {
  for (worker &w : run->workers) {
    if (w.outgoing.empty()) continue;
    write_all(w.tasks, w.outgoing.data(), w.outgoing.size());
    w.outgoing.clear();
  }
}

// Ends the worker's pipes and waits for it to end.
void stop_worker(worker *w) {
  close(w->tasks);
  close(w->results.fd);
  int status;
  while (waitpid(w->pid, &status, 0) < 0 && errno == EINTR) {
  }
  w->pid = 0;
}

// The worker that was to translate `p` has ended without a result: `p` runs
// as a separate run in a child process of its own, its output caught in two
// memory files.
result run_alone(list_run *run, const pending &p) {
  int out = memfd_create("sepnf-formula", 0);
  int err = memfd_create("sepnf-formula", 0);
  if (out < 0 || err < 0) list_failure("capture the output of a formula");
  const char *pattern = run->list->pattern;
  const char *map_pattern = run->list->map_pattern;
  const std::string output = named_by(pattern, p.line, p.position);
  const std::string map = named_by(map_pattern, p.line, p.position);
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) list_failure("start a process for a formula");
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(1);
    exit(run->translate(p.text.data(), p.text.size(), pattern ? output.c_str() : nullptr,
                        map_pattern ? map.c_str() : nullptr));
  }
  int status;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) list_failure("wait for a formula");
  result r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), false, {}, {}};
  for (auto [fd, text] : {std::pair{out, &r.out}, std::pair{err, &r.err}}) {
    inbox captured{fd, {}, 0};
    lseek(fd, 0, SEEK_SET);
    fill(&captured, SIZE_MAX);
    *text = std::move(captured.bytes);
    close(fd);
  }
  return r;
}

// The result of the worker's first queued formula; false if the worker
// ended first.
bool read_result(worker *w, result *r) {
  result_header header;
  if (!fill(&w->results, sizeof header)) return false;
  memcpy(&header, take(&w->results, sizeof header), sizeof header);
  if (!fill(&w->results, header.out_bytes + header.err_bytes)) return false;
  r->status = header.status;
  r->retiring = header.retiring;
  r->out.assign(take(&w->results, header.out_bytes), header.out_bytes);
  r->err.assign(take(&w->results, header.err_bytes), header.err_bytes);
  return true;
}

void relay(list_run *run, const pending &p, result *r) {
  const formula_list *list = run->list;
  // A clause set that cannot reach standard output fails as it would in a
  // separate run; reports that cannot are lost there as here.
  if (!relay_bytes(STDOUT_FILENO, r->out) && list->pattern && !strcmp(list->pattern, "-") &&
      r->status == 0) {
    relay_message(format_message("\n Unable to write output file: standard output: %s\n",
                                 strerror(errno)));
    r->status = 1;
  }
  if (r->status != 0)
    relay_message(format_message("\n Formula at line %u of %s failed with status %d:", p.line,
                                 list->name, r->status));
  relay_message(r->err);
  if (r->status == 0) {
    ++run->translated;
  } else {
    ++run->failed;
    if (run->first_failure == 0) run->first_failure = r->status;
  }
}

// The worker's formulas after a result that ended it, or after it died, go
// to a worker started for them.
void replace_worker(list_run *run, worker *w) {
  stop_worker(w);
  w->queued_bytes = 0;
  std::deque<pending> queue = std::move(w->queue);
  w->queue.clear();
  for (pending &p : queue) enqueue(run, w, std::move(p));
}

// Relays the next formula in list order.
void relay_next(list_run *run) {
  send_tasks(run);
  worker *w = &run->workers[run->relayed % run->workers.size()];
  pending p = std::move(w->queue.front());
  w->queue.pop_front();
  w->queued_bytes -= sizeof(task_header) + p.text.size();
  result r;
  bool answered = read_result(w, &r);
  if (!answered) r = run_alone(run, p);
  relay(run, p, &r);
  ++run->relayed;
  if (!answered || r.retiring) replace_worker(run, w);
}

bool fits(const list_run *run, const worker *w, size_t bytes) {
  return w->queue.size() < MOST_QUEUED && w->queued_bytes + bytes <= run->room;
}

// Makes room in the worker's queue for a formula of that many bytes. Once
// full, a queue is relayed down to half, so that the worker gets formulas in
// batches.
void make_room(list_run *run, worker *w, size_t bytes) {
  if (w->queue.empty() || fits(run, w, bytes)) return;
  while (!w->queue.empty() && !(w->queue.size() <= MOST_QUEUED / 2 &&
                                w->queued_bytes <= run->room / 2 && fits(run, w, bytes)))
    relay_next(run);
}

}  // namespace

// The tables go first: the compact clause set's trees still hold cells of
// the symbol table.
void reset_run() {
  release_compact_set();
  st_Delete();
  clean_ren_hash();
  forget_rounds();
  forget_definitions();
  reset_globals();
}

void translate_list(const formula_list *list, translate_formula translate) {
  // Writes to a worker that has died fail instead of ending the driver.
  signal(SIGPIPE, SIG_IGN);
  list_run run{list, translate, std::vector<worker>(static_cast<size_t>(list->jobs)), 0, 0, 0, 0, 0};
  static line_reader reader;
  reader.fd = list->fd;
  std::string line;
  uint32_t position = 0;
  while (next_line(&reader, &line)) {
    if (!holds_formula(line, list->syntax)) continue;
    worker *w = &run.workers[position % run.workers.size()];
    make_room(&run, w, sizeof(task_header) + line.size());
    ++position;
    enqueue(&run, w, pending{reader.number, position, line});
  }
  while (run.relayed < position) relay_next(&run);
  for (worker &w : run.workers)
    if (w.pid) stop_worker(&w);
  if (reader.error) {
    relay_message(format_message("\n Unable to read input file: %s: %s\n", list->name,
                                 strerror(reader.error)));
    if (run.first_failure == 0) run.first_failure = 2;
  }
  relay_message(format_message("\n Formulas translated: %u, failed: %u\n", run.translated,
                               run.failed));
  exit(run.first_failure);
}
