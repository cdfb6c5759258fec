// The CSV reader on hand-made inputs, read whole and in pieces as small as a pipe may deliver
// them or as a caller feeds them, and the quoting of written fields.
#include "document/csv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kavel {
namespace {

using Records = std::vector<std::vector<std::string>>;

// The problem text is copied so that it outlives the reader, and records keeps what was read
// before a malformed record.
struct ReadOutcome {
  Records records;
  bool malformed = false;
  std::string problem;
};

// Feeds the text through a pipe in the given pieces, as a slow producer would.
ReadOutcome ReadAll(std::string_view text, std::size_t bufferBytes, std::size_t pieceBytes) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  // A pipe holds a limited amount, so writing a long text in full before reading would block for
  // good. The thread lets both ends work at once.
  std::thread writer([&] {
    for (std::size_t at = 0; at < text.size(); at += pieceBytes) {
      const std::string_view piece = text.substr(at, pieceBytes);
      EXPECT_EQ(write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    }
    // Closing the write end is what lets the reader see the end of the input; otherwise it would
    // go on waiting.
    close(ends[1]);
  });
  ReadOutcome outcome;
  CsvReader reader(ends[0], bufferBytes);
  CsvRecord record;
  for (CsvReader::Result result; (result = reader.Next(record)) != CsvReader::Result::End;) {
    if (result == CsvReader::Result::Malformed) {
      outcome.malformed = true;
      outcome.problem = reader.Problem();
      break;
    }
    // The fields are copied into strings because the next call fills the same record again.
    auto& fields = outcome.records.emplace_back();
    for (std::size_t i = 0; i < record.Size(); ++i) fields.emplace_back(record.Field(i));
  }
  // After a malformed record nothing more is taken from the pipe, so what is left of the text has
  // to fit into it for this join to return. The read end is closed only afterwards, since writing
  // to a pipe without a reader raises SIGPIPE.
  writer.join();
  close(ends[0]);
  return outcome;
}

// Hands the text over in the given pieces, each as soon as the reader asks for more.
ReadOutcome ReadFed(std::string_view text, std::size_t pieceBytes) {
  ReadOutcome outcome;
  CsvReader reader;
  CsvRecord record;
  std::size_t fed = 0;
  for (;;) {
    const CsvReader::Result result = reader.Next(record);
    if (result == CsvReader::Result::End) break;
    if (result == CsvReader::Result::Malformed) {
      outcome.malformed = true;
      outcome.problem = reader.Problem();
      break;
    }
    if (result == CsvReader::Result::NeedsInput) {
      // substr cuts the last piece short, but fed still advances by a full piece: 5 bytes in
      // pieces of 2 take it through 2, 4 and 6. Hence the comparison with < and not !=. An empty
      // text goes straight to EndInput.
      if (fed < text.size()) {
        reader.Feed(text.substr(fed, pieceBytes));
        fed += pieceBytes;
      } else {
        reader.EndInput();
      }
      continue;
    }
    auto& fields = outcome.records.emplace_back();
    for (std::size_t i = 0; i < record.Size(); ++i) fields.emplace_back(record.Field(i));
  }
  return outcome;
}

struct ReadCase {
  const char* what;
  std::string_view text;
  Records records;
};

// Where a or b follows the byte order mark, the mark stands in a literal of its own, because a hex
// escape takes in every hex digit after it and would swallow the letter.
const ReadCase kReadCases[] = {
    {"empty input", "", {}},
    {"LF line ends", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
    {"CRLF line ends", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
    {"CR line ends", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
    {"no line break at the end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
    {"empty fields", ",\n,x,\n", {{"", ""}, {"", "x", ""}}},
    {"blank lines hold no record", "\n\na\n\n\nb\n\n", {{"a"}, {"b"}}},
    {"blank lines between CRLF line ends", "\r\na\r\n\r\nb\r\n", {{"a"}, {"b"}}},
    {"blank lines between CR line ends", "\ra\r\rb\r", {{"a"}, {"b"}}},
    {"a quoted empty field is not a blank line", "a\n\"\"\nb\n", {{"a"}, {""}, {"b"}}},
    {"byte order mark",
     "\xEF\xBB\xBF"
     "a,b\n",
     {{"a", "b"}}},
    {"byte order mark only at the start",
     "a\n\xEF\xBB\xBF"
     "b\n",
     {{"a"},
      {"\xEF\xBB\xBF"
       "b"}}},
    {"quoted comma", "\"1,5\",x\n", {{"1,5", "x"}}},
    {"quoted line breaks", "\"a\nb\",\"c\r\nd\"\n", {{"a\nb", "c\r\nd"}}},
    {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{"say \"hi\"", "\""}}},
    {"quoted empty field", "\"\",\"\"\r\n", {{"", ""}}},
    {"quoted field at the end of the input", "a,\"b\"", {{"a", "b"}}},
    {"a quote inside an unquoted field is kept", "5\"3,x\n", {{"5\"3", "x"}}},
    {"UTF-8 passes through", "na\xC3\xAFve,\xE2\x82\xAC\n", {{"na\xC3\xAFve", "\xE2\x82\xAC"}}},
};

TEST(CsvReaderTest, ReadsRecordsWholeAndInPieces) {
  for (const ReadCase& c : kReadCases) {
    // A buffer of 4 bytes and pieces of 1 make a CR and its LF, the halves of a doubled quote and
    // the three bytes of the byte order mark arrive apart. The records must not depend on where a
    // cut falls.
    for (const std::size_t bufferBytes : {std::size_t{4}, std::size_t{65536}}) {
      for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
        const ReadOutcome outcome = ReadAll(c.text, bufferBytes, pieceBytes);
        EXPECT_FALSE(outcome.malformed) << c.what << ": " << outcome.problem;
        EXPECT_EQ(outcome.records, c.records)
            << c.what << " (buffer " << bufferBytes << ", pieces " << pieceBytes << ")";
      }
    }
    for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
      const ReadOutcome fed = ReadFed(c.text, pieceBytes);
      EXPECT_FALSE(fed.malformed) << c.what << ": " << fed.problem;
      EXPECT_EQ(fed.records, c.records) << c.what << " (fed in pieces of " << pieceBytes << ")";
    }
  }
}

TEST(CsvReaderTest, MalformedInputStopsAfterTheRecordsBeforeItAndSaysWhere) {
  const struct {
    std::string_view text;
    Records records;
    std::string problem;
  } cases[] = {
      {"a\n\"b\nc", {{"a"}}, "line 2: a quoted field is not closed before the end of the input"},
      {"a\n\"b\"c,d\n", {{"a"}}, "line 2: a quoted field goes on after its closing quote"},
      {"a\n\r\n\n\"b\nc", {{"a"}}, "line 4: a quoted field is not closed before the end of the input"},
  };
  for (const auto& c : cases) {
    for (const ReadOutcome& outcome : {ReadAll(c.text, 4, 2), ReadFed(c.text, 1)}) {
      EXPECT_TRUE(outcome.malformed) << c.text;
      EXPECT_EQ(outcome.records, c.records) << c.text;
      EXPECT_EQ(outcome.problem, c.problem);
    }
  }
}

// An unclosed quote early in a big file must not read the rest of the file into memory, and a
// record of separators or quotes, which hold few bytes of text, counts every byte it was read from.
TEST(CsvReaderTest, RefusesARecordLongerThanTheLimit) {
  const struct {
    const char* what;
    std::string_view start;
    std::string_view repeated;
  } cases[] = {
      {"an unclosed quote", "\"", "x"},
      {"commas", "", ","},
      {"quoted empty fields", "", "\"\","},
      {"doubled quotes", "\"", "\"\""},
  };
  for (const auto& c : cases) {
    // The text ends at most three bytes past the limit, so little is left unread in the pipe when
    // the reader gives up.
    std::string text(c.start);
    while (text.size() <= CsvReader::kMaxRecordBytes) text += c.repeated;
    for (const ReadOutcome& outcome :
         {ReadAll(text + "\n", 65536, 1 << 20), ReadFed(text + "\n", 1 << 16)}) {
      EXPECT_TRUE(outcome.malformed) << c.what;
      EXPECT_TRUE(outcome.records.empty()) << c.what;
      EXPECT_NE(outcome.problem.find("longer than 16 MiB"), std::string::npos) << outcome.problem;
    }
  }
}

TEST(CsvReaderTest, ReadsARecordOfSeparatorsUpToTheLimit) {
  // n commas separate n+1 fields, so one comma fewer than the limit gives exactly kMaxRecordBytes
  // empty fields. The record after it shows that reading goes on normally.
  const std::string text(CsvReader::kMaxRecordBytes - 1, ',');
  const ReadOutcome outcome = ReadAll(text + "\nnext\n", 65536, 1 << 20);
  EXPECT_FALSE(outcome.malformed) << outcome.problem;
  ASSERT_EQ(outcome.records.size(), 2u);
  EXPECT_EQ(outcome.records[0].size(), CsvReader::kMaxRecordBytes);
}

TEST(CsvReaderTest, ReturnsARecordWithoutWaitingForMoreInput) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Four bytes fit into the empty pipe, so no writer thread is needed here.
  ASSERT_EQ(write(ends[1], "a,b\n", 4), 4);
  CsvReader reader(ends[0]);
  CsvRecord record;
  EXPECT_EQ(reader.Next(record), CsvReader::Result::Record);  // would block if it waited
  EXPECT_EQ(record.Size(), 2u);
  close(ends[1]);
  EXPECT_EQ(reader.Next(record), CsvReader::Result::End);
  close(ends[0]);
}

TEST(AppendCsvFieldTest, QuotesOnlyWhatNeedsItAndReadsBackTheSame) {
  const struct {
    std::string_view field;
    std::string_view written;
  } cases[] = {
      {"", ""},
      {"-1073.64", "-1073.64"},
      {"-1073,64", "\"-1073,64\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  // A comma, a quote, a line feed or a carriage return calls for quotes, and a quote inside is
  // doubled. A minus sign or a point does not, so -1073.64 stays bare while -1073,64 is wrapped.
  for (const auto& c : cases) {
    std::string out;
    AppendCsvField(out, c.field);
    EXPECT_EQ(out, c.written);
    // A second field, as a lone empty field would be a blank line.
    const ReadOutcome back = ReadAll(out + ",x\n", 65536, 4096);
    // Stops here unless exactly one record came back, as the next check reads the first one.
    ASSERT_EQ(back.records.size(), 1u) << out;
    EXPECT_EQ(back.records[0], (std::vector<std::string>{std::string(c.field), "x"})) << out;
  }
}

}  // namespace
}  // namespace kavel
