/*
 * Checks the function catalogue, a table whose index is the function number, together with the
 * lookup of names in it and the evaluators bound to its rows. Some tests pin sample rows and
 * names, others sweep the whole table for consistency. The binding test goes both ways, from the
 * rows to their evaluators and from each family's bindings back to the rows. A last test covers
 * the text shown for message codes.
 */
#include "functions/catalogue.h"
#include "statistics/families.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>

#include "engine/strings.h"
#include "functions/families.h"

namespace kavel {
namespace {

// Cuts each UTF-16 unit to one char, which is enough for failure messages; the comparisons
// themselves use the wide names.
std::string Narrow(std::u16string_view text) {
  return std::string(text.begin(), text.end());
}

TEST(CatalogueTest, RowsKeepTheirNumbersBoundsAndTexts) {
  struct Row {
    FunctionNumber number;
    std::u16string_view name;
    int minArgs, maxArgs, argsHelpId, descriptionId, category;
  };
  const Row rows[] = {
      {0, u"Abs", 1, 1, 3000, 5523, CategoryMathTrig},
      {3, u"Sum", 1, 30, 3001, 5504, CategoryMathTrig},
      {14, u"Pi", 0, 0, 0, 5518, CategoryMathTrig},
      {31, u"Rate", 3, 6, 3010, 5549, CategoryFinancial},
      {37, u"If", 2, 3, 3013, 5501, CategoryLogical},
      {84, u"Npv", 2, 30, 3030, 5511, CategoryFinancial},
      {100, u"VLookup", 3, 4, 3040, 5571, CategoryInformation},
      {122, u"Dget", 3, 3, 3043, 5625, CategoryDatabase},
      {126, u"Row", 0, 1, 3048, 5508, CategoryInformation},
      {131, u"True", 0, 0, 0, 5531, CategoryLogical},
      {184, u"Prob", 3, 4, 3129, 5673, CategoryStatistical},
      {206, u"Subtotal", 2, 30, 3144, 5761, CategoryMathTrig},
  };
  const auto catalogue = FunctionCatalogue();
  // Stops the test on a wrong size, because the loop below indexes the catalogue by number without
  // a range check.
  ASSERT_EQ(catalogue.size(), std::size_t{kFunctionCount});
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.name));
    const FunctionEntry& entry = catalogue[row.number];
    EXPECT_EQ(entry.name, row.name);
    EXPECT_EQ(entry.minArgs, row.minArgs);
    EXPECT_EQ(entry.maxArgs, row.maxArgs);
    EXPECT_EQ(entry.argsHelpId, row.argsHelpId);
    EXPECT_EQ(entry.descriptionId, row.descriptionId);
    EXPECT_EQ(entry.category, row.category);
  }
}

TEST(CatalogueTest, FindsNamesIgnoringCase) {
  struct Case {
    std::u16string_view name;
    // Absence needs its own value, since 0 is a real function number, that of Abs.
    std::optional<FunctionNumber> number;
  };
  // A match must cover the whole name: "Su" and "Summ" find nothing, and Log and Log10 stay apart
  // although one begins with the other.
  const Case cases[] = {
      {u"Sum", 3},
      {u"SUM", 3},
      {u"sum", 3},
      {u"sUm", 3},
      {u"abs", 0},
      {u"SUBTOTAL", 206},
      {u"stdevpa", 202},
      {u"Log", 61},
      {u"Log10", 16},
      {u"Ipmt", 28},
      {u"Dcount", 112},
      {u"true", 131},
      {u"Summ", std::nullopt},
      {u"Su", std::nullopt},
      {u"", std::nullopt},
      {u"Sum ", std::nullopt},
      {u"S\u00fcm", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindFunction(c.name), c.number) << Narrow(c.name);
  }
}

TEST(CatalogueTest, EveryRowIsFoundByItsNameInEitherCase) {
  const auto catalogue = FunctionCatalogue();
  for (FunctionNumber number = 0; number < catalogue.size(); ++number) {
    std::u16string upper(catalogue[number].name), lower(catalogue[number].name);
    // Shifts ASCII letters only and leaves digits alone, so Log10 becomes "LOG10" here and "log10"
    // below. As a lookup yields a single number, two rows whose names differ only in case would
    // fail for at least one of them.
    for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c;
    for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c;
    EXPECT_EQ(FindFunction(upper), number) << Narrow(upper);
    EXPECT_EQ(FindFunction(lower), number) << Narrow(lower);
  }
}

TEST(CatalogueTest, EveryRowsTextsAndCategoryExist) {
  for (const FunctionEntry& entry : FunctionCatalogue()) {
    SCOPED_TRACE(Narrow(entry.name));
    EXPECT_LE(entry.minArgs, entry.maxArgs);
    EXPECT_LE(entry.maxArgs, 30);
    // A help id of 0 is reserved for functions that take no arguments, such as Pi. Row, which may
    // be called without any but accepts one, still needs a help text.
    if (entry.argsHelpId == 0) {
      EXPECT_EQ(entry.maxArgs, 0);
    } else {
      EXPECT_FALSE(StringResource(entry.argsHelpId).empty()) << entry.argsHelpId;
    }
    EXPECT_FALSE(StringResource(entry.descriptionId).empty()) << entry.descriptionId;
    EXPECT_GE(entry.category, 2);
    EXPECT_LE(entry.category, 9);
    EXPECT_FALSE(StringResource(kCategoryNameBaseId + entry.category).empty());
  }
}

// Exactly the evaluated rows have an evaluator, and each family's binding names its row as the
// catalogue spells it, once. The catalogue's own checks are assertions; this keeps a misspelt,
// doubled or missing binding from passing silently in builds without them.
TEST(CatalogueTest, EachEvaluatedRowAndNoOtherIsBoundOnceByItsName) {
  std::string unbound;
  std::size_t evaluated = 0;
  for (FunctionNumber number = 0; number < kFunctionCount; ++number) {
    const FunctionEntry& entry = FunctionCatalogue()[number];
    if (IsEvaluated(number)) ++evaluated;
    // Compares in both directions: an evaluated row without an evaluator fails, and so does an
    // evaluator on a row that is not evaluated.
    EXPECT_EQ(entry.evaluator != nullptr, IsEvaluated(number)) << Narrow(entry.name);
    if (IsEvaluated(number) && entry.evaluator == nullptr) unbound += Narrow(entry.name) + " ";
  }
  EXPECT_TRUE(unbound.empty()) << "without evaluator: " << unbound;
  // The loop above only proves that IsEvaluated and the evaluators agree with each other; these
  // named functions pin down the answer itself.
  for (const std::u16string_view name : {u"Count", u"CountA", u"T", u"IsRef"})
    EXPECT_TRUE(IsEvaluated(FindFunction(name).value())) << Narrow(name);
  for (const std::u16string_view name : {u"Row", u"Column", u"Address", u"Indirect", u"Offset"})
    EXPECT_FALSE(IsEvaluated(FindFunction(name).value())) << Narrow(name);
  EXPECT_TRUE(IsEvaluated(FindFunction(u"VLookup").value()));
  EXPECT_TRUE(IsEvaluated(FindFunction(u"Prob").value()));
  // The first number past the table must be answered with false rather than read from it.
  EXPECT_FALSE(IsEvaluated(kFunctionCount));

  std::map<std::u16string_view, int> seen;
  // A new family has to be added to this list. Otherwise its names never enter the map and the
  // count at the end falls short of the evaluated rows.
  for (const auto family : {MathEvaluators, AggregateEvaluators, TextEvaluators, DateTimeEvaluators,
                            FinancialEvaluators, LogicalEvaluators, LookupEvaluators,
                            ArrayEvaluators, DatabaseEvaluators, DistributionEvaluators,
                            InverseEvaluators, DescriptiveEvaluators, SeriesEvaluators}) {
    for (const EvaluatorBinding& binding : family()) {
      SCOPED_TRACE(Narrow(binding.name));
      EXPECT_EQ(++seen[binding.name], 1) << "bound twice";
      const auto number = FindFunction(binding.name);
      // Stops here when the name is unknown, because the next lines dereference the number.
      ASSERT_TRUE(number.has_value());
      // The lookup ignores case, so only this comparison notices a binding spelt "VLOOKUP" instead
      // of "VLookup".
      EXPECT_EQ(FunctionCatalogue()[*number].name, binding.name);
      EXPECT_EQ(FunctionCatalogue()[*number].evaluator, binding.evaluate);
    }
  }
  EXPECT_EQ(seen.size(), evaluated);
}

TEST(StringsTest, MessageTextIsStringOfCodeOrErrorNumber) {
  struct Case {
    int code;
    std::u16string_view text;
  };
  // Codes 0 and 5 have no message of their own and fall back to the number. The code 3500 lies
  // 2000 below string 5500, so adding an offset without a range check would show a description,
  // and INT_MAX leaves no room to add one at all.
  const Case cases[] = {
      {1, u"Unexpected end of formula"},
      {13, u"File read error"},
      {17, u"Few arguments"},
      {18, u"Too many arguments"},
      {19, u"\"(\" missing"},
      {24, u"String must be terminated by \""},
      {29, u"Unknown name"},
      {48, u"There is insufficient space to save document."},
      {57, u"Circular reference"},
      {60,
       u"You cannot edit the _Standard calculator. Choose Calculator>New or Calculatror>Create "
       u"Clone and then edit the new calculator."},
      {0, u"Error no. 0"},
      {5, u"Error no. 5"},
      {-1, u"Error no. -1"},
      // Codes outside the message range must not reach other strings (5500 is a description).
      {3500, u"Error no. 3500"},
      {-1900, u"Error no. -1900"},
      {INT_MAX, u"Error no. 2147483647"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageText(c.code), c.text) << c.code;
  }
}

}  // namespace
}  // namespace kavel
