// The statistics batch: each function's formula over arguments drawn from its own ranges.
#include "web/statistics_batch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/unicode_text.h"
#include "engine/value_cell.h"
#include "engine/variables.h"
#include "formula/compiler.h"

namespace kavel {
namespace {

// How one argument is drawn. Only the generator's raw output and exact operations on it are used
// (no library distribution, no exp or log), so every build draws the same numbers.
enum class Draw {
  Uniform,      // in [lo, hi)
  Magnitude,    // lo·2^k·(1 + u) spread evenly over the binary exponents from lo to hi
  Whole,        // floor of Uniform
  // Floors a Magnitude draw, so the result is a whole number, spread evenly over the exponents
  // rather than over the values.
  WholeMagnitude,
  NearOne,      // 1 − Magnitude: probabilities close to 1
  Times,        // the argument `of` (an earlier one) times Uniform
  WholeTimes,
};

struct Range {
  Draw draw;
  double lo;
  double hi;
  // Zero-based position among the function's arguments, read only by Times and WholeTimes: 0 means
  // v1 and 2 means v3. It must point before the argument it belongs to, because slots are filled
  // in order and a later one still holds zero.
  int of = 0;
};

// These short makers keep the table below readable; lo and hi keep their order in all of them. For
// T and WT the bounds apply to the factor, not to the product.
constexpr Range U(double lo, double hi) { return {Draw::Uniform, lo, hi}; }
constexpr Range M(double lo, double hi) { return {Draw::Magnitude, lo, hi}; }
constexpr Range W(double lo, double hi) { return {Draw::Whole, lo, hi}; }
constexpr Range WM(double lo, double hi) { return {Draw::WholeMagnitude, lo, hi}; }
constexpr Range N1(double lo, double hi) { return {Draw::NearOne, lo, hi}; }
constexpr Range T(int of, double lo, double hi) { return {Draw::Times, lo, hi, of}; }
constexpr Range WT(int of, double lo, double hi) { return {Draw::WholeTimes, lo, hi, of}; }

// One of up to three ranges, each as likely: typically the body, a tail and an extreme.
struct Argument {
  std::array<Range, 3> ranges;
  // How many leading entries of `ranges` may be picked. It divides the random number in
  // DrawArguments, so it must be from 1 to 3.
  int count;
};

// Spare slots repeat a given range merely to fill the array; `count` keeps them from being picked,
// so with two ranges each has a chance of one half and not one third.
constexpr Argument A(Range a) { return {{a, a, a}, 1}; }
constexpr Argument A(Range a, Range b) { return {{a, b, b}, 2}; }
constexpr Argument A(Range a, Range b, Range c) { return {{a, b, c}, 3}; }

// The three ranges cover the middle, tiny probabilities and those just below 1. The upper bound
// 0.5 is itself a power of two, so Magnitude's last step runs from 0.5 up to about 1.
constexpr Argument kProbability = A(U(0, 1), M(1e-300, 0.5), N1(1e-16, 0.5));
constexpr Argument kFlag = A(W(0, 2));
constexpr Argument kShape = A(U(0.5, 30), M(1e-3, 1e3), M(1e3, 1e9));
// The last range gives fractional degrees of freedom, while the first two give whole ones.
constexpr Argument kDegrees = A(W(1, 30), WM(30, 1e9), U(1, 100));
constexpr Argument kDeviation = A(M(1e-3, 1e3));
// Magnitudes stop at 1e150 so that squares stay near 1e300 and eight of them still sum within a
// double; at the small end squares stay near 1e-300, above the subnormals. The whole numbers from
// 0 to 4 bring in ties and zeros.
constexpr Argument kDatum = A(U(-100, 100), M(1e-150, 1e150), W(0, 5));

// A formula over v1…vn, the variables drawn in order.
struct BatchFunction {
  // Printed in the output and compared exactly, case included, with the batch's `only`.
  std::string_view name;
  std::u16string_view formula;
  // Listed in drawing order, v1 first, which often differs from the order in the formula: an
  // argument scaled by another has to come after it.
  std::vector<Argument> arguments;
};

// Built on the first call and shared afterwards. Dependent draws keep arguments related: for
// Hypgeomdist v1 is the population, v2 and v3 are fractions of it, and v4 is a fraction of v3.
// Gammadist multiplies v3 by the scale v2, so with shape 4 and scale 10, v3 reaches about 12 and x
// about 120, three times the mean. Skew and Kurt also draw values spread over 10 around 1e8, where
// subtracting the mean cancels most leading digits.
const std::vector<BatchFunction>& Functions() {
  static const std::vector<BatchFunction> functions = {
      // ---- distributions ----
      {"Betadist", u"=Betadist(v1,v2,v3)", {kProbability, kShape, kShape}},
      {"Betadist5", u"=Betadist(v1,v2,v3,v4,v5)",
       {A(U(-5, 15)), kShape, kShape, A(U(-10, 0)), A(U(1, 20))}},
      {"Binomdist", u"=Binomdist(v2,v1,v3,v4)",
       {A(W(0, 60), WM(60, 1e6), WM(1e6, 1e9)), A(WT(0, 0, 1), T(0, 0, 1)), kProbability, kFlag}},
      {"Chidist", u"=Chidist(v2,v1)", {kDegrees, A(T(0, 0, 3), M(1e-10, 1e4))}},
      {"Expondist", u"=Expondist(v1,v2,v3)", {A(M(1e-20, 1e3), U(0, 5)), kDeviation, kFlag}},
      {"Fdist", u"=Fdist(v3,v1,v2)", {kDegrees, kDegrees, A(U(0, 5), M(1e-6, 1e6))}},
      {"Fisher", u"=Fisher(v1)", {A(U(-1, 1), M(1e-20, 1), N1(1e-16, 0.5))}},
      {"Fisherinv", u"=Fisherinv(v1)", {A(U(-5, 5), M(1e-20, 800))}},
      {"Gammadist", u"=Gammadist(v3*v2,v1,v2,v4)",
       {kShape, kDeviation, A(T(0, 0, 3), M(1e-10, 1e3)), kFlag}},
      {"Gammaln", u"=Gammaln(v1)", {A(U(0, 20), M(1e-300, 1e300), U(0.5, 2.5))}},
      {"Hypgeomdist", u"=Hypgeomdist(v4,v3,v2,v1)",
       {A(W(1, 60), WM(60, 1e6)), A(WT(0, 0, 1)), A(WT(0, 0, 1)), A(WT(2, 0, 1))}},
      {"Lognormdist", u"=Lognormdist(v1,v2,v3)", {A(M(1e-10, 1e10)), A(U(-5, 5)), kDeviation}},
      {"Negbinomdist", u"=Negbinomdist(v1,v2,v3)",
       {A(W(0, 50), WM(1, 1e6)), A(W(1, 50), WM(1, 1e6)), kProbability}},
      {"Normdist", u"=Normdist(v1,v2,v3,v4)",
       {A(U(-50, 50), M(1e-10, 1e3)), A(U(-10, 10)), kDeviation, kFlag}},
      {"Normsdist", u"=Normsdist(v1)", {A(U(-8, 8), U(-40, 40), M(1e-20, 40))}},
      {"Poisson", u"=Poisson(v2,v1,v3)",
       {A(M(1e-3, 1e7), U(0, 30)), A(T(0, 0, 3), W(1, 50)), kFlag}},
      {"Standardize", u"=Standardize(v1,v2,v3)", {A(U(-100, 100)), A(U(-10, 10)), kDeviation}},
      {"Tdist", u"=Tdist(v2,v1,v3)",
       {kDegrees, A(U(-10, 10), M(1e-10, 1e300)), A(W(1, 3))}},
      {"Weibull", u"=Weibull(v1,v2,v3,v4)",
       {A(M(1e-10, 1e3), U(0, 5)), kShape, kDeviation, kFlag}},
      // ---- inverses ----
      {"Betainv", u"=Betainv(v1,v2,v3)", {kProbability, kShape, kShape}},
      {"Chiinv", u"=Chiinv(v2,v1)", {kDegrees, kProbability}},
      {"Confidence", u"=Confidence(v1,v2,v3)", {kProbability, kDeviation, A(WM(1, 1e6))}},
      {"Critbinom", u"=Critbinom(v1,v2,v3)",
       {A(W(0, 100), WM(100, 1e6)), kProbability, kProbability}},
      {"Finv", u"=Finv(v1,v2,v3)", {kProbability, kDegrees, kDegrees}},
      {"Gammainv", u"=Gammainv(v1,v2,v3)", {kProbability, kShape, kDeviation}},
      {"Loginv", u"=Loginv(v1,v2,v3)", {kProbability, A(U(-5, 5)), A(M(1e-3, 10))}},
      {"Norminv", u"=Norminv(v1,v2,v3)", {kProbability, A(U(-100, 100)), kDeviation}},
      {"Normsinv", u"=Normsinv(v1)", {kProbability}},
      {"Tinv", u"=Tinv(v2,v1)", {kDegrees, kProbability}},
      // ---- descriptive statistics ----
      {"Sumsq", u"=Sumsq(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, kDatum)},
      {"Geomean", u"=Geomean(v1,v2,v3,v4,v5,v6,v7,v8)",
       std::vector<Argument>(8, A(M(1e-30, 1e30), U(0, 100)))},
      {"Harmean", u"=Harmean(v1,v2,v3,v4,v5,v6,v7,v8)",
       std::vector<Argument>(8, A(M(1e-30, 1e30), U(0, 100)))},
      {"Devsq", u"=Devsq(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, kDatum)},
      {"Avedev", u"=Avedev(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, kDatum)},
      {"Skew", u"=Skew(v1,v2,v3,v4,v5,v6,v7,v8)",
       std::vector<Argument>(8, A(U(-100, 100), U(1e8, 1e8 + 10), W(0, 5)))},
      {"Kurt", u"=Kurt(v1,v2,v3,v4,v5,v6,v7,v8)",
       std::vector<Argument>(8, A(U(-100, 100), U(1e8, 1e8 + 10), W(0, 5)))},
      {"Mode", u"=Mode(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, A(W(0, 5), U(0, 1)))},
      {"AverageA", u"=AverageA(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, kDatum)},
      {"MaxA", u"=MaxA(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, kDatum)},
      {"MinA", u"=MinA(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, kDatum)},
      {"StdevA", u"=StdevA(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, kDatum)},
      {"StdevpA", u"=StdevpA(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, kDatum)},
      {"VarA", u"=VarA(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, kDatum)},
      {"VarpA", u"=VarpA(v1,v2,v3,v4,v5,v6,v7,v8)", std::vector<Argument>(8, kDatum)},
  };
  return functions;
}

// Upper limit on a function's argument count, since DrawArguments writes into arrays of this size
// without checking. Names are built from the single digit '1' + i, so a value above 9 would need
// another way of naming.
constexpr int kVariables = 8;

class Drawer {
 public:
  explicit Drawer(std::uint64_t seed) : random_(seed) {}

  // Fills v from the front so that dependent ranges can read earlier slots; slots past the
  // argument list are left alone.
  void DrawArguments(const std::vector<Argument>& arguments, std::array<double, kVariables>& v) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const Argument& argument = arguments[i];
      // A number is taken from the generator even when there is just one range. Adding, removing
      // or changing the kind of a range can therefore shift every later draw of that function and
      // change its hash.
      const Range& range = argument.ranges[random_() % static_cast<unsigned>(argument.count)];
      v[i] = DrawIn(range, v);
    }
  }

 private:
  // Keeps the top 53 bits, as many as a double's significand holds, so both the conversion and the
  // scaling are exact. A raw value of 2^63 becomes 2^52 and then 0.5.
  double Unit() { return static_cast<double>(random_() >> 11) * 0x1p-53; }

  double Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }

  double Magnitude(double lo, double hi) {
    // Only the binary exponents of the bounds count, so both must be positive and finite, and
    // results can fall slightly outside them. For 1e-3 to 1e3 the exponents are -10 and 9: twenty
    // equally likely steps, giving values from about 0.00098 to about 1024.
    const int low = std::ilogb(lo);
    const int span = std::ilogb(hi) - low;
    // The exponent is drawn in a statement of its own, before the fraction. Two draws inside one
    // call's argument list could be evaluated in either order, and builds would then differ.
    const int exponent = low + static_cast<int>(random_() % static_cast<unsigned>(span + 1));
    return std::ldexp(1 + Unit(), exponent);
  }

  double DrawIn(const Range& r, const std::array<double, kVariables>& v) {
    switch (r.draw) {
      case Draw::Uniform: return Uniform(r.lo, r.hi);
      case Draw::Magnitude: return Magnitude(r.lo, r.hi);
      case Draw::Whole: return std::floor(Uniform(r.lo, r.hi));
      case Draw::WholeMagnitude: return std::floor(Magnitude(r.lo, r.hi));
      // With 1e-16 as the lower bound the subtraction works at the spacing of doubles just below
      // 1, so the closest neighbours of 1 come up too.
      case Draw::NearOne: return 1 - Magnitude(r.lo, r.hi);
      case Draw::Times: return v[r.of] * Uniform(r.lo, r.hi);
      case Draw::WholeTimes: return std::floor(v[r.of] * Uniform(r.lo, r.hi));
    }
    // The switch handles every enumerator; this return serves compilers that would otherwise warn
    // about reaching the end.
    return 0;
  }

  std::mt19937_64 random_;
};

// FNV-1a over the bytes of each result.
class Hash {
 public:
  // Takes bytes by shifting, lowest first, so the machine's byte order plays no part. The product
  // wraps modulo 2^64, and the outcome depends on the order of the calls as well as their results.
  void Add(std::uint64_t bits) {
    for (int byte = 0; byte < 8; ++byte) {
      value_ = (value_ ^ ((bits >> (8 * byte)) & 0xff)) * 0x100000001b3;
    }
  }
  std::uint64_t Value() const { return value_; }

 private:
  // The standard 64-bit FNV starting value, which is also what gets printed when a function makes
  // no calls.
  std::uint64_t value_ = 0xcbf29ce484222325;
};

// The result's bits: a number's, or an error's code in a pattern no double result has.
std::uint64_t ResultBits(const ValueCell& result) {
  // Compares representation rather than value: a difference in the last bit, or between 0 and -0,
  // changes the hash.
  if (result.type == ValueType::Number) return std::bit_cast<std::uint64_t>(result.Double());
  // The upper half makes this a NaN pattern. Every type other than Number comes here, with its
  // code in the low 32 bits and the type's number combined in from bit 24.
  return 0xfff8'dead'0000'0000 | static_cast<std::uint32_t>(result.Int32()) |
         static_cast<std::uint64_t>(result.type) << 24;
}

std::string Hex(std::uint64_t bits) {
  // Sixteen digits and the terminator; zero padding keeps the column width constant.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

std::string ArgumentsText(const std::array<double, kVariables>& v, std::size_t count) {
  std::string text;
  char number[32];
  for (std::size_t i = 0; i < count; ++i) {
    // Seventeen significant digits are enough to read back the same double, so a listed call can
    // be repeated exactly. The longest text, a comma with a sign, 17 digits, a point and a
    // three-digit exponent, takes 25 characters and fits.
    std::snprintf(number, sizeof number, "%s%.17g", i == 0 ? "" : ",", v[i]);
    text += number;
  }
  return text;
}

using Clock = std::chrono::steady_clock;

// The mean covers everything `run` does, including setting the variables and clearing the error,
// not the formula alone.
template <class Run>
double MeanNanoseconds(const std::vector<std::array<double, kVariables>>& calls, Run run) {
  const auto begin = Clock::now();
  for (const std::array<double, kVariables>& v : calls) run(v);
  const std::chrono::duration<double, std::nano> spent = Clock::now() - begin;
  return spent.count() / static_cast<double>(calls.size());
}

struct Slowest {
  // Position in the vector of calls, from which the caller recovers the arguments.
  std::size_t index = 0;
  double microseconds = 0;
};

// Each call timed once; the five slowest timed again, 21 times each, and the one whose median is
// the largest named: a single timing also catches the moments the machine was busy elsewhere.
template <class Run>
Slowest SlowestCall(const std::vector<std::array<double, kVariables>>& calls, Run run) {
  constexpr std::size_t kCandidates = 5;
  constexpr int kRepeats = 21;
  std::vector<std::pair<double, std::size_t>> timed;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto start = Clock::now();
    run(calls[i]);
    timed.emplace_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count(), i);
  }
  const std::size_t candidates = std::min(kCandidates, timed.size());
  // Pairs compare by time first and then by index, so `greater` brings the longest times to the
  // front. Only the first five need ordering.
  std::partial_sort(timed.begin(), timed.begin() + static_cast<std::ptrdiff_t>(candidates),
                    timed.end(), std::greater<>());
  Slowest slowest;
  for (std::size_t c = 0; c < candidates; ++c) {
    std::array<double, kRepeats> times{};
    for (double& time : times) {
      const auto start = Clock::now();
      run(calls[timed[c].second]);
      time = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    // With 21 times the median is the element at index 10, with ten on either side; nth_element
    // places it without a full sort.
    std::nth_element(times.begin(), times.begin() + kRepeats / 2, times.end());
    if (times[kRepeats / 2] > slowest.microseconds) slowest = {timed[c].second, times[kRepeats / 2]};
  }
  return slowest;
}

// Compiles the formula once, draws all arguments, then runs the compiled record for each set and
// hashes the results. Timing repeats the same calls afterwards and never touches the hash.
void RunFunction(const BatchFunction& function, const StatisticsBatch& batch, std::ostream& out,
                 std::ostream& timing) {
  VariableEntries& variables = CurrentVariables().entries;
  // Positions are looked up once so that no name search falls inside the timed calls. Find gives a
  // negative number for a missing name, so RunStatisticsBatch must have added all eight variables
  // first.
  std::array<std::size_t, kVariables> places{};
  for (int i = 0; i < kVariables; ++i) {
    const std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'1' + i));
    places[i] = static_cast<std::size_t>(variables.Find(name));
  }
  ValueCell cell;
  // A formula that fails to compile costs one line of output; the error is cleared so that the
  // next function starts without it.
  if (!CompileFormula(cell, PositionBytes{}, function.formula)) {
    out << function.name << "\tdoes not compile\n";
    ClearError();
    return;
  }
  // Refers to the record reached through `cell`, so it may be used only until the cell is released
  // at the end.
  FormulaRecord& record = *cell.Record();
  // Each function draws from the seed afresh, so one function can be run on its own; all
  // arguments are drawn before the first call, so a time is the calls' alone.
  Drawer drawer(batch.seed);
  std::vector<std::array<double, kVariables>> calls(batch.count);
  for (std::array<double, kVariables>& v : calls) drawer.DrawArguments(function.arguments, v);
  const auto run = [&](const std::array<double, kVariables>& v) {
    // Sets all eight variables, with zeros for those the function doesn't use, so nothing is left
    // over from the previous function.
    for (int i = 0; i < kVariables; ++i) variables[places[i]].value = NumberCell(v[i]);
    RunFormula(record);
    // Clears the error slot after each call so that one failure doesn't carry into the next; the
    // outcome is read from record.result instead.
    ClearError();
  };
  Hash hash;
  std::uint64_t numbers = 0;
  for (const std::array<double, kVariables>& v : calls) {
    run(v);
    const std::uint64_t bits = ResultBits(record.result);
    hash.Add(bits);
    if (record.result.type == ValueType::Number) ++numbers;
    if (batch.listCalls) {
      out << function.name << '\t' << ArgumentsText(v, function.arguments.size()) << '\t'
          << Hex(bits) << '\n';
    }
  }
  // Written whether or not the calls were listed. The fifth column counts all results that aren't
  // numbers.
  out << "statistics\t" << function.name << '\t' << batch.count << '\t' << numbers << '\t'
      << batch.count - numbers << '\t' << Hex(hash.Value()) << '\n';
  // Times go to their own stream because they vary from run to run, while `out` should be
  // comparable between builds.
  if (batch.timed) {
    // The pass above has warmed the code up (node's optimising compiler takes over hot code).
    timing << function.name << '\t' << MeanNanoseconds(calls, run) << " ns per call";
    // Takes effect only together with `timed`.
    if (batch.slowest) {
      const Slowest slowest = SlowestCall(calls, run);
      timing << "\tslowest " << slowest.microseconds << " us at ("
             << ArgumentsText(calls[slowest.index], function.arguments.size()) << ")";
    }
    timing << '\n';
  }
  ReleaseValue(cell);
}

}  // namespace

void RunStatisticsBatch(const StatisticsBatch& batch, std::ostream& out, std::ostream& timing) {
  VariableEntries& variables = CurrentVariables().entries;
  for (int i = 0; i < kVariables; ++i) {
    const std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'1' + i));
    // Missing variables are appended with 0 before any function looks up positions; existing ones
    // are reused, and their values get overwritten by the calls.
    if (variables.Find(name) < 0) variables.push_back({name, NumberCell(0)});
  }
  for (const BatchFunction& function : Functions()) {
    // A name that matches no function simply runs nothing and writes nothing.
    if (batch.only.empty() || batch.only == function.name) RunFunction(function, batch, out, timing);
  }
}

}  // namespace kavel
