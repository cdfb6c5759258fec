// The inverse distributions: Betainv, Chiinv, Confidence, Critbinom, Finv, Gammainv, Loginv,
// Norminv, Normsinv and Tinv.
#include <cmath>
#include <span>

#include "engine/stack_ops.h"
#include "engine/value_cell.h"
#include "statistics/families.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

// Each evaluator pops its arguments (last first), lets an argument error be the result, refuses
// values outside the domain with ErrNum, and pushes the number.

void Betainv() {
  // The last argument is on top, so the optional bounds come off first. With four arguments the
  // top one is lo and hi stays 1; with three the interval is 0 to 1.
  const double hi = ArgCount() > 4 ? PopNumber() : 1;
  const double lo = ArgCount() > 3 ? PopNumber() : 0;
  const double beta = PopNumber();
  const double alpha = PopNumber();
  const double p = PopNumber();
  // Tested only after the last pop, so every argument has left the stack whichever way the
  // function returns.
  if (!CheckPendingError()) return;
  // Written as a negated conjunction because NaN fails every comparison and so ends in ErrNum; the
  // form p < 0 || p > 1 would let it through.
  if (!(p >= 0 && p <= 1 && alpha > 0 && beta > 0)) return PushError(ErrNum);
  PushNumber(BetaInverse(p, alpha, beta, lo, hi));
}

void Chiinv() {
  const double degrees = PopNumber();
  const double p = PopNumber();
  if (!CheckPendingError()) return;
  if (!(p >= 0 && p <= 1 && AcceptsDegrees(degrees))) return PushError(ErrNum);
  PushNumber(ChiSquareInverse(p, std::floor(degrees)));
}

// z(1 − alfa/2) is taken as −z(alfa/2): the same quantile, without rounding 1 − alfa/2.
void Confidence() {
  const double size = PopNumber();
  const double deviation = PopNumber();
  const double alfa = PopNumber();
  if (!CheckPendingError()) return;
  // Floored before the range test: a size of 25.9 counts as 25, and 0.9 becomes 0 and is refused,
  // which keeps the square root below from dividing by zero.
  const double count = std::floor(size);
  if (!(alfa > 0 && alfa < 1 && deviation > 0 && count >= 1)) return PushError(ErrNum);
  // alfa / 2 is below one half, so its quantile is negative and the minus sign makes the
  // half-width positive. For alfa 0.05, deviation 2.5 and size 50: 1.96 · 2.5 / 7.071 ≈ 0.693.
  PushNumber(-InverseStandardNormal(alfa / 2) * deviation / std::sqrt(count));
}

void Critbinom() {
  const double alfa = PopNumber();
  const double p = PopNumber();
  const double trials = PopNumber();
  if (!CheckPendingError()) return;
  if (!(trials >= 0 && p >= 0 && p <= 1 && alfa >= 0 && alfa <= 1)) return PushError(ErrNum);
  PushNumber(CriticalBinomial(trials, p, alfa));
}

void Finv() {
  // Floored as they are popped, so the domain test and FInverse see the same whole numbers.
  const double d2 = std::floor(PopNumber());
  const double d1 = std::floor(PopNumber());
  const double p = PopNumber();
  if (!CheckPendingError()) return;
  // Unlike Chiinv, p = 0 is refused here.
  if (!(p > 0 && p <= 1 && AcceptsDegrees(d1) && AcceptsDegrees(d2))) {
    return PushError(ErrNum);
  }
  PushNumber(FInverse(p, d1, d2));
}

void Gammainv() {
  const double beta = PopNumber();
  const double alpha = PopNumber();
  const double p = PopNumber();
  if (!CheckPendingError()) return;
  if (!(p >= 0 && p <= 1 && alpha > 0 && beta > 0)) return PushError(ErrNum);
  PushNumber(GammaInverse(p, alpha, beta));
}

// Loginv and Norminv: mean + deviation·z as a double-double, passed on to `transform`.
template <class Transform>
void EvaluateNormalInverse(Transform transform) {
  const double deviation = PopNumber();
  const double mean = PopNumber();
  const double p = PopNumber();
  if (!CheckPendingError()) return;
  if (!(p >= 0 && p <= 1 && deviation > 0)) return PushError(ErrNum);
  const DoubleDouble z = InverseStandardNormalDoubleDouble(p);  // ±infinity at 0 and 1
  // An infinite z skips the arithmetic, because double-double error terms are differences and
  // infinity minus infinity is NaN. Since deviation > 0, scaling could not change its sign anyway.
  PushNumber(transform(std::isinf(z.hi) ? z : z * deviation + mean));
}

void Loginv() {
  // Exp takes both parts, since an absolute error in x becomes a relative error of the result:
  // near x = 700, rounding to one double first could cost about 5.7e-14.
  EvaluateNormalInverse([](DoubleDouble x) { return Exp(x); });
}

void Norminv() {
  EvaluateNormalInverse([](DoubleDouble x) { return x.Value(); });
}

void Normsinv() {
  const double p = PopNumber();
  if (!CheckPendingError()) return;
  if (!(p >= 0 && p <= 1)) return PushError(ErrNum);
  PushNumber(InverseStandardNormal(p));
}

void Tinv() {
  const double degrees = PopNumber();
  const double p = PopNumber();
  if (!CheckPendingError()) return;
  // Testing before the floor is equivalent here: floor(degrees) is at least 1 exactly when degrees
  // is.
  if (!(p > 0 && p <= 1 && degrees >= 1)) return PushError(ErrNum);
  PushNumber(StudentTwoTailInverse(p, std::floor(degrees)));
}

constexpr EvaluatorBinding kInverseEvaluators[] = {
    {u"Betainv", &Betainv},   {u"Chiinv", &Chiinv}, {u"Confidence", &Confidence},
    {u"Critbinom", &Critbinom}, {u"Finv", &Finv},   {u"Gammainv", &Gammainv},
    {u"Loginv", &Loginv},     {u"Norminv", &Norminv}, {u"Normsinv", &Normsinv},
    {u"Tinv", &Tinv},
};

}  // namespace

// The span stays valid for the whole run because the table has static storage. It is the only way
// to these evaluators from outside, so a new one must be listed there.
std::span<const EvaluatorBinding> InverseEvaluators() { return kInverseEvaluators; }

}  // namespace kavel
