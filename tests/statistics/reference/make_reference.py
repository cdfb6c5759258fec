#!/usr/bin/env python3
"""Writes distribution_reference.inc and quantile_reference.inc beside this script: reference
values of the statistical kernels at 45 significant digits, printed to 21, for the tables of
distributions_test.cpp and inverses_test.cpp.

Arguments are written as decimal texts and taken as the doubles they round to, so the C++ side
and this script see the same numbers. Incomplete gamma and beta functions come from their
textbook series and continued fractions at 85 digits (checked against mpmath's own functions
where those converge).
Quantiles are found by bisection and secant steps on the log of the tail at working precision.

Usage: python3 make_reference.py   (needs python3-mpmath; takes a few minutes)
"""
import os
import mpmath as mp

mp.mp.dps = 45
HERE = os.path.dirname(os.path.abspath(__file__))


def num(text):
    return mp.mpf(float(text))


# ---- incomplete gamma and beta at any size ----
# mpmath's own incomplete gamma and beta functions stop converging for large shapes, so these
# are the textbook series and continued fractions (Numerical Recipes' gser, gcf and betacf), run
# with 40 guard digits so that no cancellation reaches the 45 digits kept.

GUARD = 40
LIMIT = 10 ** 7


def _gamma_series(a, x):
    term = total = 1 / a
    n = 0
    while abs(term) > abs(total) * mp.eps and n < LIMIT:
        n += 1
        term *= x / (a + n)
        total += term
    return total * mp.exp(a * mp.log(x) - x - mp.loggamma(a))


def _gamma_fraction(a, x):
    tiny = mp.mpf(10) ** -(mp.mp.dps * 4)
    b = x + 1 - a
    c, d = 1 / tiny, 1 / b
    h = d
    for i in range(1, LIMIT):
        an = -i * (i - a)
        b += 2
        d = an * d + b
        d = d if abs(d) > tiny else tiny
        c = b + an / c
        c = c if abs(c) > tiny else tiny
        d = 1 / d
        h *= d * c
        if abs(d * c - 1) < mp.eps:
            break
    return h * mp.exp(a * mp.log(x) - x - mp.loggamma(a))


def gamma_tails(a, x):
    """P(a, x), Q(a, x)."""
    if x == 0:
        return mp.mpf(0), mp.mpf(1)
    with mp.workdps(mp.mp.dps + GUARD):
        if x < a + 1:
            p = _gamma_series(a, x)
            return +p, +(1 - p)
        q = _gamma_fraction(a, x)
        return +(1 - q), +q


def _beta_fraction(a, b, x):
    tiny = mp.mpf(10) ** -(mp.mp.dps * 4)
    guard = lambda v: v if abs(v) > tiny else tiny
    c, d = mp.mpf(1), 1 / guard(1 - (a + b) * x / (a + 1))
    h = d
    for m in range(1, LIMIT):
        m2 = 2 * m
        numerator = m * (b - m) * x / ((a - 1 + m2) * (a + m2))
        d = 1 / guard(1 + numerator * d)
        c = guard(1 + numerator / c)
        h *= d * c
        numerator = -(a + m) * (a + b + m) * x / ((a + m2) * (a + 1 + m2))
        d = 1 / guard(1 + numerator * d)
        c = guard(1 + numerator / c)
        h *= d * c
        if abs(d * c - 1) < mp.eps:
            break
    prefix = mp.exp(a * mp.log(x) + b * mp.log1p(-x) - mp.log(mp.beta(a, b)))
    return prefix * h / a


def beta_tails(a, b, x):
    """I_x(a, b), 1 - I_x(a, b)."""
    if x == 0:
        return mp.mpf(0), mp.mpf(1)
    if x == 1:
        return mp.mpf(1), mp.mpf(0)
    with mp.workdps(mp.mp.dps + GUARD):
        if x < (a + 1) / (a + b + 2):
            i = _beta_fraction(a, b, x)
            return +i, +(1 - i)
        j = _beta_fraction(b, a, 1 - x)
        return +(1 - j), +j


def check_against_mpmath():
    """The series and fractions against mpmath's own functions where those converge."""
    for a, x in ((0.5, 0.3), (3, 2), (150.5, 140), (30, 45)):
        p, q = gamma_tails(mp.mpf(a), mp.mpf(x))
        assert abs(p / mp.gammainc(a, 0, x, regularized=True) - 1) < mp.mpf(10) ** -40
        assert abs(q / mp.gammainc(a, x, mp.inf, regularized=True) - 1) < mp.mpf(10) ** -40
    for a, b, x in ((0.5, 0.5, 0.3), (2, 3, 0.5), (10, 15, 0.2), (0.2, 5, 0.01), (30, 20, 0.7)):
        i, j = beta_tails(mp.mpf(a), mp.mpf(b), mp.mpf(x))
        assert abs(i / mp.betainc(a, b, 0, x, regularized=True) - 1) < mp.mpf(10) ** -40
        assert abs(j / mp.betainc(a, b, x, 1, regularized=True) - 1) < mp.mpf(10) ** -40


# ---- the distributions, in the kernels' terms ----

def normal(x, mean, sd, cumulative):
    z = (x - mean) / sd
    return mp.ncdf(z) if cumulative else mp.npdf(z) / sd


def student_two_tail(t, nu):
    ratio = t * t / nu
    return beta_tails(nu / 2, mp.mpf(0.5), 1 / (1 + ratio))[0]


def f_upper(x, d1, d2):
    return beta_tails(d2 / 2, d1 / 2, d2 / (d2 + d1 * x))[0]


def chi_upper(x, k):
    return gamma_tails(k / 2, x / 2)[1]


def gamma_dist(x, alpha, beta, cumulative):
    if cumulative:
        return gamma_tails(alpha, x / beta)[0]
    return mp.exp((alpha - 1) * mp.log(x) - x / beta - alpha * mp.log(beta) - mp.loggamma(alpha))


def binomial(k, n, p, cumulative):
    q = 1 - p
    if cumulative:
        return mp.mpf(1) if k >= n else beta_tails(n - k, k + 1, q)[0]
    return mp.exp(mp.loggamma(n + 1) - mp.loggamma(k + 1) - mp.loggamma(n - k + 1) +
                  k * mp.log(p) + (n - k) * mp.log(q))


def poisson(k, mean, cumulative):
    k = mp.floor(k)
    if cumulative:
        return gamma_tails(k + 1, mean)[1]
    return mp.exp(k * mp.log(mean) - mean - mp.loggamma(k + 1))


def log_choose(n, k):
    return mp.loggamma(n + 1) - mp.loggamma(k + 1) - mp.loggamma(n - k + 1)


def hypergeometric(s, n, m, N):
    return mp.exp(log_choose(m, s) + log_choose(N - m, n - s) - log_choose(N, n))


def negative_binomial(f, r, p):
    return mp.exp(log_choose(f + r - 1, r - 1) + r * mp.log(p) + f * mp.log(1 - p))


FORWARD = {
    "NormalCumulative": lambda x, m, s: normal(x, m, s, True),
    "NormalDensity": lambda x, m, s: normal(x, m, s, False),
    "BetaCumulative": lambda x, a, b, lo, hi: beta_tails(a, b, (x - lo) / (hi - lo))[0],
    "StudentTwoTail": student_two_tail,
    "FUpperTail": f_upper,
    "ChiSquareUpperTail": chi_upper,
    "GammaCumulative": lambda x, a, b: gamma_dist(x, a, b, True),
    "GammaDensity": lambda x, a, b: gamma_dist(x, a, b, False),
    "BinomialTerm": lambda k, n, p: binomial(k, n, p, False),
    "BinomialCumulative": lambda k, n, p: binomial(k, n, p, True),
    "PoissonTerm": lambda k, m: poisson(k, m, False),
    "PoissonCumulative": lambda k, m: poisson(k, m, True),
    "Hypergeometric": hypergeometric,
    "NegativeBinomial": negative_binomial,
    "LogGamma": lambda x: mp.loggamma(x),
}

# (function, arguments as texts, "body" or "tail")
FORWARD_CASES = []


def add(function, region, *rows):
    for row in rows:
        FORWARD_CASES.append((function, row, region))


add("NormalCumulative", "body",
    ("0", "0", "1"), ("-1e-10", "0", "1"), ("-0.001", "0", "1"), ("0.5", "0", "1"),
    ("-1", "0", "1"), ("1.96", "0", "1"), ("-3", "0", "1"), ("4", "0", "1"),
    ("12", "10", "2"), ("2", "2.5", "0.25"), ("1e6", "1e6", "1e-3"))
add("NormalCumulative", "tail",
    ("-6", "0", "1"), ("-10", "0", "1"), ("-20", "0", "1"), ("-30", "0", "1"),
    ("-37.5", "0", "1"), ("8", "0", "1"), ("-1000", "0", "30"), ("-1.5", "2.5", "0.25"))
add("NormalDensity", "body", ("0", "0", "1"), ("10", "10", "2"), ("-2.5", "1", "3"))
add("NormalDensity", "tail", ("30", "0", "1"), ("-37.5", "0", "1"))
add("BetaCumulative", "body",
    ("0.5", "2", "3", "0", "1"), ("2", "2", "3", "1", "3"), ("0.3", "0.5", "0.5", "0", "1"),
    ("0.999", "0.5", "0.5", "0", "1"), ("0.01", "0.2", "5", "0", "1"),
    ("0.4", "10", "15", "0", "1"), ("0.45", "100", "120", "0", "1"),
    ("0.5", "1e4", "1e4", "0", "1"), ("0.497", "1e4", "1e4", "0", "1"),
    ("0.0001", "0.05", "40", "0", "1"), ("0.98", "200", "3", "0", "1"),
    ("0.50005", "1e6", "1e6", "0", "1"), ("3.25", "4", "7", "-2", "10"))
add("BetaCumulative", "tail",
    ("1e-10", "2", "3", "0", "1"), ("0.999999", "3", "2", "0", "1"),
    ("0.2", "100", "120", "0", "1"), ("0.01", "30", "2", "0", "1"),
    ("1e-300", "0.5", "2", "0", "1"), ("0.45", "1e4", "1e4", "0", "1"))
add("StudentTwoTail", "body",
    ("0", "1"), ("1", "1"), ("2", "10"), ("-2", "10"), ("0.5", "3"), ("1e-8", "5"),
    ("2.228", "10"), ("1", "30"), ("1.5", "1000"), ("1", "1e6"), ("2", "1e9"),
    ("0.3", "1e15"), ("3", "2"), ("5", "4"))
add("StudentTwoTail", "tail",
    ("1e3", "1"), ("1e10", "1"), ("1e100", "1"), ("1e300", "1"), ("30", "10"),
    ("1e5", "3"), ("8", "1e9"), ("60", "100"), ("1e40", "7"))
add("FUpperTail", "body",
    ("1", "1", "1"), ("2.5", "5", "10"), ("0.5", "2", "7"), ("1e-6", "1", "1"),
    ("3", "10", "40"), ("1.1", "100", "100"), ("1.002", "1e6", "1e6"), ("0.8", "1", "1e5"))
add("FUpperTail", "tail",
    ("1e6", "1", "1"), ("50", "5", "10"), ("1e10", "3", "3"), ("3", "100", "100"),
    ("1.05", "1e6", "1e6"))
add("ChiSquareUpperTail", "body",
    ("0.5", "1"), ("2", "2"), ("5", "3"), ("1e-8", "1"), ("9", "10"), ("110", "100"),
    ("9900", "1e4"), ("1.0001e8", "1e8"), ("9.9001e9", "9.9e9"), ("0.1", "4"))
add("ChiSquareUpperTail", "tail",
    ("60", "2"), ("200", "10"), ("1000", "20"), ("1500", "1000"), ("1.001e8", "1e8"),
    ("1400", "5"))
add("GammaCumulative", "body",
    ("2", "3", "2"), ("0.5", "0.5", "1"), ("1e-3", "0.1", "1"), ("9", "10", "1"),
    ("25", "20", "1"), ("1e4", "1e4", "1"), ("3e6", "1e6", "3"), ("1", "1", "0.001"))
add("GammaCumulative", "tail",
    ("1e-8", "2", "1"), ("1e-200", "0.5", "1"), ("5", "50", "1"), ("1e-5", "1", "1"),
    ("800", "1e3", "1"))
add("GammaDensity", "body", ("2", "3", "2"), ("0.5", "0.5", "1"), ("1e6", "1e6", "1"),
    ("3", "1", "2"))
add("GammaDensity", "tail", ("700", "2", "1"), ("1e-150", "3", "1"), ("5.2e4", "5e4", "1"))
add("BinomialTerm", "body",
    ("2", "4", "0.5"), ("0", "10", "0.1"), ("10", "10", "0.9"), ("85", "170", "0.5"),
    ("200", "1000", "0.2"), ("500000", "1000000", "0.5"), ("300000", "1e9", "3e-4"),
    ("5", "20", "0.3"))
add("BinomialTerm", "tail",
    ("950", "1000", "0.5"), ("0", "1e4", "0.01"), ("1", "200", "0.9"),
    ("495000", "1e6", "0.5"))
add("BinomialCumulative", "body",
    ("2", "4", "0.5"), ("3", "6", "0.5"), ("15", "20", "0.7"), ("180", "1000", "0.2"),
    ("499999", "1e6", "0.5"), ("2999", "1e7", "3e-4"), ("0", "3", "0.01"))
add("BinomialCumulative", "tail",
    ("10", "1000", "0.5"), ("100", "200", "0.9"), ("490000", "1e6", "0.5"))
add("PoissonTerm", "body",
    ("2", "2"), ("0", "0.5"), ("30", "25"), ("171", "170"), ("200", "190"),
    ("10000", "1e4"), ("1e7", "1e7"))
add("PoissonTerm", "tail", ("0", "700"), ("300", "100"), ("9500", "1e4"), ("2", "1e-100"))
add("PoissonCumulative", "body",
    ("2", "2"), ("5", "3.5"), ("171", "170"), ("185", "200"), ("9900", "1e4"),
    ("1e7", "1e7"), ("100000500", "1e8"))
add("PoissonCumulative", "tail", ("10", "100"), ("9000", "1e4"), ("1", "60"))
add("Hypergeometric", "body",
    ("1", "4", "8", "20"), ("5", "10", "20", "50"), ("100", "1000", "5000", "50000"),
    ("2500", "5000", "500000", "1000000"), ("0", "3", "5", "10"))
add("Hypergeometric", "tail", ("1", "1000", "500", "100000"), ("2300", "5000", "500000", "1000000"))
add("NegativeBinomial", "body",
    ("10", "5", "0.25"), ("0", "1", "0.5"), ("3", "2", "0.4"), ("300", "100", "0.25"),
    ("3000000", "1000000", "0.25"))
add("NegativeBinomial", "tail", ("500", "5", "0.5"), ("2980000", "1000000", "0.25"))
add("LogGamma", "body",
    ("1", ), ("2", ), ("0.5", ), ("1.5", ), ("3", ), ("4", ), ("10", ), ("0.999", ),
    ("1.999", ), ("2.0001", ), ("171.6", ), ("172", ), ("1000.5", ), ("1e10", ), ("1e-10", ),
    ("1e300", ), ("1e-300", ))

# ---- quantiles ----

def solve_log(tail, target, lo, hi, decreasing):
    """The u in (lo, hi) with tail(u) = target, tail monotone; bisection and secant steps
    on log(tail) against log(u), at working precision."""
    target_log = mp.log(target)
    g = lambda s: (mp.log(tail(mp.exp(s))) - target_log) * (-1 if decreasing else 1)
    a, b = mp.log(lo), mp.log(hi)
    ga, gb = g(a), g(b)
    assert ga < 0 < gb, (lo, hi, ga, gb)
    for _ in range(400):
        m = (a * gb - b * ga) / (gb - ga)   # false position ...
        if not (min(a, b) < m < max(a, b)) or _ % 3 == 2:
            m = (a + b) / 2                  # ... with a bisection every third step
        gm = g(m)
        if gm == 0 or abs(b - a) < mp.mpf(10) ** -40:
            return mp.exp(m)
        if gm < 0:
            a, ga = m, gm
        else:
            b, gb = m, gm
    return mp.exp((a + b) / 2)


def normal_quantile(p):
    if p == 0.5:
        return mp.mpf(0)
    if p > 0.5:
        return -normal_quantile(1 - p)
    return -solve_log(lambda u: mp.ncdf(-u), p, mp.mpf("1e-12"), mp.mpf(40), True)


def gamma_quantile(a, p):
    lo, hi = mp.mpf("1e-5000"), a + 200 * mp.sqrt(a) + 800
    if p <= 0.5:
        return solve_log(lambda x: gamma_tails(a, x)[0], p, lo, hi, False)
    return solve_log(lambda x: gamma_tails(a, x)[1], 1 - p, lo, hi, True)


def beta_quantile(a, b, p):
    lo, hi = mp.mpf("1e-5000"), 1 - mp.mpf(10) ** -44
    if p <= 0.5:
        return solve_log(lambda x: beta_tails(a, b, x)[0], p, lo, hi, False)
    return 1 - solve_log(lambda y: beta_tails(b, a, y)[0], 1 - p, lo, hi, False)


def student_quantile(p, nu):
    # two-tail probability p: solve in t
    lo, hi = mp.mpf("1e-30"), mp.mpf("1e300")
    if p <= 0.5:
        return solve_log(lambda t: student_two_tail(t, nu), p, lo, hi, True)
    return solve_log(lambda t: 1 - student_two_tail(t, nu), 1 - p, lo, hi, False)


def f_quantile(p, d1, d2):
    lo, hi = mp.mpf("1e-60"), mp.mpf("1e300")
    if p <= 0.5:
        return solve_log(lambda x: f_upper(x, d1, d2), p, lo, hi, True)
    return solve_log(lambda x: beta_tails(d2 / 2, d1 / 2, d2 / (d2 + d1 * x))[1], 1 - p, lo, hi,
                     False)


INVERSE = {
    "NormalQuantile": normal_quantile,
    "GammaQuantile": lambda p, a: gamma_quantile(a, p),
    "BetaQuantile": lambda p, a, b: beta_quantile(a, b, p),
    "StudentQuantile": student_quantile,
    "FQuantile": f_quantile,
    "ChiSquareQuantile": lambda p, k: 2 * gamma_quantile(k / 2, 1 - p),
}

INVERSE_CASES = []


def add_inverse(function, region, *rows):
    for row in rows:
        INVERSE_CASES.append((function, row, region))


add_inverse("NormalQuantile", "body",
            ("0.5", ), ("0.975", ), ("0.025", ), ("0.3", ), ("0.5000001", ), ("0.84", ),
            ("0.999", ), ("1e-5", ))
add_inverse("NormalQuantile", "tail",
            ("1e-10", ), ("1e-50", ), ("1e-300", ), ("4.9e-324", ), ("0.9999999999", ))
add_inverse("GammaQuantile", "body",
            ("0.5", "1"), ("0.08030139707139419", "3"), ("0.01", "0.5"), ("0.99", "2.5"),
            ("0.3", "0.05"), ("0.7", "150"), ("0.5", "1e4"), ("0.1", "1e6"), ("0.999", "20"))
add_inverse("GammaQuantile", "tail",
            ("1e-100", "2"), ("1e-150", "0.5"), ("0.9999999999", "3"), ("1e-20", "100"))
add_inverse("BetaQuantile", "body",
            ("0.6875", "2", "3"), ("0.5", "0.5", "0.5"), ("0.1", "10", "15"),
            ("0.95", "100", "120"), ("0.5", "1e4", "1e4"), ("0.01", "0.2", "5"),
            ("0.9", "200", "3"), ("0.3", "1", "1"), ("0.999", "2", "0.5"))
add_inverse("BetaQuantile", "tail",
            ("1e-100", "2", "3"), ("1e-12", "0.5", "30"), ("0.9999999999", "3", "2"))
add_inverse("StudentQuantile", "body",
            ("0.5", "1"), ("0.05", "10"), ("0.05", "1"), ("0.01", "2"), ("0.2", "3"),
            ("0.9", "30"), ("0.05", "1000"), ("0.05", "1e9"), ("0.999999", "5"))
add_inverse("StudentQuantile", "tail", ("1e-10", "1"), ("1e-100", "4"), ("1e-20", "1e6"))
add_inverse("FQuantile", "body",
            ("0.5", "1", "1"), ("0.05", "5", "10"), ("0.95", "2", "7"), ("0.3", "100", "100"),
            ("0.01", "1", "1e5"))
add_inverse("FQuantile", "tail", ("1e-20", "5", "10"), ("0.9999999999", "3", "3"))
add_inverse("ChiSquareQuantile", "body",
            ("0.5", "1"), ("0.05", "3"), ("0.95", "10"), ("0.3", "1000"), ("0.5", "1e6"),
            ("0.0001", "2"))
add_inverse("ChiSquareQuantile", "tail", ("1e-30", "4"), ("0.9999999999", "2"))


def literal(value):
    if value == 0:
        return "0.0L"
    return mp.nstr(value, 21, min_fixed=1, max_fixed=0).replace("e", "e") + "L"


def write(name, function_table, cases):
    lines = ["// Generated by make_reference.py from mpmath at 45 digits; do not edit."]
    for function, row, region in cases:
        value = function_table[function](*[num(t) for t in row])
        # Every value is a normal double, and the body holds no probability below 1e-6.
        assert value == 0 or abs(value) >= mp.mpf("2.2250738585072014e-308"), (function, row)
        probability = "Cumulative" in function or "Tail" in function
        assert region == "tail" or not probability or value >= 1e-6, (function, row)
        args = ", ".join(row) + ", 0" * (5 - len(row))
        region_name = "Region::Body" if region == "body" else "Region::Tail"
        lines.append("{Reference::%s, {%s}, %s, %s}," % (function, args, literal(value),
                                                          region_name))
    with open(os.path.join(HERE, name), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    check_against_mpmath()
    write("distribution_reference.inc", FORWARD, FORWARD_CASES)
    write("quantile_reference.inc", INVERSE, INVERSE_CASES)
