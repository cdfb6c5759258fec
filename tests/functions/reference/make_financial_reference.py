#!/usr/bin/env python3
"""Writes financial_reference.inc and ordinary_rates_reference.inc beside this script: the true
values of financial formulas, for financial_test.cpp and financial_ordinary_rates_test.cpp.

Each row is a formula and its true value as hi + lo, hi the value rounded to a double and lo the
rest rounded, so the tests can tell a result's error to a fraction of a unit in its last place.
The arguments of a formula are decimal texts, or one text divided by another, taken as the
doubles the engine makes of them; the values are the textbook closed forms of the cash-flow
equation over those doubles, each worked at a precision doubled from 150 digits until two
precisions agree to 50 (the interest of a late period of a long loan at a high rate is the
difference of two numbers hundreds of digits long). Rate's root is bracketed on a grid of trial
rates and refined by the Illinois method.

Usage: python3 make_financial_reference.py   (needs python3-mpmath; takes about a minute)
"""
import os
import random

import mpmath as mp

HERE = os.path.dirname(os.path.abspath(__file__))


def double(text):
    """The double the engine computes from an argument text: a number, or a quotient of two."""
    if '/' in text:
        numerator, denominator = text.split('/')
        return float(numerator) / float(denominator)
    return float(text)


def exact(text):
    return mp.mpf(double(text))


# ---- the cash-flow equation; r the rate, n the periods, t 0 or 1 ----

def growth(r, n):
    return mp.power(1 + r, n)


def future_value(r, n, pmt, pv, t):
    if r == 0:
        return -(n * pmt + pv)
    w = growth(r, n)
    return -((1 + r * t) * pmt * (w - 1) / r + w * pv)


def present_value(r, n, pmt, fv, t):
    if r == 0:
        return -fv - n * pmt
    w = growth(r, n)
    return -((1 + r * t) * pmt * (w - 1) / r + fv) / w


def payment(r, n, pv, fv, t):
    if r == 0:
        return -(pv + fv) / n
    w = growth(r, n)
    return -(w * pv + fv) * r / ((1 + r * t) * (w - 1))


def period_count(r, pmt, pv, fv, t):
    if r == 0:
        return -(pv + fv) / pmt
    z = r / ((1 + r * t) * pmt)
    ratio = (1 - z * fv) / (1 + z * pv)
    if ratio <= 0:
        return None  # no number of periods balances the cash flows
    return mp.log(ratio) / mp.log(1 + r)


def interest_payment(r, k, n, pv, fv, t):
    """The rate times the balance after k = per + t - 1 periods."""
    return future_value(r, k, payment(r, n, pv, fv, t), pv, t) * r


def principal_payment(r, k, n, pv, fv, t):
    return payment(r, n, pv, fv, t) - interest_payment(r, k, n, pv, fv, t)


def net_present_value(r, values):
    return mp.fsum(v / growth(r, k) for k, v in enumerate(values, start=1))


TRIAL_RATES = [mp.mpf(x) / 1000 for x in range(-999, 0, 5)] + \
              [mp.mpf(x) / 10000 for x in range(-50, 51)] + \
              [mp.mpf(x) / 1000 for x in range(5, 10001, 5)]


def rate(n, pmt, pv, fv, t, near=None):
    """The one root of the annuity equation in [-0.999, 10] (the cases are chosen to have one),
    or the root Newton's method reaches from near."""
    def balance(x):
        if x == 0:
            return n * pmt + pv + fv
        w = growth(x, n)
        return (w - 1) / x * (1 + x * t) * pmt + w * pv + fv
    if near is not None:
        return mp.findroot(balance, mp.mpf(near), tol=mp.mpf(10) ** -(2 * mp.mp.dps), verify=False)
    points = sorted(set(TRIAL_RATES))
    with mp.workdps(30):
        values = [balance(x) for x in points]
    brackets = [(points[i], points[i + 1]) for i in range(len(points) - 1)
                if values[i] * values[i + 1] < 0]
    if len(brackets) != 1:
        raise ValueError('not one root: %s' % brackets)
    return mp.findroot(balance, brackets[0], solver='illinois', tol=mp.mpf(10) ** -(2 * mp.mp.dps),
                       verify=False)


# ---- formulas ----

FUNCTIONS = {
    'Fv': lambda a: future_value(*a),
    'Pv': lambda a: present_value(*a),
    'Pmt': lambda a: payment(*a),
    'Nper': lambda a: period_count(*a),
}
OPTIONAL = {'Fv': 5, 'Pv': 5, 'Pmt': 5, 'Nper': 5, 'IPmt': 6, 'PPmt': 6, 'Rate': 6}


def value_of(name, texts):
    """The true value of name(texts...), the optional arguments at their defaults."""
    if name == 'Npv':
        return net_present_value(exact(texts[0]), [exact(x) for x in texts[1:]])
    full = list(texts) + ['0'] * (OPTIONAL[name] - len(texts))
    doubles = [double(x) for x in full]
    timing = 4 if name == 'Rate' else len(full) - 1
    doubles[timing] = 0.0 if doubles[timing] == 0 else 1.0
    args = [mp.mpf(x) for x in doubles]
    if name == 'Rate':
        return rate(*args[:5], near=ROOTS_BELOW_MINUS_ONE.get(formula(name, texts)))
    if name in ('IPmt', 'PPmt'):
        r, per, n, pv, fv, t = doubles
        k = mp.mpf((per + t) - 1)  # in double arithmetic, as the engine counts
        function = interest_payment if name == 'IPmt' else principal_payment
        return function(mp.mpf(r), k, mp.mpf(n), mp.mpf(pv), mp.mpf(fv), mp.mpf(t))
    return FUNCTIONS[name](args)


def true_value(name, texts):
    """value_of at a precision that leaves 50 correct digits."""
    dps = 150
    while True:
        with mp.workdps(dps):
            value = value_of(name, texts)
        with mp.workdps(2 * dps):
            better = value_of(name, texts)
        if value is None or better is None or not mp.isfinite(better):
            return better
        with mp.workdps(2 * dps):
            if abs(better - value) <= abs(better) * mp.mpf(10) ** -50:
                return better
        dps *= 2


def formula(name, texts):
    return '=%s(%s)' % (name, ','.join(texts))


def row(name, texts):
    value = true_value(name, texts)
    if value is None or not mp.isfinite(value):
        return '{u"%s", kNotFinite, 0},' % formula(name, texts)
    hi = float(value)
    lo = float(value - mp.mpf(hi))
    return '{u"%s", %r, %r},' % (formula(name, texts), hi, lo)


# ---- the cases of financial_test.cpp ----

def newton_keeps_to(root, n, pmt, pv, fv, t, guess):
    """Whether the engine's search ends at this root: Newton's method in double arithmetic as the
    engine runs it (21 steps, tolerance 1e-7) either does not settle, and the bisection among the
    trial rates from -0.999 to 10 finds the only root there, or settles on it; from a far guess
    it may settle on a root below -1 instead."""
    def balance(x):
        u = (1 + x) ** n
        return ((((u - 1) / x) * (x * t + 1)) * pmt + u * pv) + fv

    def slope(x):
        q = (1 + x) ** (n - 1)
        u = (1 + x) * q
        h = ((((q * x) * n - u) + 1) * (x * t + 1)) * pmt / (x * x)
        return (h + (((u - 1) / x) * pmt) * t) + (q * n) * pv

    try:
        previous, current = guess, guess - balance(guess) / slope(guess)
        for _ in range(21):
            if not abs(current - previous) > 1e-7:
                return abs(current - float(root)) < 1e-6
            previous, current = current, current - balance(current) / slope(current)
    except (ZeroDivisionError, OverflowError):
        return False
    return True


def rate_cases():
    """Rate over loans, savings and annuities with payments rounded to the cent, so that each
    root is a rate no double quite meets; one sign change in the cash flows makes it the only
    root above -1. Then the cases of the other tests."""
    generator = random.Random(20240611)
    cases = []
    while len(cases) < 160:
        monthly = generator.random() < 0.6
        n = generator.randint(6, 480) if monthly else generator.randint(2, 40)
        true_rate = generator.uniform(0.0005, 0.02) if monthly else generator.uniform(-0.03, 0.25)
        t = 1 if generator.random() < 0.25 else 0
        pv = round(generator.uniform(1000, 500000), 2)
        fv = -round(pv * generator.uniform(0, 0.5), 2) if generator.random() < 0.3 else 0.0
        pmt = float(payment(mp.mpf(true_rate), n, mp.mpf(pv), mp.mpf(fv), t))
        texts = [str(n), '%.2f' % pmt, '%.2f' % pv]
        if fv != 0 or t != 0:
            texts.append('%.2f' % fv if fv != 0 else '0')
        if t != 0:
            texts.append('1')
        guess = 0.1
        if generator.random() < 0.3:
            while len(texts) < 5:
                texts.append('0')
            texts.append('%.4g' % (true_rate * generator.uniform(0.5, 2)))
            guess = double(texts[5])
        args = [double(x) for x in texts[:5]] + [0.0] * (5 - len(texts[:5]))
        if newton_keeps_to(true_value('Rate', texts), *args[:4], float(t), guess):
            cases.append(('Rate', texts))
    for texts in (['2', '-100', '173.55371900826447'], ['48', '-200', '8000'],
                  ['360', '-1073.6432460242795', '200000', '0', '0', '0.01'],
                  ['10', '-100', '0', '1200', '1'], ['48', '-200', '8000', '0', '0', '0.02'],
                  ['10', '-100', '1200'], ['360', '-1073.64', '200000'],
                  ['360', '-1073.6432460242795', '200000'], ['48', '-200', '8000', '0', '0', '0.5'],
                  ['360', '-1073.64', '200000', '0', '1'],
                  ['360', '-1000', '100000', '0', '0', '0.9']):
        cases.append(('Rate', texts))
    return cases


# Annual payments high enough that Newton's method overshoots from the default guess and settles
# on a root below -1 (over an even count of periods the balance changes sign between -2 and -1);
# near it, the rate it settles on.
ROOTS_BELOW_MINUS_ONE = {'=Rate(16,-5943.27,25503.41)': -1.8715,
                         '=Rate(28,-76256.88,371849.30)': -1.9199,
                         '=Rate(36,-88747.62,484539.50)': -1.9343}


def roots_below_minus_one():
    return [('Rate', formula[6:-1].split(',')) for formula in ROOTS_BELOW_MINUS_ONE]


LOANS = [  # rate, periods, present value, future value
    ('0.05/12', '360', '200000', '0'), ('0.07', '120', '1000', '0'),
    ('0.08', '10', '200000', '0'), ('0.1/12', '36', '8000', '0'),
    ('0.035/12', '300', '450000', '-50000'), ('0.15', '40', '10000', '0'),
    ('-0.02', '24', '5000', '0'), ('0.5', '60', '1000', '0'), ('0.004', '480', '350000', '0'),
    ('0.25', '100', '-2500', '10000'),
]


def payment_cases():
    """IPmt and PPmt in the first, second, middle, second last and last periods."""
    cases = [('IPmt', ['0.05/12', '360', '360', '200000']),
             ('IPmt', ['0.07', '100', '120', '1000'])]
    for r, n, pv, fv in LOANS:
        count = int(n)
        for per in sorted({1, 2, count // 2, count - 1, count}):
            for t in ('0', '1'):
                for name in ('IPmt', 'PPmt'):
                    cases.append((name, [r, str(per), n, pv, fv, t]))
    return cases


def long_term_cases():
    cases = [('Fv', ['0.07', '500', '-1'])]
    for r, n in (('0.07', '500'), ('0.05/12', '1200'), ('0.15', '300'), ('0.001', '10000'),
                 ('-0.01', '1000'), ('0.12/365', '10950'), ('0.3', '2000'), ('0.02', '5000')):
        for name in ('Fv', 'Pv', 'Pmt'):
            for t in ('0', '1'):
                amounts = ['-1', '0'] if name != 'Pmt' else ['1000', '0']
                cases.append((name, [r, n] + amounts + [t]))
                amounts = ['-100', '-1000'] if name != 'Pmt' else ['-1000', '50000']
                cases.append((name, [r, n] + amounts + [t]))
    return cases


def alternating_cases():
    return [('Npv', texts) for texts in (
        ['0.1', '100', '-200', '300', '-400', '500', '-600'],
        ['0.05', '1000', '-1000', '1000', '-1000', '1000', '-1000', '1000', '-1000'],
        ['0.08', '-10000', '3000', '4200', '6800'],
        ['0.25', '1e6', '-1.2e6', '1.5e6', '-1.8e6', '2e6'],
        ['0.03', '-5000.5', '1200.25', '-300.75', '2500', '1800.1', '-700', '900.9'],
        ['0.12', '-1000', '1100', '-1210', '1331', '-1464.1', '1610.51'],
        ['0.5', '1', '-1.5', '2.25', '-3.375', '5.0625', '-7.59375', '11.390625', '-17'],
        ['-0.05', '100', '-90', '80', '-70'],
        ['0.07', '-250000', '30000', '-15000', '45000', '-20000', '60000', '-5000', '75000',
         '-10000', '90000', '-1000', '110000'],
        ['0.2', '-1', '1.3', '-0.31'],
    )]


TINY_RATES = ['1e-20', '1e-17', '1e-15', '1e-12', '1e-9', '1e-6', '1e-4', '0.001', '0.005',
              '-1e-9', '-3e-6', '-0.004']


def tiny_rate_cases():
    cases = []
    for r in TINY_RATES:
        for t in ('0', '1'):
            cases += [('Fv', [r, '360', '-100', '1000', t]), ('Pv', [r, '360', '-100', '1000', t]),
                      ('Pmt', [r, '12', '1000', '0', t]), ('Pmt', [r, '360', '200000', '-5000', t]),
                      ('IPmt', [r, '100', '360', '200000', '-5000', t]),
                      ('PPmt', [r, '1', '360', '200000', '0', t]),
                      ('PPmt', [r, '360', '360', '200000', '0', t])]
        cases += [('Npv', [r, '-1000', '500', '500']), ('Npv', [r, '100', '110', '-50']),
                  ('Npv', [r, '100', '-200', '300', '-400'])]
    return cases


def test_cases():
    return [('Rate to the last bit', rate_cases()),
            ("Rate where Newton's method settles on a root below -1", roots_below_minus_one()),
            ('IPmt and PPmt in the first, middle and last periods', payment_cases()),
            ('Fv, Pv and Pmt over long terms', long_term_cases()),
            ('Npv of alternating cash flows', alternating_cases()),
            ('Tiny rates', tiny_rate_cases())]


# ---- the grid of financial_ordinary_rates_test.cpp, in its order ----

def ordinary_rate_cases():
    rates = ['-0.05', '0.01', '0.015', '0.03', '0.1', '0.5']
    periods = [('1', '1'), ('12', '4'), ('360', '120')]
    amounts = [('-100', '1000'), ('2500.75', '-30000')]
    cases = []
    for name in ('Pv', 'Fv', 'Pmt', 'Nper', 'IPmt', 'PPmt'):
        for r in rates:
            for count, per in periods:
                for first, second in amounts:
                    for t in ('0', '1'):
                        if name == 'Nper':
                            cases.append((name, [r, first, second, count, t]))
                        elif name in ('IPmt', 'PPmt'):
                            cases.append((name, [r, per, count, first, second, t]))
                        else:
                            cases.append((name, [r, count, first, second, t]))
    for r in rates:
        for values in ('-1000,300,420,680', '100,-50.5,1000,0.25,7,2500.75'):
            cases.append(('Npv', [r] + values.split(',')))
    return cases


HEADER = ('// Generated by make_financial_reference.py from mpmath, 50 digits or more; '
          'do not edit.\n')


def write(name, groups):
    with open(os.path.join(HERE, name), 'w') as out:
        out.write(HEADER)
        for title, cases in groups:
            if title:
                out.write('// %s\n' % title)
            for function, texts in cases:
                out.write(row(function, texts) + '\n')


if __name__ == '__main__':
    write('financial_reference.inc', test_cases())
    write('ordinary_rates_reference.inc', [(None, ordinary_rate_cases())])
