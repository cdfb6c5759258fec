#!/usr/bin/env python3
"""Checks the expected results of range_cases.txt against gnumeric, or writes them.

The case file holds tables, values and calls (see its opening comment). This script writes the
tables into one gnumeric sheet (each table's column names in a header row above its rows), the
values into cells, and each call, translated, beside them; `ssconvert --recalc` computes them and
the results are compared with the expectations after "=>". A call whose comment says "differs"
keeps its own expectation and must differ from gnumeric. Not run by the tests, which read the
expectations from the file: gnumeric is needed.

Translation: a table's name is its rows (the first and third arguments of the database
functions, which take the header too, get it as well); a value's name is its cell; !!NA and the
other error literals are gnumeric's; col(t, k) and row(t, r) in an explicit gnumeric formula
(after " ~ ") are the k-th column and the r-th row of t's rows.

usage: tests/functions/range_cases_oracle.py [--write] [tests/functions/range_cases.txt]
"""
import csv
import os
import re
import subprocess
import sys
import tempfile

ERRORS = {'!!NA': '#N/A', '!!Div0': '#DIV/0!', '!!Val': '#VALUE!', '!!Num': '#NUM!',
          '!!Ref': '#REF!', '!!Name': '#NAME?', '!!Null': '#NULL!'}
ERROR_NAMES = {v: k for k, v in ERRORS.items()}
DATABASE = {'dsum', 'dcount', 'dcounta', 'daverage', 'dmin', 'dmax', 'dproduct', 'dstdev',
            'dstdevp', 'dvar', 'dvarp', 'dget'}
TOKEN = re.compile(r'\s*(?:("(?:[^"]|"")*")|(!![A-Za-z0-9]+)|([A-Za-z_][A-Za-z0-9_]*)|(.))')


def column_letters(index):
    letters = ''
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        letters = chr(65 + rest) + letters
    return letters


def cell_name(row, column):
    return f'${column_letters(column)}${row + 1}'


def split_cells(line):
    """A row's cells: split at the commas outside quotes and parentheses."""
    cells, cell, depth, quoted = [], '', 0, False
    for char in line:
        if char == '"':
            quoted = not quoted
        elif not quoted and char in '()':
            depth += 1 if char == '(' else -1
        elif not quoted and depth == 0 and char == ',':
            cells.append(cell.strip())
            cell = ''
            continue
        cell += char
    return cells + [cell.strip()]


class Case:
    def __init__(self, number, formula, oracle, expected, comment):
        self.number, self.formula, self.oracle = number, formula, oracle
        self.expected, self.comment = expected, comment


def parse(path):
    tables, values, cases, lines = {}, {}, [], []
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    at = 0
    while at < len(lines):
        line = lines[at]
        if line.startswith('table '):
            name, columns = line[6:].split(':', 1)
            rows = []
            at += 1
            while lines[at] != 'end':
                rows.append(split_cells(lines[at]) if lines[at] else [''])
                at += 1
            tables[name.strip().lower()] = ([c.strip() for c in columns.split(',')], rows)
        elif line.startswith('value '):
            name, _, cell = line[6:].partition(' ')
            values[name.lower()] = cell.strip()
        elif line.startswith('='):
            body, _, comment = line.partition(' # ')
            body, _, expected = body.partition(' => ')
            formula, _, oracle = body.partition(' ~ ')
            cases.append(Case(at, formula.strip(), oracle.strip(), expected.strip(), comment))
        at += 1
    return tables, values, cases, lines


def sheet_cell(cell):
    """A case file cell as gnumeric's CSV reader takes it."""
    cell = cell.strip()
    if cell in ERRORS:
        return '=' + {'!!NA': 'NA()', '!!Div0': '1/0', '!!Val': '"a"+1', '!!Num': 'SQRT(-1)',
                      '!!Ref': 'INDEX(A1,2,2)'}.get(cell, '#NULL!')
    if cell.lower().startswith('date('):
        return '=' + cell
    if cell.startswith('"'):
        text = cell[1:-1].replace('""', '"')
        return '=' + '"' + text.replace('"', '""') + '"'
    return cell


class Layout:
    """Where each table and value sits in the sheet."""

    def __init__(self, tables, values):
        self.places, self.grid = {}, {}
        column = 0
        for name, (columns, rows) in tables.items():
            self.places[name] = (column, len(columns), len(rows))
            for c, title in enumerate(columns):
                self.grid[(0, column + c)] = title
                for r, row in enumerate(rows):
                    cell = row[c] if c < len(row) else ''
                    self.grid[(r + 1, column + c)] = sheet_cell(cell)
            column += len(columns) + 1
        self.value_cells = {}
        for row, (name, cell) in enumerate(values.items()):
            self.value_cells[name] = cell_name(row, column)
            self.grid[(row, column)] = sheet_cell(cell) if cell else ''
        self.call_column = column + 1

    def table(self, name, header=False, column=None, row=None):
        first, width, height = self.places[name]
        top, bottom = (0 if header else 1), height
        left, right = first, first + width - 1
        if column is not None:
            left = right = first + column - 1
        if row is not None:
            top = bottom = row
        return f'{cell_name(top, left)}:{cell_name(bottom, right)}'


def translate(formula, layout):
    """Our call in gnumeric's words."""
    out, calls = [], []  # calls: [function name, argument index, depth of parentheses]
    pending_name = None
    for match in TOKEN.finditer(formula):
        text, error, name, char = match.groups()
        if text:
            out.append(text)
        elif error:
            out.append(ERRORS[error])
        elif name:
            lower = name.lower()
            rest = formula[match.end():].lstrip()
            if rest.startswith('('):
                pending_name = lower
                out.append(name.upper())
            elif lower in layout.places:
                header = bool(calls) and calls[-1][0] in DATABASE and calls[-1][1] in (0, 2)
                out.append(layout.table(lower, header=header))
            elif lower in layout.value_cells:
                out.append(layout.value_cells[lower])
            else:
                out.append(name)
        elif char:
            if char == '(':
                calls.append([pending_name or '', 0])
                pending_name = None
            elif char == ')':
                calls.pop()
            elif char == ',' and calls:
                calls[-1][1] += 1
            out.append(char)
    return ''.join(out).lstrip('=')


def translate_oracle(oracle, layout):
    parts = []

    def part(match):
        kind, name, index = match.group(1), match.group(2).lower(), int(match.group(3))
        parts.append(layout.table(name, **{'column' if kind == 'col' else 'row': index}))
        return f'__part{len(parts) - 1}__'
    marked = re.sub(r'\b(col|row)\(\s*([A-Za-z_]\w*)\s*,\s*(\d+)\s*\)', part, oracle)
    translated = translate(marked, layout)
    return re.sub(r'__part(\d+)__', lambda m: parts[int(m.group(1))], translated)


def gnumeric_results(layout, formulas):
    grid = dict(layout.grid)
    for row, formula in enumerate(formulas):
        grid[(row, layout.call_column)] = '=' + formula
        grid[(row, layout.call_column + 1)] = f'=TYPE({cell_name(row, layout.call_column)})'
    rows = max(r for r, _ in grid) + 1
    columns = max(c for _, c in grid) + 1
    with tempfile.TemporaryDirectory() as work:
        source, result = os.path.join(work, 'cases.csv'), os.path.join(work, 'out.csv')
        with open(source, 'w', encoding='utf-8', newline='') as f:
            writer = csv.writer(f, quoting=csv.QUOTE_ALL, lineterminator='\n')
            for r in range(rows):
                writer.writerow([grid.get((r, c), '') for c in range(columns)])
        env = dict(os.environ, LC_ALL='C.UTF-8', LANGUAGE='')
        subprocess.run(['ssconvert', '--recalc', '--export-type=Gnumeric_stf:stf_assistant',
                        '-O', 'format=raw separator=, quoting-mode=auto eol=unix', source, result],
                       env=env, check=True, capture_output=True)
        with open(result, encoding='utf-8', newline='') as f:
            out = list(csv.reader(f))
    answers = []
    for row in range(len(formulas)):
        cells = out[row] if row < len(out) else []
        value = cells[layout.call_column] if layout.call_column < len(cells) else ''
        kind = cells[layout.call_column + 1] if layout.call_column + 1 < len(cells) else ''
        answers.append(expectation(value, kind))
    return answers


def expectation(value, kind):
    if value in ERROR_NAMES:
        return 'E ' + ERROR_NAMES[value]
    if kind == '1':
        return 'N ' + value
    if kind == '4':
        return 'L ' + value
    return 'T "' + value.replace('"', '""') + '"'


def same(ours, theirs):
    """Numbers agree when they show alike at 14 significant digits."""
    if ours == theirs:
        return True
    if ours[:1] in 'ND' and theirs[:1] == 'N':
        try:
            a, b = float(ours[2:]), float(theirs[2:])
        except ValueError:
            return False
        return f'{a:.13e}' == f'{b:.13e}' or abs(a - b) <= 1e-300
    return False


def main():
    args = [a for a in sys.argv[1:] if a != '--write']
    write = '--write' in sys.argv[1:]
    path = args[0] if args else os.path.join(os.path.dirname(__file__), 'range_cases.txt')
    tables, values, cases, lines = parse(path)
    layout = Layout(tables, values)
    formulas = [translate_oracle(c.oracle, layout) if c.oracle else translate(c.formula, layout)
                for c in cases]
    answers = gnumeric_results(layout, formulas)
    unexpected = 0
    for case, answer in zip(cases, answers):
        differs = 'differs' in case.comment
        agree = bool(case.expected) and same(case.expected, answer)
        if write and not differs:
            kind = 'D' if case.expected.startswith('D') and answer.startswith('N') else answer[0]
            expected = kind + answer[1:]
            line = case.formula + (' ~ ' + case.oracle if case.oracle else '') + ' => ' + expected
            lines[case.number] = line + (' # ' + case.comment if case.comment else '')
            continue
        if agree == differs:
            unexpected += 1
            print(f'{"same" if agree else "differs"}: {case.formula}: expected {case.expected}, '
                  f'gnumeric {answer} ({formulas[cases.index(case)]})')
    if write:
        with open(path, 'w', encoding='utf-8') as f:
            f.write('\n'.join(lines))
    print(f'{len(cases)} calls, {unexpected} unexpected')
    return 1 if unexpected else 0


sys.exit(main())
