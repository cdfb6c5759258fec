// Explain on the fields of small calculators: a loan, an error several fields deep, a cycle, and a
// chain far longer than the bound.
#include <string>

#include "document/explanation.h"
#include "document_test_support.h"

namespace kavel {
namespace {

using testing_support::DocumentTest;

// Builds small forms with the fixture's helpers and compares the text that explains one of their
// fields. Inputs go in through Type, which commits them, and computed fields are added around
// them; Explained then recalculates, calls Explain and turns the result into text through Text.
// Depth appears as two spaces of indentation a level, so many expected strings include their
// leading spaces and newlines. The last test calls Explain directly, to look at the separate lines
// and the count of those left out.
std::string Text(const Explanation& explanation) {
  return ToUtf8(ExplanationText(explanation));
}

class ExplanationTest : public DocumentTest {
 protected:
  // Recalculates as opening the calculator does, leaving a circular reference unreported.
  std::string Explained(const Field& field, std::size_t lineLimit = kExplanationLines) {
    // Fields added or changed since the last commit need values before they can be explained.
    Recalculate(*calculator);
    ClearError();
    return Text(Explain(field, lineLimit));
  }
};

TEST_F(ExplanationTest, ALoanPaymentDownToItsInputs) {
  Type(AddInput(u"annual", KindNumber), u"5");
  ComboField& years = AddCombo(u"years", u"10 years::10||30 years::30");
  // The pick of the second item is pending until a commit; the Type call on the next line commits
  // the form and takes it along.
  years.PickItem(1);
  Type(AddInput(u"amount", KindNumber), u"200000");
  AddComputed(u"monthly", u"=annual/100/12");
  // Pmt gets a line of its own in the explanation, but the outer Round does not, as its value is
  // already the result: -1073.6432460243 rounded to -1073.64.
  ComputedField& payment = AddComputed(u"payment", u"=Round(Pmt(monthly,years*12,amount),2)");
  // Comes to -1073.64*30*12 = -386510.4, plus about 0.0041667. It reads monthly both directly and
  // through payment, which brings out the reference back to lines already given.
  ComputedField& total = AddComputed(u"total", u"=payment*years*12+Abs(monthly)");
  CommitInputs(TheForm());

  EXPECT_EQ(Explained(payment),
            "payment = Round(Pmt(monthly,years*12,amount),2)\n"
            "  = Round(Pmt(0.0041666666666667,30*12,200000),2)\n"
            "  = -1073.64\n"
            "  Pmt(monthly,years*12,amount) = -1073.6432460243\n"
            "  monthly = annual/100/12\n"
            "    = 5/100 /12\n"
            "    = 0.0041666666666667\n"
            "    annual = 5 (input)\n"
            "  years = 30 (chosen: 30 years)\n"
            "  amount = 200000 (input)\n");
  // A field met again refers back; only the field explained lists its calls.
  EXPECT_EQ(Explained(total),
            "total = payment*years*12+Abs(monthly)\n"
            "  = (-1073.64)*30*12+Abs(0.0041666666666667)\n"
            "  = -386510.39583333\n"
            "  Abs(monthly) = 0.0041666666666667\n"
            "  payment = Round(Pmt(monthly,years*12,amount),2)\n"
            "    = Round(Pmt(0.0041666666666667,30*12,200000),2)\n"
            "    = -1073.64\n"
            "    monthly = annual/100/12\n"
            "      = 5/100 /12\n"
            "      = 0.0041666666666667\n"
            "      annual = 5 (input)\n"
            "    years = 30 (chosen: 30 years)\n"
            "    amount = 200000 (input)\n"
            "  years = 30 (chosen: 30 years)\n"
            "  monthly = 0.0041666666666667 (see above)\n");
}

TEST_F(ExplanationTest, InputsTextsAndEmptyValuesAsTheyRead) {
  InputField& label = AddInput(u"label");
  // Nothing is typed here, so the value is shown as (empty); it still equals 0 in the formula
  // below, which picks " none".
  AddInput(u"blank");
  // The result is longer than the 80 units shown: loan "A" takes 8 and " none" 5, which leaves 67
  // of the 100 x's. The quotes doubled for display are not counted.
  ComputedField& summary =
      AddComputed(u"summary", u"=label&If(blank=0,\" none\",\" some\")&Rept(\"x\",100)");
  Type(label, u"loan \"A\"");

  // A text is shown as a formula would write it, in quotes and with the quotes inside it doubled.
  EXPECT_EQ(Explained(label), "label = \"loan \"\"A\"\"\" (input)\n");
  // A long text shows its first 80 units.
  EXPECT_EQ(Explained(summary),
            "summary = label&If(blank=0,\" none\",\" some\")&Rept(\"x\",100)\n"
            "  = \"loan \"\"A\"\"\"&If((empty)=0,\" none\",\" some\")&Rept(\"x\",100)\n"
            "  = \"loan \"\"A\"\" none" + std::string(67, 'x') + "\u2026\"\n"
            "  If(blank=0,\" none\",\" some\") = \" none\"\n"
            "  Rept(\"x\",100) = \"" + std::string(80, 'x') + "\u2026\"\n"
            "  label = \"loan \"\"A\"\"\" (input)\n"
            "  blank = (empty) (input)\n");
}

// The formula with its values reads as it computes: a negative operand in parentheses, since a
// sign binds tighter than any operator.
TEST_F(ExplanationTest, ANegativeValueReadAsAnOperandIsInParentheses) {
  Type(AddInput(u"b", KindNumber), u"-3");
  struct Case {
    std::u16string_view formula;
    std::string values;
  };
  // Parentheses appear where the value is an operand, as in (-3)^2, but not where it stands alone
  // or is a whole argument, as in Abs(-3). Those the formula already has are not doubled: (b)
  // gives (-3).
  const Case cases[] = {
      {u"=b^2", "(-3)^2"},      {u"=-b", "-(-3)"},    {u"=2-b*b", "2-(-3)*(-3)"},
      {u"=b%", "(-3)%"},        {u"=b", "-3"},        {u"=(b)", "(-3)"},
      {u"=Abs(b)+1", "Abs(-3)+1"}, {u"=If(b<0,b)", "If((-3)<0,-3)"},
  };
  for (const Case& c : cases) {
    // Every round adds another field with the same name; that does no harm, as the field itself is
    // passed on and not looked up by name.
    const std::string lines = Explained(AddComputed(u"shown", c.formula));
    // The newlines on both sides pin the whole line, so the expected -3 cannot match inside (-3).
    EXPECT_NE(lines.find("\n  = " + c.values + "\n"), std::string::npos) << lines;
  }
}

TEST_F(ExplanationTest, AnErrorIsTracedToTheFormulaWhereItArose) {
  Type(AddInput(u"a", KindNumber), u"5");
  InputField& b = AddInput(u"b", KindNumber);
  Type(b, u"0");
  // Here 5/0 makes the error. It reaches report by way of scaled, yet the explanation has to name
  // ratio, two fields down.
  AddComputed(u"ratio", u"=a/b");
  AddComputed(u"scaled", u"=ratio*100");
  ComputedField& report = AddComputed(u"report", u"=If(a>1,scaled+1,0)");

  const std::string explained = Explained(report);
  // Cuts the text where the lines about scaled begin. The two spaces matter: the name also occurs
  // in the first line, but after a comma.
  EXPECT_EQ(explained.substr(0, explained.find("  scaled")),
            "report = If(a>1,scaled+1,0)\n"
            "  = If(5>1,!!Div0+1,0)\n"
            "  = !!Div0\n"
            "  !!Div0 from ratio = a/b with b = 0\n"
            "  a = 5 (input)\n");

  struct Case {
    std::u16string_view formula;
    std::string origin;
  };
  // For a division by zero just the names in the divisor are listed, in its order, so 1/0+a lists
  // none although it reads a. The other errors list the names in the formula: Sqrt(a-6) fails
  // because 5-6 is negative.
  const Case cases[] = {
      // The divisor's names: the cause of a division by zero.
      {u"=a/(b*a)", "!!Div0 from origin = a/(b*a) with b = 0, a = 5"},
      {u"=Sqrt(a-6)+a", "!!Num from origin = Sqrt(a-6)+a with a = 5"},
      {u"=1/0+a", "!!Div0 from origin = 1/0+a"},
      {u"=\"x\"+a", "!!Val from origin = \"x\"+a with a = 5"},
  };
  for (const Case& c : cases) {
    const std::string lines = Explained(AddComputed(u"origin", c.formula));
    EXPECT_NE(lines.find("\n  " + c.origin + "\n"), std::string::npos) << lines;
  }
}

TEST_F(ExplanationTest, AnErrorTypedIntoAnInputIsTracedToIt) {
  // The formula is worked out when the input is committed, so the input itself holds the error and
  // its origin line has no formula to show.
  Type(AddInput(u"typed"), u"=Sqrt(-1)");
  ComputedField& doubled = AddComputed(u"doubled", u"=typed*2");
  EXPECT_NE(Explained(doubled).find("  !!Num from typed (input)\n"), std::string::npos);
}

TEST_F(ExplanationTest, ACircularReferenceShowsTheCycle) {
  Type(AddInput(u"start", KindNumber), u"1");
  // The three fields start with a constant so that every name exists before the formulas that
  // close the circle read it.
  ComputedField& a = AddComputed(u"a", u"=1");
  ComputedField& b = AddComputed(u"b", u"=1");
  ComputedField& c = AddComputed(u"c", u"=1");
  ASSERT_TRUE(a.SetFormula(u"=b+start") && b.SetFormula(u"=c*2") && c.SetFormula(u"=a-1"));
  // Called here directly because Explained clears the error slot, after which the code could no
  // longer be checked.
  Recalculate(*calculator);
  EXPECT_EQ(TheErrorSlot().code, static_cast<int>(Message::CircularReference));

  const std::string explained = Explained(a);
  // Six spaces are three levels down: a reads b, b reads c, and c comes back to a, where the
  // descent stops.
  EXPECT_NE(explained.find("\n      a = "), std::string::npos) << explained;
  EXPECT_NE(explained.find(" (circular: a \u2192 b \u2192 c \u2192 a)\n"), std::string::npos)
      << explained;
  // The other field that a reads is still explained after the circle.
  EXPECT_NE(explained.find("\n  start = 1 (input)\n"), std::string::npos) << explained;
}

// Each of the 10 000 computed fields gives three lines (formula, values, result) and the input
// one: 30 001 lines, of which the first 200 are made.
TEST_F(ExplanationTest, AChainFarLongerThanTheBoundIsCountedNotMade) {
  Type(AddInput(u"f0", KindNumber), u"1");
  // Field number i reads the one before it and adds 1, so with f0 = 1 its value is i+1: f9999 is
  // 10000 and f10000 is 10001.
  for (int i = 1; i <= 10000; ++i) {
    const std::u16string name = u"f" + FromUtf8(std::to_string(i));
    AddComputed(name, u"=f" + FromUtf8(std::to_string(i - 1)) + u"+1");
  }
  Recalculate(*calculator);
  const Explanation explanation = Explain(*TheForm().fields.back());
  // Stops the test if the count is wrong, since the checks below index lines up to 199.
  ASSERT_EQ(explanation.lines.size(), kExplanationLines);
  // That is 30001 - 200 = 29801, the number the closing line of the text repeats.
  EXPECT_EQ(explanation.linesLeft, 30001 - kExplanationLines);
  EXPECT_EQ(ToUtf8(explanation.lines[0].text), "f10000 = f9999+1");
  EXPECT_EQ(ToUtf8(explanation.lines[1].text), "= 10000+1");
  EXPECT_EQ(ToUtf8(explanation.lines[2].text), "= 10001");
  EXPECT_EQ(explanation.lines[198].depth, 66);
  EXPECT_EQ(ToUtf8(explanation.lines[198].text), "f9934 = f9933+1");
  // A field's values line is one level deeper than its formula. The bound falls after it, so the
  // result line of f9934 is the first one left out.
  EXPECT_EQ(explanation.lines[199].depth, 67);
  EXPECT_EQ(ToUtf8(explanation.lines[199].text), "= 9934+1");
  const std::string text = Text(explanation);
  EXPECT_TRUE(text.ends_with("\n\u2026 29801 more lines\n")) << text.substr(text.size() - 100);
}

}  // namespace
}  // namespace kavel
