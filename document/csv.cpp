// CsvRecord, CsvReader, AppendCsvField.
#include "document/csv.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kavel {
namespace {

// Splits CSV into records with a state machine that can stop at any byte and go on later. Next
// skips blank lines, then Resumed copies runs of bytes from the buffer into the record until a
// line end, the end of the input or a problem. When position_ reaches filled_, Fill reads the
// descriptor or, for a fed reader, sets waiting_, and the state is kept for the next call.
// position_ and filled_ index the buffer; consumed_ + position_ is the offset in the whole input.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Lambdas rather than functions, so that the searches inline them.
constexpr auto kEndsUnquoted = [](char c) { return c == ',' || c == '\n' || c == '\r'; };
constexpr auto kEndsLine = [](char c) { return c == '\n' || c == '\r'; };
// One pass over the field's bytes; find_first_of would search the set once per byte.
constexpr auto kNeedsQuotes = [](char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; };

}  // namespace

std::string_view CsvRecord::Field(std::size_t index) const {
  // ends_ holds where each field stops in text_: the fields "ab", "" and "c" give "abc" and 2, 2,
  // 3, so field 1 starts at 2 with length 0. The index must be below Size().
  const std::size_t start = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_).substr(start, ends_[index] - start);
}

void CsvRecord::Clear() {
  text_.clear();
  ends_.clear();
}

// At least room for the byte order mark, which is looked at whole.
CsvReader::CsvReader(int fd, std::size_t bufferBytes)
    : fd_(fd), buffer_(std::max(bufferBytes, kByteOrderMark.size())) {}

CsvReader::CsvReader() : fd_(kFed) {}

void CsvReader::Feed(std::string_view bytes) {
  // Dropping the read bytes first lets the buffer grow only by what is needed: with 10 filled, 7
  // read and 5 fed, 3 stay and 8 must fit.
  KeepUnread();
  if (buffer_.size() < filled_ + bytes.size()) buffer_.resize(filled_ + bytes.size());
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(filled_));
  filled_ += bytes.size();
}

CsvReader::Result CsvReader::Next(CsvRecord& record) {
  if (stopped_) return Result::End;
  waiting_ = false;
  if (inRecord_) return Resumed(record);
  record.Clear();
  if (!started_) {
    if (!SkipByteOrderMark()) return Result::NeedsInput;
    // Set only once the mark is decided, so a first feed too short to tell is looked at again.
    started_ = true;
  }
  // Most records start right after the line end of the one before.
  if ((lineFeedEndsCR_ || position_ == filled_ || kEndsLine(buffer_[position_])) &&
      !SkipBlankLines()) {
    return Result::NeedsInput;
  }
  recordLine_ = line_;
  recordStart_ = consumed_ + position_;
  state_ = State::FieldStart;
  inRecord_ = true;
  return Resumed(record);
}

CsvReader::Result CsvReader::Resumed(CsvRecord& record) {
  State state = state_;
  for (;;) {
    // KeepUnread moves bytes from position_ to consumed_ without changing their sum, so this
    // length holds across refills.
    if (consumed_ + position_ - recordStart_ > kMaxRecordBytes) {
      return Malformed("line " + std::to_string(recordLine_) +
                       ": a record longer than 16 MiB (is a quote not closed?)");
    }
    if (position_ == filled_ && !Fill()) {
      if (!waiting_) return EndOfInput(record, state);
      state_ = state;
      return Result::NeedsInput;
    }
    // Taken anew each round, since a refill moves the bytes.
    const char* const data = buffer_.data();
    const char* const end = data + filled_;
    switch (state) {
      case State::FieldStart:
        if (data[position_] == '"') {
          ++position_;
          state = State::Quoted;
        } else {
          // The byte is not consumed: Unquoted looks at it again, so a comma here ends an empty
          // field.
          state = State::Unquoted;
        }
        break;
      case State::Unquoted: {
        const char* const start = data + position_;
        const char* const stop = std::find_if(start, end, kEndsUnquoted);
        record.Append(std::string_view(start, static_cast<std::size_t>(stop - start)));
        position_ = static_cast<std::size_t>(stop - data);
        if (stop == end) break;
        ++position_;
        if (*stop != ',') {
          // The LF of a CRLF may not have arrived, and looking for it would delay this record; the
          // next call drops it.
          lineFeedEndsCR_ = *stop == '\r';
          return EndRecord(record);
        }
        record.EndField();
        state = State::FieldStart;
        break;
      }
      case State::Quoted: {
        const char* const start = data + position_;
        const char* const stop = std::find(start, end, '"');
        record.Append(std::string_view(start, static_cast<std::size_t>(stop - start)));
        line_ += static_cast<std::uint64_t>(std::count(start, stop, '\n'));
        position_ = static_cast<std::size_t>(stop - data);
        if (stop == end) break;
        ++position_;
        // Whether this quote closes the field or is half of a doubled one shows only in the next
        // byte, which may come with a later refill. The input "a""b" thus yields a"b.
        state = State::QuoteInQuoted;
        break;
      }
      case State::QuoteInQuoted: {
        const char c = data[position_++];
        if (c == '"') {
          record.Append('"');
          state = State::Quoted;
        } else if (c == ',') {
          record.EndField();
          state = State::FieldStart;
        } else if (c == '\n' || c == '\r') {
          lineFeedEndsCR_ = c == '\r';
          return EndRecord(record);
        } else {
          return Malformed("line " + std::to_string(line_) +
                           ": a quoted field goes on after its closing quote");
        }
        break;
      }
    }
  }
}

// Keeps the bytes not read yet at the front and reads more behind them.
bool CsvReader::Fill() {
  if (fd_ == kFed) {
    waiting_ = !fedEnded_;
    return false;
  }
  if (inputEnded_) return false;
  if (beforeWait) beforeWait();
  // Makes room behind the unread bytes. At most two are left, while the byte order mark is sought,
  // and the buffer holds at least three, so read is never asked for zero bytes, whose answer would
  // look like the end.
  KeepUnread();
  for (;;) {
    const ssize_t count = read(fd_, buffer_.data() + filled_, buffer_.size() - filled_);
    if (count > 0) {
      filled_ += static_cast<std::size_t>(count);
      return true;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) problem_ = std::string("cannot read the input: ") + std::strerror(errno);
    inputEnded_ = true;
    return false;
  }
}

// Moves the bytes not read yet to the front of the buffer.
void CsvReader::KeepUnread() {
  if (position_ == 0) return;
  std::memmove(buffer_.data(), buffer_.data() + position_, filled_ - position_);
  consumed_ += position_;
  filled_ -= position_;
  position_ = 0;
}

bool CsvReader::Peek(char& c) {
  if (position_ == filled_ && !Fill()) return false;
  c = buffer_[position_];
  return true;
}

bool CsvReader::SkipByteOrderMark() {
  // A read may bring fewer bytes than the mark has, so this repeats until there are enough or no
  // more come.
  while (filled_ - position_ < kByteOrderMark.size() && Fill()) {
  }
  if (waiting_) return false;
  const std::string_view start(buffer_.data() + position_, filled_ - position_);
  if (start.starts_with(kByteOrderMark)) position_ += kByteOrderMark.size();
  return true;
}

// Line ends with nothing before them. An LF right after a CR is the end of the CR's line.
bool CsvReader::SkipBlankLines() {
  char c;
  while (Peek(c) && kEndsLine(c)) {
    ++position_;
    // After a record ended by CR, the bytes LF LF are the rest of that line end and one blank
    // line, so line_ grows by one.
    if (c == '\n' && lineFeedEndsCR_) {
      lineFeedEndsCR_ = false;
      continue;
    }
    lineFeedEndsCR_ = c == '\r';
    ++line_;
  }
  // The flag outlives the wait, so an LF that comes with the next feed still joins its CR.
  if (waiting_) return false;
  lineFeedEndsCR_ = false;
  return true;
}

CsvReader::Result CsvReader::EndRecord(CsvRecord& record) {
  inRecord_ = false;
  record.EndField();
  ++line_;
  return Result::Record;
}

// The last record may end without a line break; an input that ends inside quotes is cut short.
CsvReader::Result CsvReader::EndOfInput(CsvRecord& record, State state) {
  stopped_ = true;
  inRecord_ = false;
  // A read error comes first, so a record cut off by it is not returned as whole.
  if (!problem_.empty()) return Result::Malformed;
  if (state == State::Quoted) {
    return Malformed("line " + std::to_string(recordLine_) +
                     ": a quoted field is not closed before the end of the input");
  }
  // Nothing was begun here. After "a," the state is FieldStart too, but Size() is 1, so the record
  // gets its empty last field.
  if (state == State::FieldStart && record.Size() == 0) return Result::End;
  record.EndField();
  return Result::Record;
}

CsvReader::Result CsvReader::Malformed(std::string message) {
  stopped_ = true;
  problem_ = std::move(message);
  return Result::Malformed;
}

void AppendCsvField(std::string& out, std::string_view field) {
  if (std::none_of(field.begin(), field.end(), kNeedsQuotes)) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    // Doubles the quote, as QuoteInQuoted expects: a"b is written "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace kavel
