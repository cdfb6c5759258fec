// Number formats on fields: what a computed field and an input line show in both locales, what an
// input line reads through its format, and the plain text it holds while it is edited.
#include <gtest/gtest.h>

#include "document/calculator_commands.h"
#include "document/calculator_file.h"
#include "engine/locale.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using namespace testing_support;

class FieldFormatTest : public DocumentTest {
 protected:
  void TearDown() override {
    DocumentTest::TearDown();
    LoadLocaleInfoFor("en_US");
  }
};

// The formatter's own table is the engine's; these rows check that fields use it, with the
// locale's symbols (the codes stay written with "." and ",").
TEST_F(FieldFormatTest, AComputedFieldShowsItsValueInItsFormatInBothLocales) {
  const struct {
    std::u16string_view code;
    ValueCell value;
    std::u16string_view enUs;
    std::u16string_view deDe;
  } cases[] = {
      {u"#,##0.00", NumberCell(-1073.6432), u"-1,073.64", u"-1.073,64"},
      {u"#,##0.00", NumberCell(1266.7132745647), u"1,266.71", u"1.266,71"},
      {u"$#,##0.00;($#,##0.00)", NumberCell(-456016.77884329), u"($456,016.78)",
       u"($456.016,78)"},
      {u"0.0%", NumberCell(0.045), u"4.5%", u"4,5%"},
      {u"0.00E+00", NumberCell(456016.77884329), u"4.56E+05", u"4,56E+05"},
      {u"#,##0,", NumberCell(250000), u"250", u"250"},
      {u"0.00 \"kg\"", NumberCell(2.5), u"2.50 kg", u"2,50 kg"},
      {u"0;-0;\"none\"", NumberCell(0), u"none", u"none"},
      {u"yyyy-mm-dd", DateTimeCell(38719), u"2006-01-02", u"2006-01-02"},
      {u"0.00", ErrorCell(ErrDiv0), u"!!Div0", u"!!Div0"},  // no format shows errors
      {u"", NumberCell(1266.7132745647), u"1266.7132745647", u"1266,7132745647"},
  };
  for (const char* locale : {"en_US", "de_DE"}) {
    LoadLocaleInfoFor(locale);
    for (const auto& c : cases) {
      SCOPED_TRACE(ToUtf8(c.code));
      calculator = CreateCalculator(PathFor("case.ca"));
      calculator->EnsureForm();
      AddInput(u"x");
      ComputedField& shown = AddComputed(u"shown", u"=x");
      shown.properties.format.Set(c.code);
      VariableNamed(u"x").value = c.value;
      Recalculate(*calculator);
      EXPECT_EQ(ViewOf(shown).text, std::string_view(locale) == "en_US" ? c.enUs : c.deDe)
          << locale;
      EXPECT_EQ(shown.RawDisplayText(), ValueToText(c.value).text);
    }
  }
}

TEST_F(FieldFormatTest, AnInputReadsWhatItsFormatShowsAndGroupedDigitsInBothLocales) {
  const struct {
    const char* locale;
    InputKind kind;
    std::u16string_view code;
    std::u16string_view typed;
    std::optional<double> number;  // none: a Text, as without a format
  } cases[] = {
      {"en_US", KindNumber, u"", u"250,000", 250000},
      {"de_DE", KindNumber, u"", u"250.000", 250000},
      {"en_US", KindNumber, u"", u"1 500", 1500},
      {"de_DE", KindNumber, u"", u"1 500,5", 1500.5},
      {"en_US", KindNumber, u"0.0%", u"4.5%", 0.045},
      {"en_US", KindNumber, u"0.0%", u"4.5", 0.045},
      {"de_DE", KindNumber, u"0.0%", u"4,5 %", 0.045},
      {"en_US", KindNumber, u"$#,##0.00", u"$250,000.00", 250000},
      {"en_US", KindNumber, u"$#,##0.00", u"-$12.5", -12.5},
      {"en_US", KindNumber, u"$#,##0.00;($#,##0.00)", u"($12.50)", -12.5},
      {"de_DE", KindNumber, u"#,##0.00 €", u"250.000,00 €", 250000},
      {"de_DE", KindNumber, u"#,##0.00 €", u"250000", 250000},
      {"en_US", KindNumber, u"0.00\" kg\"", u"2.5 kg", 2.5},
      {"en_US", KindAnyValue, u"0.0%", u"4.5", 0.045},
      {"en_US", KindAnyValue, u"0.0%", u"abc", std::nullopt},
      {"en_US", KindAnyValue, u"", u"250,000", std::nullopt},  // a text, as it always was
      {"en_US", KindAnyValue, u"$#,##0.00", u"=2*3", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + ToUtf8(c.code) + " " + ToUtf8(c.typed));
    LoadLocaleInfoFor(c.locale);
    calculator = CreateCalculator(PathFor("case.ca"));
    calculator->EnsureForm();
    InputField& amount = AddInput(u"amount", c.kind);
    amount.properties.format.Set(c.code);
    Type(amount, c.typed);
    const ValueCell& value = VariableNamed(u"amount").value;
    if (c.number) {
      EXPECT_FALSE(ErrorPending());
      EXPECT_EQ(value.type, ValueType::Number);
      EXPECT_EQ(value.Double(), *c.number);
    } else {
      EXPECT_EQ(value.type, ValueType::Text);
    }
    ClearError();
  }
}

// While edited the line holds a text that reads back as the value; otherwise it shows the value
// formatted. Committed again unchanged, nothing moves, also where the format rounds.
TEST_F(FieldFormatTest, AnInputHoldsAPlainTextThatReadsBackAndShowsItsValueFormatted) {
  InputField& rate = AddInput(u"rate", KindNumber);
  InputField& amount = AddInput(u"amount", KindNumber);
  rate.properties.format.Set(u"0.0%");
  amount.properties.format.Set(u"$#,##0.00");
  Type(rate, u"4.55");
  Type(amount, u"1234.567");
  EXPECT_EQ(ViewOf(rate).formatted, u"4.6%");
  EXPECT_EQ(ViewOf(amount).formatted, u"$1,234.57");
  EXPECT_EQ(amount.DisplayText(), u"$1,234.57");
  EXPECT_EQ(amount.RawDisplayText(), u"1234.567");

  ASSERT_TRUE(SaveCalculator(*calculator));
  Calculator& read = OpenCalculator(calculator, PathFor("test.ca"));
  ASSERT_FALSE(ErrorPending());
  for (const auto& field : read.form->fields) field->AttachView(std::make_unique<RecordingView>());
  Recalculate(read);
  const Field& readRate = *read.form->fields[0];
  const Field& readAmount = *read.form->fields[1];
  EXPECT_EQ(ViewOf(readRate).text, u"4.55%");
  EXPECT_EQ(ViewOf(readAmount).text, u"1234.567");
  EXPECT_FALSE(CommitInputs(*read.form));  // the lines as they are
  EXPECT_EQ(VariableNamed(u"rate").value.Double(), 0.0455);
  EXPECT_EQ(VariableNamed(u"amount").value.Double(), 1234.567);
  EXPECT_EQ(ViewOf(readRate).formatted, u"4.6%");
}

// A rule's bounds are said as the field shows values.
TEST_F(FieldFormatTest, ARuleSaysItsBoundsInTheFieldsFormat) {
  InputField& amount = AddInput(u"amount", KindNumber);
  amount.title = u"Amount:";
  amount.properties.format.Set(u"$#,##0");
  amount.properties.min = 1000;
  Type(amount, u"$999");
  EXPECT_EQ(TheErrorSlot().text, u"Amount: at least $1,000");
}

}  // namespace
}  // namespace kavel
