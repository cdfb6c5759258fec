// kavelcalc-cli explain as a user runs it: a loan made with import, and a cycle no import would
// write, made with the document's calls.
#include <nlohmann/json.hpp>

#include "document/calculator_file.h"
#include "document/computed_field.h"
#include "engine/error_slot.h"
#include "engine/unicode_text.h"
#include "support/cli_folder_test.h"

namespace kavel {
namespace {

using testing::CliOutcome;

// Runs the explain command on a small loan calculator and compares the exit status, the printed
// lines and the error text. The fixture imports this JSON into loan.ca before each test, and --set
// changes inputs for one run. The cycle test builds a second file through the document's calls
// instead. The raw string needs its json delimiter because the formula's ,2)" would end a plain
// one.
constexpr const char* kLoanJson = R"json({"fields": [
  {"kind": "InputField", "title": "Rate:", "name": "annual", "inputKind": "Number", "input": "0.05"},
  {"kind": "ComboField", "title": "Years:", "name": "years", "items": "ten::10||thirty::30",
   "selectedIndex": 1},
  {"kind": "InputField", "title": "Amount:", "name": "amount", "inputKind": "Number",
   "input": "200000"},
  {"kind": "ComputedField", "title": "Payment:", "name": "payment",
   "formula": "=Round(Pmt(annual/12,years*12,amount),2)"},
  {"kind": "ComputedField", "title": "Per year:", "name": "yearly", "formula": "=payment*12/amount"}
  ]})json";

class ExplainCommandTest : public testing::CliFolderTest {
 protected:
  // A skip in the base SetUp returns only from that function, so it is asked for here before Cli
  // is used. A failed import is fatal, and the test body then doesn't run.
  void SetUp() override {
    CliFolderTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(Cli({"import", Write("loan.json", kLoanJson), File("loan.ca")}).status, 0);
  }
};

TEST_F(ExplainCommandTest, ExplainsAFieldAfterTheSettings) {
  // The name is given in capitals to show that fields are found whatever their case.
  const CliOutcome loaded = Cli({"explain", File("loan.ca"), "YEARLY"});
  EXPECT_EQ(loaded.status, 0) << loaded.err;
  // Each level of reading indents by two spaces. The rounded payment goes into yearly: -1073.64 *
  // 12 / 200000 = -0.0644184. Amount stands twice because both payment and yearly read it.
  EXPECT_EQ(loaded.out,
            "yearly = payment*12/amount\n"
            "  = (-1073.64)*12/200000\n"
            "  = -0.0644184\n"
            "  payment = Round(Pmt(annual/12,years*12,amount),2)\n"
            "    = Round(Pmt(0.05/12,30*12,200000),2)\n"
            "    = -1073.64\n"
            "    annual = 0.05 (input)\n"
            "    years = 30 (chosen: thirty)\n"
            "    amount = 200000 (input)\n"
            "  amount = 200000 (input)\n");

  // The choice is set by its label, ten, while the formula shows its value, 10.
  const CliOutcome set =
      Cli({"--json", "explain", File("loan.ca"), "payment", "--set", "amount=0", "--set",
           "years=ten"});
  ASSERT_EQ(set.status, 0) << set.err;
  const auto report = nlohmann::json::parse(set.out);
  EXPECT_EQ(report["more"], 0);
  EXPECT_EQ(report["lines"][1],
            (nlohmann::json{{"depth", 1}, {"text", "= Round(Pmt(0.05/12,10*12,0),2)"}}));
  // A call nested in the formula gets a line of its own with its result, after the field's
  // formula, substituted formula and value.
  EXPECT_EQ(report["lines"][3]["text"], "Pmt(annual/12,years*12,amount) = 0");
}

TEST_F(ExplainCommandTest, TracesAnErrorToItsOrigin) {
  // With amount 0 the payment is 0, a valid number, so the error first arises in yearly's own
  // division by amount. Explaining an error is still a success, status 0.
  const CliOutcome explained = Cli({"explain", File("loan.ca"), "yearly", "--set", "amount=0"});
  EXPECT_EQ(explained.status, 0) << explained.err;
  EXPECT_NE(explained.out.find("\n  = !!Div0\n  !!Div0 from yearly = payment*12/amount with "
                               "amount = 0\n"),
            std::string::npos)
      << explained.out;
}

TEST_F(ExplainCommandTest, RefusesWhatItCannotExplain) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 answers a missing argument, 1 a request that fails. "Rate:" is a title and the
  // field's name is annual, so rate is not found.
  const Case cases[] = {
      {{"explain", File("loan.ca")}, 2, "explain needs FILE.ca and a field's NAME"},
      {{"explain", File("loan.ca"), "rate"}, 1,
       "explain: no field named \"rate\"; name one of annual, years, amount"},
      {{"explain", File("loan.ca"), "payment", "--set", "rate=1"}, 1,
       "explain: no field named \"rate\"; name one of annual, years, amount"},
      {{"explain", File("loan.ca"), "payment", "--set", "annual=abc"}, 1,
       "explain: Rate: Number expected (typed \"abc\")"},
      {{"explain", File("missing.ca"), "payment"}, 1, "File open error"},
  };
  for (const Case& c : cases) {
    const CliOutcome outcome = Cli(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.message;
    EXPECT_EQ(outcome.out, "") << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
}

// Import refuses to write a calculator with a cycle; one saved before its formulas closed the
// cycle is explained with the cycle shown, and no error.
TEST_F(ExplainCommandTest, ShowsACycle) {
  {
    auto calculator = CreateCalculator(FromUtf8(File("cycle.ca")));
    Form& form = calculator->EnsureForm();
    ComputedField* computed[2];
    for (int i = 0; i < 2; ++i) {
      computed[i] = &form.AddField<ComputedField>();
      BindName(*computed[i], i == 0 ? u"up" : u"down");
    }
    // Both names are bound before either formula is set, since each formula refers to the other
    // field.
    ASSERT_TRUE(computed[0]->SetFormula(u"=down+1") && computed[1]->SetFormula(u"=up*2"));
    CommitInputs(form);
    ClearError();
    ASSERT_TRUE(SaveCalculator(*calculator));
  }
  // The block above has ended, so the command works from the saved file alone.
  const CliOutcome explained = Cli({"explain", File("cycle.ca"), "down"});
  EXPECT_EQ(explained.status, 0) << explained.err;
  // The values a cycle reads are those of the recalculation before.
  EXPECT_NE(explained.out.find("\n  up = down+1\n"), std::string::npos) << explained.out;
  // Only the start of the line is compared, leaving the value open.
  EXPECT_NE(explained.out.find("\n    down = "), std::string::npos) << explained.out;
  // The path starts and ends at the field asked for.
  EXPECT_NE(explained.out.find(" (circular: down \u2192 up \u2192 down)\n"), std::string::npos)
      << explained.out;
  EXPECT_EQ(explained.err, "");
}

}  // namespace
}  // namespace kavel
