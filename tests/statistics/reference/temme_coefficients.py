#!/usr/bin/env python3
"""Prints the coefficient table of the uniform asymptotic expansion of the regularized
incomplete gamma function used by statistics/kernels.cpp (kTemmeRows).

    Q(a, x) = erfc(eta * sqrt(a/2)) / 2 + exp(-a eta^2 / 2) / sqrt(2 pi a) * sum_k c_k(eta) / a^k
    c_k(eta) = sum_n d[k][n] eta^n,  lambda = x/a,  eta^2 / 2 = lambda - 1 - ln(lambda)

c_0 = 1/(lambda - 1) - 1/eta, and c_k = (1/eta) c_{k-1}'(eta) + (-1)^k g_k / (lambda - 1) with the
Stirling coefficients g_k, which on the power series reads
    d[k][n] = (-1)^k g_k d[0][n] + (n + 2) d[k-1][n+2].
Everything is exact rational arithmetic; the table keeps the terms that matter for a >= 20 and
|eta| <= 0.4 at a relative level of 1e-21.
"""
from fractions import Fraction as F
from math import comb

ORDER = 70          # power-series order in eta
ROWS = 18           # c_0 .. c_17 before truncation
A_MIN, ETA_MAX, LEVEL = 20.0, 0.4, 1e-21


def mul(a, b, n):
    r = [F(0)] * n
    for i, ai in enumerate(a[:n]):
        if ai:
            for j, bj in enumerate(b[:n - i]):
                r[i + j] += ai * bj
    return r


def sqrt_series(s, n):  # s[0] == 1
    r = [F(0)] * n
    r[0] = F(1)
    for k in range(1, n):
        r[k] = (s[k] - sum(r[i] * r[k - i] for i in range(1, k))) / 2
    return r


def reciprocal_series(s, n):
    r = [F(0)] * n
    r[0] = 1 / s[0]
    for k in range(1, n):
        r[k] = -sum(s[i] * r[k - i] for i in range(1, k + 1)) / s[0]
    return r


def eta_of_mu():
    # eta = mu * sqrt(S(mu)) with S(mu) = sum_{n>=2} 2 (-1)^n mu^(n-2) / n, mu = lambda - 1
    s = [F(2 * (-1) ** n, n) for n in range(2, ORDER + 2)]
    return [F(0)] + sqrt_series(s, ORDER)[:ORDER - 1]


def mu_of_eta(eta):
    # series reversion by fixed-point iteration: mu = eta - sum_{k>=2} e_k mu^k
    alpha = [F(0), F(1)] + [F(0)] * (ORDER - 2)
    for _ in range(ORDER):
        acc = [F(0)] * ORDER
        power = alpha[:]
        for k in range(2, ORDER):
            power = mul(power, alpha, ORDER)
            if eta[k]:
                for i in range(ORDER):
                    acc[i] += eta[k] * power[i]
        new = [F(0), F(1)] + [F(0)] * (ORDER - 2)
        new = [new[i] - acc[i] for i in range(ORDER)]
        if new == alpha:
            return alpha
        alpha = new
    raise RuntimeError("reversion did not settle")


def stirling_coefficients(n):
    bern = [F(0)] * (2 * n + 2)
    bern[0] = F(1)
    for m in range(1, 2 * n + 2):
        bern[m] = -sum(comb(m + 1, j) * bern[j] for j in range(m)) / F(m + 1)
    f = [F(0)] * n
    for m in range(1, n // 2 + 1):
        if 2 * m - 1 < n:
            f[2 * m - 1] = bern[2 * m] / (2 * m * (2 * m - 1))
    g = [F(0)] * n
    g[0] = F(1)
    for k in range(1, n):
        g[k] = sum(j * f[j] * g[k - j] for j in range(1, k + 1)) / k
    return g


def table():
    alpha = mu_of_eta(eta_of_mu())
    assert alpha[2] == F(1, 3) and alpha[3] == F(1, 36)
    c0 = reciprocal_series(alpha[1:], ORDER - 1)[1:]   # (1/A - 1)/eta, mu = eta * A(eta)
    g = stirling_coefficients(40)
    assert g[1] == F(1, 12) and g[2] == F(1, 288) and g[3] == F(-139, 51840)
    d = [c0]
    for k in range(1, ROWS):
        prev = d[-1]
        assert prev[1] == (-1) ** (k + 1) * g[k]   # the 1/eta terms cancel
        d.append([(-1) ** k * g[k] * d[0][n] + (n + 2) * prev[n + 2] for n in range(len(prev) - 2)])
    rows = []
    for k, row in enumerate(d):
        kept = [n for n, v in enumerate(row) if abs(float(v)) * ETA_MAX ** n / A_MIN ** k > LEVEL]
        if not kept:
            break
        rows.append(row[:kept[-1] + 1])
    return rows


def literal(v):
    from decimal import Decimal, getcontext
    getcontext().prec = 22
    text = format(Decimal(v.numerator) / Decimal(v.denominator), ".20E")
    mantissa, exponent = text.split("E")
    return "%se%dL" % (mantissa, int(exponent))


if __name__ == "__main__":
    for k, row in enumerate(table()):
        print("constexpr Wide kTemme%d[] = {" % k)
        for i in range(0, len(row), 3):
            print("    " + ", ".join(literal(v) for v in row[i:i + 3]) + ",")
        print("};")
