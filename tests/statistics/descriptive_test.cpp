// The descriptive statistics run from formula text: the three ways of walking the arguments,
// the documented values, and the spread of data far from zero.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/conversion.h"
#include "functions/catalogue.h"
#include "support/block_builder.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::Narrow;

class DescriptiveTest : public testing::FormulaTest {
 protected:


  void ExpectNear(std::u16string_view text, double expected, double relative = 1e-9) {
    EXPECT_NEAR(NumberOf(text), expected, relative * std::fabs(expected)) << Narrow(text);
  }
};

struct ShownCase {
  std::u16string_view formula;
  std::string_view shown;
};

TEST_F(DescriptiveTest, NumberWalkReadsEveryArgument) {
  const ShownCase cases[] = {
      {u"=Sumsq(3,4)", "25"},
      {u"=Sumsq(\"2\",TRUE)", "5"},
      {u"=Sumsq(1,NA())", "!!NA"},
      {u"=Geomean(4,0)", "!!Num"},
      {u"=Harmean(1,-1)", "!!Num"},
      // The last error recorded wins; arguments are visited from the last to the first.
      {u"=Geomean(NA(),-1)", "!!NA"},
      {u"=Geomean(-1,NA())", "!!Num"},
      {u"=Harmean(\"x\",2)", "!!Val"},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(Shown(c.formula), c.shown) << Narrow(c.formula);
  ExpectNear(u"=Geomean(4,5,8,7,11,4,3)", 5.476986969656962);
  ExpectNear(u"=Harmean(4,5,8,7,11,4,3)", 5.028375962061728);
}

TEST_F(DescriptiveTest, CollectedWalk) {
  EXPECT_EQ(NumberOf(u"=Devsq(4,5,8,7,11,4,3)"), 48);
  EXPECT_EQ(NumberOf(u"=Devsq(7)"), 0);
  ExpectNear(u"=Avedev(4,5,6,7,5,4,3)", 1.0204081632653061);
  ExpectNear(u"=Kurt(3,4,5,2,3,4,5,6,4,7)", -0.1517996372526);
  ExpectNear(u"=Skew(3,4,5,2,3,4,5,6,4,7)", 0.3595430714067);
  const ShownCase cases[] = {
      {u"=Kurt(1,2,3)", "0"},       {u"=Kurt(5,5,5,5)", "0"},
      {u"=Skew(1,2)", "0"},         {u"=Mode(5.6,4,4,3,2,4)", "4"},
      {u"=Mode(1,2,3)", "3"},       {u"=Mode(1,1,3,3)", "3"},
      {u"=Mode(3,3,1,1,2)", "3"},   {u"=Mode(2,1,1)", "1"},
      {u"=Devsq(1,NA(),2)", "!!NA"}, {u"=Mode(1,\"a\")", "!!Val"},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(Shown(c.formula), c.shown) << Narrow(c.formula);
}

TEST_F(DescriptiveTest, KindWalkCountsTextsAndLogicalsAndNeverFails) {
  const ShownCase cases[] = {
      {u"=AverageA(10,7,9,2,\"a\")", "5.6"},
      {u"=AverageA(TRUE,FALSE)", "0.5"},
      {u"=AverageA(4,NA())", "4"},
      {u"=AverageA(Date(2006,1,1),4)", "4"},
      {u"=AverageA(NA())", "!!Div0"},
      {u"=MaxA(-5,\"a\")", "0"},
      {u"=MaxA(-5,FALSE)", "0"},
      {u"=MaxA(-5,TRUE)", "1"},
      {u"=MaxA(NA())", "0"},
      {u"=MinA(5,TRUE)", "1"},
      {u"=MinA(5,\"a\")", "0"},
      {u"=MinA(TRUE)", "1"},
      {u"=StdevA(\"a\")", "!!Div0"},
      {u"=VarpA(\"a\")", "0"},
      {u"=VarpA(NA())", "!!Div0"},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(Shown(c.formula), c.shown) << Narrow(c.formula);
  ExpectNear(u"=StdevA(2,4,TRUE)", 1.5275252316519468);
  ExpectNear(u"=VarA(2,4,TRUE)", 2.3333333333333333);
  ExpectNear(u"=StdevpA(2,4,TRUE)", 1.247219128924647);
  ExpectNear(u"=VarpA(2,4,TRUE)", 1.5555555555555556);
}

// Skew and Kurt raise the deviations to their powers only after dividing them by the standard
// deviation: no intermediate overflows or underflows at any scale, and every displayed digit is
// right (the truths by 40-digit arithmetic).
TEST_F(DescriptiveTest, SkewAndKurtAtAnyScale) {
  const ShownCase cases[] = {
      {u"=Kurt(1,2,3,4)", "-1.2"},
      {u"=Kurt(1e100,2e100,3e100,4e100)", "-1.2"},
      {u"=Kurt(1e-100,2e-100,3e-100,4e-100)", "-1.2"},
      {u"=Kurt(1.5,2.25,3.125,0.0625)", "0.17781821107039"},    // 0.177818211070389021
      {u"=Kurt(3,4,5,2,3,4,5,6,4,7)", "-0.15179963720841"},     // −0.151799637208414219
      {u"=Skew(1,2,4)", "0.93521952958282"},
      {u"=Skew(1e100,2e100,4e100)", "0.93521952958282"},
      {u"=Skew(1e-100,2e-100,4e-100)", "0.93521952958282"},     // 0.935219529582824491
      {u"=Skew(-1e100,-2e100,-4e100)", "-0.93521952958282"},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(Shown(c.formula), c.shown) << Narrow(c.formula);
}

// n·Σx² − (Σx)² loses every digit of data with a large common offset; the stable variance keeps
// them, and so do the skewness and kurtosis, which measure the deviations from the first value.
TEST_F(DescriptiveTest, SpreadOfDataFarFromZero) {
  EXPECT_EQ(NumberOf(u"=StdevA(1e9+1,1e9+2,1e9+3)"), 1);
  ExpectNear(u"=VarpA(1e9+1,1e9+2,1e9+3)", 2.0 / 3, 1e-15);
  ExpectNear(u"=VarA(1e12+0.5,1e12+1.5)", 0.5, 1e-15);
  EXPECT_EQ(Shown(u"=Skew(1e8+3,1e8+4,1e8+5,1e8+2,1e8+3,1e8+4,1e8+5,1e8+6,1e8+4,1e8+7)"),
            "0.3595430714068");
  EXPECT_EQ(Shown(u"=Kurt(1e8+3,1e8+4,1e8+5,1e8+2,1e8+3,1e8+4,1e8+5,1e8+6,1e8+4,1e8+7)"),
            "-0.15179963720841");
  // Two clusters 1e8 apart, nearly balanced: the moments cancel to 1e-12 of their size, which
  // only the double-double sums resolve (extended precision kept six digits).
  const std::u16string_view clusters[] = {
      u"=Skew(100000000.30543925,1,77.057688391838099,100000009.04126701,91.209324133089297,100000001.14714776,100000005.19022945,2)",
      u"=Kurt(100000005.55813166,3,2,-88.515403664885682,-57.6730639507538,100000007.10327999,51.636511311814729,4)",
  };
  ExpectNear(clusters[0], -1.2871940130923952e-12, 1e-15);
  ExpectNear(clusters[1], -4.7154443037886819e-12, 1e-15);
}

// A number cell can hold NaN when its code comes from a file; Mode used to loop for ever on one.
TEST_F(DescriptiveTest, ModeEndsOnNaNArguments) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  testing::BlockBuilder code;
  code.Number(nan).Number(1).Number(nan).Number(1).Call(*FindFunction(u"Mode"), 4);
  ValueCell block = code.Formula();
  RunFormula(*block.Record());
  EXPECT_EQ(block.Record()->result.type, ValueType::Number);
  EXPECT_EQ(block.Record()->result.Double(), 1);
  ReleaseValue(block);
}

}  // namespace
}  // namespace kavel
