// table: the arguments, the input and output files, the header checked against the calculator
// before any row runs, the rows streamed through a TableRun, and the progress line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "document/csv.h"
#include "document/file_system.h"
#include "document/table_run.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/unicode_text.h"

namespace kavel::cli {
namespace {

// Turns the command line into a table run and streams CSV rows from the input descriptor to the
// output. TableCommand parses and opens the input, and RunTable loads the calculator, resolves the
// header and opens the output before RunRows takes over. TableRun appends finished text to the
// buffer inside Output, which writes it out in pieces and remembers the first write error. Checks
// that can refuse the job come before OpenOutput, because opening truncates the file. A write
// failure therefore surfaces at the end, from Close, and takes the place of the summary.
constexpr std::string_view kStandardStream = "-";
constexpr std::size_t kOutputFlushBytes = std::size_t{64} << 10;

struct TableArguments {
  std::string file;
  std::string input;
  std::string output;
  std::optional<std::string> fields;
  TableOptions options;
};

// Returns a usage problem, or none.
std::optional<std::string> ParseTableArguments(std::span<const std::string> args,
                                               TableArguments& out) {
  const OptionSet options{.textOptions = {"--input", "--output", "--fields"},
                          .flagOptions = {"--strict", "--escape-formulas", "--raw"},
                          .takesSettings = false};
  Arguments arguments;
  if (auto problem = ParseArguments(args, options, arguments)) return problem;
  if (arguments.words.size() != 1) return "needs one FILE.ca";
  out.file = arguments.words[0];
  const auto text = [&arguments](std::string_view option) -> std::optional<std::string> {
    const auto given = arguments.texts.find(option);
    if (given == arguments.texts.end()) return std::nullopt;
    return given->second;
  };
  // A missing option becomes "-", so later code tests one value for the standard streams whether
  // the user typed it or left it out.
  out.input = text("--input").value_or(std::string(kStandardStream));
  out.output = text("--output").value_or(std::string(kStandardStream));
  out.fields = text("--fields");
  out.options = {.strict = arguments.flags.contains("--strict"),
                 .escapeFormulas = arguments.flags.contains("--escape-formulas"),
                 .display = arguments.flags.contains("--raw") ? ValueDisplay::Raw
                                                              : ValueDisplay::Formatted};
  return std::nullopt;
}

std::string SystemProblem(const std::string& what, const std::string& path) {
  // Reads errno, so it has to be called straight after the system call that failed, before another
  // call can overwrite it.
  return what + " " + path + ": " + std::strerror(errno);
}

// Writing the output in large pieces, and reporting the first failure once.
class Output {
 public:
  Output(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    text.reserve(2 * kOutputFlushBytes);
  }

  void FlushWhenFull() {
    if (text.size() >= kOutputFlushBytes) Flush();
  }
  void Flush() {
    // One write may take only part of the text, so the loop continues from the count taken so far:
    // with 100 bytes and 60 written, the next call offers the last 40. An interrupted call is
    // simply tried again.
    for (std::size_t written = 0; written < text.size() && !failed_;) {
      const ssize_t count = write(fd_, text.data() + written, text.size() - written);
      if (count >= 0) {
        written += static_cast<std::size_t>(count);
      } else if (errno != EINTR) {
        failed_ = true;
        // Kept in a member because Problem is asked for only after further calls that may change
        // errno.
        error_ = errno;
      }
    }
    // Cleared after a failure too, so the buffer cannot keep growing; once failed_ is set, the
    // loop above writes nothing more.
    text.clear();
  }
  // Closes a file the command opened; true when everything reached it.
  bool Close() {
    // The order of the tests matters: close runs even after a failed write, but its error is
    // recorded only when there is no earlier one. Standard output is left open, as the command did
    // not open it.
    if (fd_ != STDOUT_FILENO && close(fd_) != 0 && !failed_) {
      failed_ = true;
      error_ = errno;
    }
    return !failed_;
  }
  bool Failed() const { return failed_; }
  std::string Problem() const {
    return "cannot write " + (path_ == kStandardStream ? "the output" : path_) + ": " +
           std::strerror(error_);
  }

  std::string text;

 private:
  int fd_;
  std::string path_;
  bool failed_ = false;
  int error_ = 0;
};

// Rows done and rows per second, rewritten in place a few times a second.
class Progress {
 public:
  explicit Progress(bool shown) : shown_(shown) {}

  void RowDone() {
    // The mask lets through one row in 1024, so the clock is not read for the others: row 1023
    // returns here, while 1024 & 1023 is 0 and goes on to the time check. Rows are not counted
    // when progress is hidden.
    if (!shown_ || (++rows_ & 1023) != 0) return;
    const auto now = Clock::now();
    if (now - lastShown_ < std::chrono::milliseconds(200)) return;
    lastShown_ = now;
    Show();
  }
  void Finish() {
    if (!shown_) return;
    Show();
    std::cerr << '\n';
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Show() const {
    const std::chrono::duration<double> spent = Clock::now() - start_;
    const double perSecond = spent.count() > 0 ? static_cast<double>(rows_) / spent.count() : 0;
    std::cerr << '\r' << rows_ << " rows, " << static_cast<long long>(perSecond) << " rows/s"
              << std::flush;
  }

  bool shown_;
  std::uint64_t rows_ = 0;
  Clock::time_point start_ = Clock::now();
  // Members are initialised in declaration order, so this must stay below start_. Starting from
  // the same moment holds the first report back for at least 200 ms.
  Clock::time_point lastShown_ = start_;
};

bool SameFile(const struct stat& file, const std::string& path) {
  struct stat named {};
  // Device and inode together identify a file, and stat follows links, so two spellings of one
  // file match. A path that does not exist yet compares as different, which lets a new output be
  // created.
  return stat(path.c_str(), &named) == 0 && file.st_dev == named.st_dev &&
         file.st_ino == named.st_ino;
}

bool SameFile(int fd, const std::string& path) {
  struct stat opened {};
  return fstat(fd, &opened) == 0 && SameFile(opened, path);
}

// The output file is opened only once the header is known to fit, so a mistake never truncates
// it, and never when it is the input or the calculator, whatever path or link names them.
std::optional<int> OpenOutput(const std::string& path, int inputFd, const struct stat& calculator,
                              std::string& problem) {
  if (path == kStandardStream) return STDOUT_FILENO;
  if (SameFile(calculator, path)) {
    problem = "the output " + path + " is the calculator";
    return std::nullopt;
  }
  if (SameFile(inputFd, path)) {
    problem = "the output " + path + " is the input";
    return std::nullopt;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  problem = SystemProblem("cannot create", path);
  return std::nullopt;
}

// Returns a problem that stopped the rows, or none.
std::optional<std::string> RunRows(CsvReader& reader, TableRun& run, Output& output,
                                   Progress& progress) {
  // The hook writes out what has gathered even below the flush size. It refers to output, so the
  // reader must not be read once output is gone.
  reader.beforeWait = [&output] { output.Flush(); };
  CsvRecord row;
  // Gives false as soon as a write has failed, and that row is not counted as progress.
  const auto afterRow = [&output, &progress] {
    output.FlushWhenFull();
    if (output.Failed()) return false;
    progress.RowDone();
    return true;
  };
  // Only malformed input yields a message here; a stop caused by a failed write returns none,
  // since RunTable reports it through Output.
  if (RunTableRows(reader, row, run, output.text, afterRow) == RowsStopped::Malformed) {
    return reader.Problem();
  }
  return std::nullopt;
}

int RunTable(const TableArguments& arguments, int inputFd) {
  std::unique_ptr<Calculator> calculator =
      CommandCalculator(PathFromBytes(arguments.file), Contents::FromFile);
  if (ErrorPending()) {
    ReportPendingError(false, {Subject::Kind::File, arguments.file});
    return kExitError;
  }
  struct stat calculatorFile {};
  if (stat(arguments.file.c_str(), &calculatorFile) != 0) {
    return ReportProblem(false, SystemProblem("cannot read", arguments.file));
  }
  CsvReader reader(inputFd);
  CsvRecord header;
  const CsvReader::Result read = reader.Next(header);
  if (read == CsvReader::Result::Malformed) return ReportProblem(false, reader.Problem());
  if (read == CsvReader::Result::End) return ReportProblem(false, "the input has no header row");

  TableColumns columns;
  const std::vector<std::string> problems =
      ResolveTableColumns(*calculator->form, header, arguments.fields, columns);
  // Every header problem is reported before giving up, so several wrong columns can be corrected
  // in one go.
  for (const std::string& problem : problems) ReportProblem(false, problem);
  if (!problems.empty()) return kExitError;

  std::string problem;
  const std::optional<int> outputFd =
      OpenOutput(arguments.output, inputFd, calculatorFile, problem);
  if (!outputFd) return ReportProblem(false, problem);
  Output output(*outputFd, arguments.output);
  TableRun run(*calculator, std::move(columns), arguments.options);
  run.AppendHeader(header, output.text);

  // Shown only when stderr is a terminal and the rows do not come from standard input.
  Progress progress(isatty(STDERR_FILENO) == 1 && arguments.input != kStandardStream);
  const std::optional<std::string> stopped = RunRows(reader, run, output, progress);
  output.Flush();
  progress.Finish();
  if (!output.Close()) return ReportProblem(false, output.Problem());
  const std::vector<std::string> summary = TableSummary(run.Counts(), stopped);
  for (const std::string& line : summary) ReportProblem(false, line);
  // Reads as (stopped || failed > 0) ? error : ok, so one failed row is enough for the error
  // status even though the other rows were written.
  return stopped || run.Counts().failed > 0 ? kExitError : kExitOk;
}

}  // namespace

int TableCommand(std::span<const std::string> args, bool json) {
  if (json) return UsageError("writes CSV; --json does not apply to it");
  TableArguments arguments;
  if (const auto problem = ParseTableArguments(args, arguments)) return UsageError(*problem);
  if (arguments.input == kStandardStream) return RunTable(arguments, STDIN_FILENO);
  const int inputFd = open(arguments.input.c_str(), O_RDONLY | O_CLOEXEC);
  if (inputFd < 0) return ReportProblem(false, SystemProblem("cannot open", arguments.input));
  const int status = RunTable(arguments, inputFd);
  close(inputFd);
  return status;
}

}  // namespace kavel::cli
