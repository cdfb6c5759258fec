// CSV as RFC 4180 writes it: a reader that streams records from a file in constant memory, and
// the quoting of one field for output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

// One record's fields, kept in one buffer so that reading record after record allocates nothing
// once the buffers have grown to the longest record.
class CsvRecord {
 public:
  std::size_t Size() const { return ends_.size(); }
  std::string_view Field(std::size_t index) const;
  // Every field's bytes, one field after the other.
  std::string_view Text() const { return text_; }

  void Clear();
  void Append(char c) { text_ += c; }
  void Append(std::string_view part) { text_ += part; }
  void EndField() { ends_.push_back(static_cast<std::uint32_t>(text_.size())); }

 private:
  std::string text_;
  std::vector<std::uint32_t> ends_;  // a record is never longer than the reader's limit
};

// Reads records separated by CRLF, LF or CR, fields separated by commas. A field that starts
// with a quote runs to the closing quote, may hold commas, line breaks and doubled quotes; a
// quote inside an unquoted field is an ordinary character. Blank lines hold no record and are
// skipped (a line of one quoted empty field, "", is a record). A UTF-8 byte order mark at the
// very start is skipped.
class CsvReader {
 public:
  enum class Result { Record, End, Malformed, NeedsInput };

  // A record longer than this, counting every byte it is read from (separators and quotes too),
  // is refused rather than read into memory whole: it is what an unclosed quote in a large file
  // looks like, and a line of separators would otherwise cost more memory per byte than text.
  static constexpr std::size_t kMaxRecordBytes = std::size_t{16} << 20;

  // Reads the file descriptor as its data arrives: a record is returned as soon as its line
  // ends, without waiting for a full buffer. beforeWait runs before every read that may wait.
  explicit CsvReader(int fd, std::size_t bufferBytes = std::size_t{64} << 10);
  // Reads the bytes handed to Feed, for a caller that cannot wait for them (a page reading a
  // file in pieces): where they run out before the input ends, Next answers NeedsInput.
  CsvReader();

  // The next record; at the end of the input End, and Malformed (with Problem() saying why)
  // for input that is not CSV or cannot be read. Nothing is read after Malformed. After
  // NeedsInput the next call goes on with the record where it was cut short: it must be given
  // the same record.
  Result Next(CsvRecord& record);
  const std::string& Problem() const { return problem_; }

  // More of the input, for a reader made without a descriptor; EndInput says no more follows.
  void Feed(std::string_view bytes);
  void EndInput() { fedEnded_ = true; }

  std::function<void()> beforeWait;

 private:
  enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

  // False at the end of the input, on a read error (then problem_ says so) or, fed, when the
  // bytes fed so far are read (then waiting_ says so).
  bool Fill();
  void KeepUnread();
  bool Peek(char& c);
  // Both false while a fed reader waits for more.
  bool SkipByteOrderMark();
  bool SkipBlankLines();
  Result Resumed(CsvRecord& record);
  Result EndRecord(CsvRecord& record);
  Result EndOfInput(CsvRecord& record, State state);
  Result Malformed(std::string message);

  static constexpr int kFed = -1;

  int fd_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t consumed_ = 0;     // bytes of the input before the buffer's first byte
  std::uint64_t recordStart_ = 0;  // where the record being read starts in the input
  bool inputEnded_ = false;        // a read found the end; a terminal is not asked again
  bool started_ = false;
  bool stopped_ = false;
  bool lineFeedEndsCR_ = false;  // a CR ended the last record; an LF right after it belongs to it
  bool fedEnded_ = false;
  bool waiting_ = false;   // fed: the bytes ran out before the input's end
  bool inRecord_ = false;  // a record was begun and cut short by the end of the bytes fed
  State state_ = State::FieldStart;
  std::uint64_t line_ = 1;
  std::uint64_t recordLine_ = 1;  // where the record being read starts
  std::string problem_;
};

// Appends the field, quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view field);

}  // namespace kavel
