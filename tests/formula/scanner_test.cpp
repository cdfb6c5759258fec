/*
 * Runs short formula texts through FormulaScanner and compares the tokens it reads with the
 * expected ones. Describe turns the current token into a word, Tokens joins those words up to the
 * end or the first failure, and DateTimeOf keeps the exact value of a lone date or time. Failures
 * are reported through the shared error slot, which Tokens and DateTimeOf clear so that the next
 * case starts with nothing pending. The German tests use the same helpers after switching the
 * locale.
 */
#include "formula/scanner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/datetime.h"
#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/locale.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::Narrow;

// Indexed by the numeric value of the operator token, so the order must follow that enumeration:
// value 13 gives ">=".
constexpr const char* kOperatorNames[] = {"+", "-", "*", "/", "(", ")",  "&",  "=",
                                          "!", "^", "%", ">", "<", ">=", "<=", "<>"};

// One token as a short word: "num:1.5", "op:>=", "fn:37", "var:0", "text:a", "error:2@4".
std::string Describe(const FormulaScanner& scanner) {
  // The stream keeps its default six significant digits, so 13:45, which is 0.5729166..., comes
  // out as 0.572917. Exact serials are compared through DateTimeOf instead.
  std::ostringstream out;
  switch (scanner.Kind()) {
    case TokenKind::End:
      out << "end";
      break;
    case TokenKind::Number:
      out << "num:" << scanner.Number();
      break;
    case TokenKind::DateTime:
      out << "date:" << scanner.Number();
      break;
    case TokenKind::Logical:
      out << "bool:" << scanner.Truth();
      break;
    case TokenKind::ErrorLiteral:
      out << "errlit:" << scanner.ErrorCode();
      break;
    case TokenKind::ListSeparator:
      out << "sep";
      break;
    case TokenKind::Operator:
      out << "op:" << kOperatorNames[static_cast<int>(scanner.OperatorToken())];
      break;
    case TokenKind::FunctionName:
      out << "fn:" << scanner.Index();
      break;
    case TokenKind::Variable:
      out << "var:" << scanner.Index();
      break;
    case TokenKind::UnmatchedName:
      out << "name";
      break;
    case TokenKind::Text:
      out << "text:" << std::string(scanner.Text().begin(), scanner.Text().end());
      break;
    case TokenKind::Keyword:
      out << "kw:" << static_cast<int>(scanner.KeywordToken());
      break;
  }
  return out.str();
}

class ScannerTest : public testing::EngineTest {
 protected:
  // Every token up to the end, separated by spaces; an error ends the list as error:code@pos.
  std::string Tokens(std::u16string_view text) {
    FormulaScanner scanner;
    scanner.Begin(text);
    std::string tokens;
    // The bound keeps a scanner that never reports the end from hanging the test; the list then
    // simply fails to match.
    for (int read = 0; read < 100; ++read) {
      // The end token has to stop the loop, because one more read after it fails and would add an
      // error to every list.
      const bool failed = scanner.Next() != 0;
      if (!failed && scanner.Kind() == TokenKind::End) break;
      if (!tokens.empty()) tokens += ' ';
      if (failed) {
        tokens += "error:" + std::to_string(TheErrorSlot().code) + "@" +
                  std::to_string(TheErrorSlot().position);
        // Cleared only after the code and the position have been copied out of the slot.
        ClearError();
        break;
      }
      tokens += Describe(scanner);
    }
    return tokens;
  }

  // The serial of the single date/time token the text holds, or -1e9 when it is anything else.
  double DateTimeOf(std::u16string_view text) {
    FormulaScanner scanner;
    scanner.Begin(text);
    const bool read = scanner.Next() == 0 && scanner.Kind() == TokenKind::DateTime;
    // Must be taken before the second read, which moves on to the next token. For "1/2/2006 7"
    // that read finds the 7 instead of the end, so the result is -1e9.
    const double serial = scanner.Number();
    const bool alone = scanner.Next() == 0 && scanner.Kind() == TokenKind::End;
    ClearError();
    return read && alone ? serial : -1e9;
  }

  // The result is dereferenced without a check, so the arguments must form a date that exists.
  // Left-out time parts mean midnight.
  static double Serial(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return *CalendarToSerial(year, month, day, hour, minute, second, 0, true);
  }
};

struct TokenCase {
  std::u16string_view text;
  std::string tokens;
};

TEST_F(ScannerTest, ReadsEveryTokenKind) {
  // The order fixes the indices in the expected words: price is 0, Total_2 is 1, sum is 2, PRICE
  // is 3 and Step is 4. The names sum and Step also collide with a function and a keyword on
  // purpose.
  CurrentVariables().entries.push_back({u"price", EmptyCell()});
  CurrentVariables().entries.push_back({u"Total_2", EmptyCell()});
  CurrentVariables().entries.push_back({u"sum", EmptyCell()});
  CurrentVariables().entries.push_back({u"PRICE", EmptyCell()});
  CurrentVariables().entries.push_back({u"Step", EmptyCell()});
  // An exponent needs digits, so "1e" is the number 1 and a name. A number too small for a double
  // becomes 0 without an error, and "=>" is two operators while ">=" is one.
  const TokenCase cases[] = {
      {u"", ""},
      {u" \t\r\n ", ""},
      {u"12 3.25 .5 1e5 2.5E-3 1e+2 7.",
       "num:12 num:3.25 num:0.5 num:100000 num:0.0025 num:100 num:7"},
      {u"1e", "num:1 name"},
      {u"1e-400", "num:0"},
      {u"TRUE false True", "bool:1 bool:0 bool:1"},
      {u"!!na !!REF", "errlit:42 errlit:23"},
      {u"+-*/()&=!^%><", "op:+ op:- op:* op:/ op:( op:) op:& op:= op:! op:^ op:% op:> op:<"},
      {u">= <= <> => =< !=", "op:>= op:<= op:<> op:= op:> op:= op:< op:! op:="},
      // A name followed by "(" is a function, any other name a variable when there is one;
      // If is a function before it is a keyword.
      {u"Sum sum SUM If iF", "var:2 var:2 var:2 fn:37 fn:37"},
      {u"sum( SUM \t(", "fn:3 op:( fn:3 op:("},
      {u"then else END while do elsif for to", "kw:1 kw:2 kw:3 kw:4 kw:5 kw:6 kw:7 kw:8"},
      {u"step STEP(", "var:4 kw:9 op:("},
      // The first variable of a name wins, whatever the letter case.
      {u"Price total_2 _x", "var:0 var:1 name"},
      {u"'abc [x", "name name name name"},
      {u"\"\" \"a b\" \"\"\"a\"", "text: text:a b text:\"a"},
      {u"Sum(1,2)", "fn:3 op:( num:1 sep num:2 op:)"},
      {u"-1", "op:- num:1"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << Narrow(c.text);
}

TEST_F(ScannerTest, ErrorsCarryTheirCodeAndTheTokenStart) {
  // The position counts from 0. Text that has the shape of a date but names no real day fails
  // instead of falling back to divisions, as 2/30/2006 shows. The year 65542 is 65536 + 6, so a
  // year cut to 16 bits would wrongly pass as 6. A doubled quote belongs to the text, which leaves
  // "ab"" without its end.
  const TokenCase cases[] = {
      {u"!!Div0", "error:2@0"},
      {u"!!", "error:2@0"},
      {u"1 + #", "num:1 op:+ error:2@4"},
      {u"1+\u00A7", "num:1 op:+ error:2@2"},
      {u"x.", "name error:2@1"},
      {u"\"abc", "error:24@0"},
      {u"1 & \"ab\"\"", "num:1 op:& error:24@4"},
      {u"1e400", "error:3@0"},
      {u"2 * 1e309", "num:2 op:* error:3@4"},
      {u"2/30/2006", "error:32@0"},
      {u"1 + 13:", "num:1 op:+ error:32@4"},
      {u"13:45:", "error:32@0"},
      {u"13:00 pm", "error:32@0"},
      {u"24:00", "error:32@0"},
      {u"1/2/2006 25:00", "error:32@0"},
      {u"1/2/10000", "error:32@0"},
      {u"1/2/65542", "error:32@0"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << Narrow(c.text);
}

TEST_F(ScannerTest, ReadingPastTheEndIsAnError) {
  FormulaScanner scanner;
  scanner.Begin(u"1 ");
  EXPECT_EQ(scanner.Next(), 0);
  EXPECT_EQ(scanner.Next(), 0);
  EXPECT_EQ(scanner.Kind(), TokenKind::End);
  EXPECT_EQ(Message{scanner.Next()}, Message::UnexpectedEnd);
  // Position 2 is the length of the text, trailing blank included.
  EXPECT_EQ(TheErrorSlot().position, 2);
}

TEST_F(ScannerTest, TextLiteralsOfAnyLengthAreKept) {
  const std::u16string body(5000, u'x');
  FormulaScanner scanner;
  // The three quotes at the end are one doubled quote, which stands for a quote character, and the
  // closing one, so the token holds 5001 characters.
  const std::u16string text = u"\"" + body + u"\"\"\"";
  scanner.Begin(text);
  ASSERT_EQ(scanner.Next(), 0);
  EXPECT_EQ(scanner.Kind(), TokenKind::Text);
  EXPECT_EQ(scanner.Text(), body + u"\"");
}

TEST_F(ScannerTest, DatesFollowTheMonthDayYearOrder) {
  const int thisYear = LocalNow().year;
  // Two-digit years up to 29 belong to 2000 and later, those from 30 to the 1900s, while 100 is
  // taken as it stands. A missing year is the current one. Since 12/31/1899 is serial 1, a time
  // alone falls on day 0, 12/30/1899, and is a pure fraction.
  const struct {
    std::u16string_view text;
    double serial;
  } cases[] = {
      {u"1/2/2006", Serial(2006, 1, 2)},
      {u"1/1/2006", 38718},
      {u"12/31/1899", 1},
      {u"1/2/ ", Serial(thisYear, 1, 2)},
      {u"1/2/29", Serial(2029, 1, 2)},
      {u"1/2/30", Serial(1930, 1, 2)},
      {u"1/2/100", Serial(100, 1, 2)},
      {u"10/4/6", Serial(2006, 10, 4)},
      {u"2/29/2004", Serial(2004, 2, 29)},
      {u"13:45", Serial(1899, 12, 30, 13, 45)},
      {u"0:00:01", Serial(1899, 12, 30, 0, 0, 1)},
      {u"1:30 pm", Serial(1899, 12, 30, 13, 30)},
      {u"1:30PM", Serial(1899, 12, 30, 13, 30)},
      {u"12:15 am", Serial(1899, 12, 30, 0, 15)},
      {u"12:15 pm", Serial(1899, 12, 30, 12, 15)},
      {u"1/2/2006 18:00", Serial(2006, 1, 2, 18)},
      {u"1/2/2006  6:30:15 am", Serial(2006, 1, 2, 6, 30, 15)},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeOf(c.text), c.serial) << Narrow(c.text);
}

TEST_F(ScannerTest, WhatIsNoDateIsReadAsNumbersAndOperators) {
  // A date needs its second separator, so "1/2" stays a division. After a complete date, a number
  // without a colon is no time and becomes a token of its own.
  const TokenCase cases[] = {
      {u"1/2", "num:1 op:/ num:2"},
      {u"1/x/2", "num:1 op:/ name op:/ num:2"},
      // A word after the time that is no designator is not part of the literal.
      {u"13:45 x", "date:0.572917 name"},
      {u"1/2/2006 7", "date:38719 num:7"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << Narrow(c.text);
}

// Each test here switches the locale; the fixture's TearDown brings en_US back.
class GermanScannerTest : public ScannerTest {
 protected:
  void SetUp() override {
    // Runs first, so that de_DE is the last locale loaded before the test body.
    ScannerTest::SetUp();
    LoadLocaleInfoFor("de_DE");
  }
};

TEST_F(GermanScannerTest, ReadsTheLocalesSeparators) {
  // The point separates dates here but is no decimal sign and no operator, so in "2.1", which
  // lacks the second point, the scanner reads 2 and fails at position 1.
  const TokenCase cases[] = {
      {u"1,5 ,25 1,5e3", "num:1.5 num:0.25 num:1500"},
      {u"1.5", "num:1 error:2@1"},
      {u"Sum(1,5;2)", "fn:3 op:( num:1.5 sep num:2 op:)"},
      {u"2.1.2006", "date:38719"},
      {u"2.1", "num:2 error:2@1"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << Narrow(c.text);
}

TEST_F(GermanScannerTest, DatesFollowTheDayMonthYearOrder) {
  EXPECT_EQ(DateTimeOf(u"2.1.2006"), Serial(2006, 1, 2));
  EXPECT_EQ(DateTimeOf(u"31.12.99 23:59:59"), Serial(1999, 12, 31, 23, 59, 59));
  EXPECT_EQ(DateTimeOf(u"2.1. "), Serial(LocalNow().year, 1, 2));
  // Goes through Tokens because DateTimeOf would reduce the failure to -1e9 and lose its code.
  EXPECT_EQ(Tokens(u"30.2.2006"), "error:32@0");
}

}  // namespace
}  // namespace kavel
