// The sweep walk behind kavelcalc-cli sweep and the app's plot, where a circular reference shows
// only at some points: the rows before it are handed over (the command has written them), and a
// data table's interrupted row comes unfinished with the cells evaluated before it.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "document/input_field.h"
#include "document/sweep.h"
#include "document_test_support.h"
#include "engine/unicode_text.h"

namespace kavel {
namespace {

using testing_support::DocumentTest;

struct HandedRow {
  std::vector<std::string> texts;
  std::vector<std::optional<double>> numbers;
  bool finished;
  bool operator==(const HandedRow&) const = default;
};

class SweepTest : public DocumentTest {
 protected:
  // Above 2, "cycle" reads "back", which reads "cycle" again: only those points fail.
  void SetUp() override {
    DocumentTest::SetUp();
    x = &AddInput(u"x", KindNumber);
    y = &AddInput(u"y", KindNumber);
    cycle = &AddComputed(u"cycle", u"=0");
    AddComputed(u"back", u"=cycle+1");
    ASSERT_TRUE(cycle->SetFormula(u"=If(x+y>2,back,x+y)"));
    note = &AddComputed(u"note", u"=If(x=1,1/0,\"x is \"&x)");
    Type(*x, u"0");
    Type(*y, u"0");
  }

  SweepRowSink Keep() {
    return [this](const SweepRow& row) {
      HandedRow& kept = rows.emplace_back(HandedRow{{}, row.numbers, row.finished});
      for (const std::u16string& text : row.texts) kept.texts.push_back(ToUtf8(text));
    };
  }

  InputField* x = nullptr;
  InputField* y = nullptr;
  ComputedField* cycle = nullptr;
  ComputedField* note = nullptr;
  std::vector<HandedRow> rows;
};

TEST_F(SweepTest, OneWayHandsOverTheRowsBeforeTheFailureWithTheirNumbers) {
  SweepWalk walk(*calculator, {x});
  ASSERT_TRUE(walk.SetRange(0, u"0", u"4", 4));
  const std::vector<const Field*> fields = {cycle, note};
  EXPECT_FALSE(walk.OneWay(fields, Keep()));
  EXPECT_EQ(walk.Failure().message, Message::CircularReference);
  EXPECT_EQ(walk.Failure().field, nullptr);
  // An error value and a text are gaps.
  const std::vector<HandedRow> expected = {
      {{"0", "0", "x is 0"}, {0.0, std::nullopt}, true},
      {{"1", "1", "!!Div0"}, {1.0, std::nullopt}, true},
      {{"2", "2", "x is 2"}, {2.0, std::nullopt}, true},
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(SweepTest, TwoWayHandsOverTheInterruptedRowUnfinished) {
  SweepWalk walk(*calculator, {x, y});
  ASSERT_TRUE(walk.SetRange(0, u"0", u"2", 2));
  ASSERT_TRUE(walk.SetRange(1, u"0", u"1", 1));
  EXPECT_FALSE(walk.TwoWay(*cycle, u"cycle", Keep()));
  EXPECT_EQ(walk.Failure().message, Message::CircularReference);
  const std::vector<HandedRow> expected = {
      {{"cycle", "0", "1"}, {}, true},
      {{"0", "0", "1"}, {0.0, 1.0}, true},
      {{"1", "1", "2"}, {1.0, 2.0}, true},
      {{"2", "2"}, {2.0}, false},
  };
  EXPECT_EQ(rows, expected);
}

// Every point of a range between finite ends is finite, in order and exact at both ends, however
// far apart the ends are: TO - FROM itself may overflow.
TEST(SweepRangeTest, PointsStayFiniteAndInOrderBetweenAnyEnds) {
  constexpr double kMost = std::numeric_limits<double>::max();
  const SweepRange cases[] = {
      {-1e308, 1e308, 4}, {-kMost, kMost, 1000}, {kMost, -kMost, 7},
      {1e308, kMost, 3},  {0.04, 0.06, 2},       {100000, 300000, 2},
  };
  for (const SweepRange& range : cases) {
    SCOPED_TRACE(std::to_string(range.from) + " to " + std::to_string(range.to));
    EXPECT_EQ(range.At(0), range.from);
    EXPECT_EQ(range.At(range.steps), range.to);
    for (long i = 1; i <= range.steps; ++i) {
      ASSERT_TRUE(std::isfinite(range.At(i))) << "point " << i;
      ASSERT_EQ(range.At(i) > range.At(i - 1), range.to > range.from) << "point " << i;
    }
  }
  EXPECT_EQ((SweepRange{-1e308, 1e308, 4}.At(2)), 0);
  EXPECT_EQ((SweepRange{0, 1, 10}.At(3)), 0.3);
}

}  // namespace
}  // namespace kavel
