#include "formula/printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/error_slot.h"
#include "engine/pools.h"
#include "support/formula_fixture.h"
#include "support/formula_corpus.h"
#include "support/same_code.h"

namespace kavel {
namespace {

using testing::Narrow;

using testing::SameCode;

class PrinterTest : public testing::FormulaTest {
 protected:
  void AddCorpusVariables() {
    for (const CorpusVariable& variable : kCorpusVariables)
      AddVariable(std::u16string(variable.name), NumberCell(variable.value));
  }

  // Compiles the corpus here, prints it in `printLocale` and compiles the printed text there.
  void ExpectCorpusRoundTrip(const char* printLocale) {
    AddCorpusVariables();
    for (const std::u16string_view formula : kFormulaCorpus) {
      SCOPED_TRACE(Narrow(formula));
      // Each pass leaves printLocale loaded, so en_US has to come back before the next corpus
      // formula is read. Otherwise, from the second German pass on, a comma between arguments
      // would be taken for a decimal comma.
      LoadLocaleInfoFor("en_US");
      const FormulaRecord* record = Compile(formula);
      // A failed ASSERT returns from this helper, so the first formula that does not compile also
      // ends the check of those after it.
      ASSERT_NE(record, nullptr) << "error " << TheErrorSlot().code;
      const std::span<const std::uint8_t> code = Codes().Code(record->code);
      // Copied because the span only views the shared code pool, which the second compile below
      // works on as well.
      const std::vector<std::uint8_t> original(code.begin(), code.end());
      LoadLocaleInfoFor(printLocale);
      const std::u16string printed = PrintFormula(*record).text;
      SCOPED_TRACE(Narrow(printed));
      EXPECT_TRUE(SameCode(CodeOf(printed), original));
      EXPECT_FALSE(ErrorPending());
    }
  }

  static std::u16string Repeated(std::u16string_view part, int times) {
    std::u16string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
  }
};

struct PrintCase {
  std::u16string_view text;
  std::u16string_view printed;
};

TEST_F(PrinterTest, RegeneratesTheFormulaInDisplayForm) {
  AddVariable(u"a");
  const PrintCase cases[] = {
      {u"", u"="},
      {u"=", u"="},
      {u"=1+2*3", u"=1+2*3"},
      {u"= 1 + ( 2 )", u"=1+(2)"},
      {u"=-2^2", u"=-2^2"},
      {u"=(-2)^2", u"=(-2)^2"},
      {u"=2^3^2", u"=2^3^2"},
      {u"=2^(3^2)", u"=2^(3^2)"},
      {u"=+-A %%", u"=+-a%%"},
      {u"=1 <> 2 & \"a\" >= 3", u"=1<>2&\"a\">=3"},
      {u"=if(A,1,\"x\"\"y\")", u"=If(a,1,\"x\"\"y\")"},
      {u"=IF(1,2)", u"=If(1,2)"},
      {u"=sum( If(a,2) , if(1,2,3) ,pi())", u"=Sum(If(a,2),If(1,2,3),Pi())"},
      {u"=If(If(1,2),If(3,4,5),If(6,7))", u"=If(If(1,2),If(3,4,5),If(6,7))"},
      {u"=0.1", u"=0.1"},
      {u"=1E20", u"=1e20"},
      {u"=1.23456789012345678", u"=1.2345678901235"},
      {u"=TRUE&False", u"=true&false"},
      {u"=!!na&!!REF", u"=!!NA&!!Ref"},
      {u"=1/2/1920", u"=1/2/1920"},  // two digits would read back as 2020
      {u"=13:45", u"=13:45:00"},
      {u"=1/2/2006 6:30 pm", u"=1/2/06 18:30:00"},
      {u"=1/2/2006/2", u"=1/2/06/2"},
  };
  for (const PrintCase& c : cases) EXPECT_EQ(Print(c.text), c.printed) << Narrow(c.text);
  EXPECT_FALSE(ErrorPending());
}

// Whole numbers divided in a chain would read back as a date literal (10/4/6, or 5/100/ before a
// name): the fewest spaces that keep them numbers, each after the second number of a pair, so
// that the text groups as the division does. Where no date could be read, no space.
TEST_F(PrinterTest, DivisionsOfWholeNumbersReadBackAsDivisions) {
  AddVariable(u"annual");
  AddVariable(u"freq");
  const PrintCase cases[] = {
      {u"=10 / 4 / 6", u"=10/4 /6"},
      {u"=(10/4)/6", u"=(10/4)/6"},
      {u"=5 / 100 / freq", u"=5/100 /freq"},
      {u"=10 / 4 / 6 / 8", u"=10/4 /6/8"},
      {u"=10 / 4 / 6 / 8 / 2", u"=10/4 /6/8 /2"},
      {u"=annual / 100 / freq", u"=annual/100/freq"},
      {u"=freq / 1 / 2 / 3", u"=freq/1/2 /3"},
      {u"=10/4", u"=10/4"},
      {u"=1.5/2/3", u"=1.5/2/3"},
      {u"=10 / 4 / freq*2", u"=10/4 /freq*2"},
      {u"=\"1/2/3\"&1", u"=\"1/2/3\"&1"},
      // The second is a date literal: the space goes after the first number.
      {u"=5/ 1/2/2006", u"=5 /1/2/06"},
  };
  for (const PrintCase& c : cases) {
    const std::u16string printed = Print(c.text);
    EXPECT_EQ(printed, c.printed) << Narrow(c.text);
    EXPECT_TRUE(SameCode(CodeOf(printed), CodeOf(c.text))) << Narrow(c.text);
  }
  EXPECT_FALSE(ErrorPending());
}

TEST_F(PrinterTest, PrintedCorpusCompilesToTheSameCode) {
  ExpectCorpusRoundTrip("en_US");
}

TEST_F(PrinterTest, CorpusPrintedForGermanReadersCompilesToTheSameCode) {
  ExpectCorpusRoundTrip("de_DE");
}

TEST_F(PrinterTest, GermanFormulasUseTheLocalesSeparators) {
  AddVariable(u"a");
  LoadLocaleInfoFor("de_DE");
  // The chain 10/4/6 needs no protecting spaces here, because dates are written with dots.
  const PrintCase cases[] = {
      {u"=If(A;1;\"x\"\"y\")", u"=If(a;1;\"x\"\"y\")"},
      {u"=Sum(1,5;2;,25)", u"=Sum(1,5;2;0,25)"},
      {u"=2.1.2006", u"=2.1.06"},
      {u"=2.1.2006 13:45", u"=2.1.06 13:45:00"},
      {u"=10 / 4 / 6", u"=10/4/6"},
  };
  for (const PrintCase& c : cases) EXPECT_EQ(Print(c.text), c.printed) << Narrow(c.text);
}

// What does not fit the 999 characters is dropped from the left, piece by piece, and the
// result lacks its "="; it says it was cut, and leaves no error pending.
TEST_F(PrinterTest, TextBeyond999CharactersIsCut) {
  // A piece is 402 characters with its quotes, so three joined by & take 1208. Dropping the
  // leftmost leaves 806, which begin with the & that followed it.
  const std::u16string piece = u"\"" + Repeated(u"y", 400) + u"\"";
  const std::u16string threePieces = piece + u"&" + piece + u"&" + piece;
  // Two characters before the x's and one after make exactly 999. One more x leaves room for the
  // literal but not for the "=".
  const std::u16string fits = u"=\"" + Repeated(u"x", 996) + u"\"";
  const std::u16string overlong = u"=\"" + Repeated(u"x", 997) + u"\"";
  const struct {
    std::u16string formula;
    PrintedText printed;
  } cases[] = {
      {fits, {fits, false}},
      {overlong, {overlong.substr(1), true}},
      {u"=" + threePieces, {threePieces.substr(piece.size()), true}},
      {u"=\"" + Repeated(u"z", 5000) + u"\"", {u"", true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula.size());
    const FormulaRecord* record = Compile(c.formula);
    ASSERT_NE(record, nullptr);
    const PrintedText printed = PrintFormula(*record);
    EXPECT_EQ(printed.text, c.printed.text);
    EXPECT_EQ(printed.cut, c.printed.cut);
    EXPECT_FALSE(ErrorPending());
  }
}

// The index holds 500 instructions: a longer block is cut to nothing.
TEST_F(PrinterTest, BlocksBeyond500InstructionsAreCut) {
  // 250 numbers and 249 additions give 499 instructions, in only 500 characters, so the character
  // limit plays no part.
  const std::u16string sum499 = u"=1" + Repeated(u"+1", 249);
  const PrintedText whole = PrintFormula(*Compile(sum499));
  EXPECT_EQ(whole.text, sum499);
  EXPECT_FALSE(whole.cut);

  // One more +1 gives 251 numbers and 250 additions, 501 instructions.
  const PrintedText cut = PrintFormula(*Compile(u"=1" + Repeated(u"+1", 250)));
  EXPECT_EQ(cut.text, u"");
  EXPECT_TRUE(cut.cut);
  EXPECT_FALSE(ErrorPending());
}

}  // namespace
}  // namespace kavel
