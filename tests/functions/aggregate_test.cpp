// The list functions that reduce their arguments to one number, run from formula text: which
// cells take part and the kind of the result.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "engine/value_cell.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::DisplayCase;

class AggregateTest : public testing::FormulaTest {};

TEST_F(AggregateTest, EachFunctionTakesItsOwnKindsOfCells) {
  const DisplayCase cases[] = {
      // Sum and Median read every cell as a number.
      {u"=Sum(\"12\",TRUE,3)", "16"},
      {u"=Sum(\"abc\")", "!!Val"},
      {u"=Sum(1,!!NA)", "!!NA"},
      {u"=Sum(!!NA,1/0)", "!!NA"},  // the leftmost error wins
      {u"=Median(3,1,2)", "2"},
      {u"=Median(4,1,3,2)", "2.5"},
      {u"=Median(\"5\",1)", "3"},
      {u"=Median(7)", "7"},
      {u"=Median(TRUE,FALSE,FALSE)", "0"},
      {u"=Median(\"x\",1)", "!!Val"},
      {u"=Median(1,!!NA)", "!!NA"},
      // Product takes Number cells only.
      {u"=Product(2,\"3\",4)", "8"},
      {u"=Product(\"a\",\"b\")", "0"},
      {u"=Product(2,1/1/2006,TRUE,!!NA)", "2"},
      {u"=Product(0.5,-4)", "-2"},
      // Average, Max and Min take numbers and dates and skip the rest, errors included.
      {u"=Average(1,2,!!NA)", "1.5"},
      {u"=Average(\"a\")", "!!Div0"},
      {u"=Average(1,\"7\",TRUE,3)", "2"},
      {u"=Max(-5,-2)", "-2"},
      {u"=Max(\"a\",\"b\")", "0"},
      {u"=Max(1,!!NA,7,\"9\")", "7"},
      {u"=Min(3,!!NA)", "3"},
      {u"=Min(4,-1,2)", "-1"},
      // The variances take Number cells only; dates do not count.
      {u"=Var(1,2,3,4)", "1.6666666666667"},
      {u"=VarP(1,2,3,4)", "1.25"},
      {u"=Stdev(5)", "!!Div0"},
      {u"=StdevP(5)", "0"},
      {u"=VarP(\"a\",TRUE)", "!!Div0"},
      {u"=Var(1/1/2006,1/2/2006,3)", "!!Div0"},
      {u"=Var(TRUE,\"2\",1,3,!!NA)", "2"},
      {u"=StdevP(2,4,4,4,5,5,7,9)", "2"},
  };
  ExpectDisplays(cases);
}

TEST_F(AggregateTest, DatesKeepTheirKindWhereTheyTakePart) {
  ExpectValue(u"=Average(1/1/2006,1/3/2006)", ValueType::DateTime, 38719);
  ExpectValue(u"=Sum(1/1/2006,1/3/2006)", ValueType::Number, 77438);
  ExpectValue(u"=Min(1/1/2006,40000)", ValueType::DateTime, 38718);
  // Any date among the values makes the result a date, also when a number wins.
  ExpectValue(u"=Max(1/1/2006,40000)", ValueType::DateTime, 40000);
  ExpectValue(u"=Max(1,2)", ValueType::Number, 2);
  ExpectValue(u"=Median(1/1/2006,1/3/2006)", ValueType::Number, 38719);
}

// n·Σx² − (Σx)² cancels every digit for data with a large common offset (the variance below
// came out 0) and could turn negative for equal values, making Stdev "!!Num".
TEST_F(AggregateTest, VariancesAreNumericallyStable) {
  ExpectValue(u"=Var(1000000001,1000000002,1000000003)", ValueType::Number, 1);
  ExpectValue(u"=VarP(1000000001,1000000002,1000000003)", ValueType::Number, 2.0 / 3.0);
  ExpectValue(u"=Stdev(100000000.5,100000001.5)", ValueType::Number, std::sqrt(0.5));
  ExpectValue(u"=Stdev(1.3,1.3,1.3)", ValueType::Number, 0);
  ExpectValue(u"=StdevP(0.3,0.3,0.3,0.3,0.3)", ValueType::Number, 0);
  ExpectValue(u"=Var(1,2,3,4)", ValueType::Number, 1.6666666666666667);
}

}  // namespace
}  // namespace kavel
