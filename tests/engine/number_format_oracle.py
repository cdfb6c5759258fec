#!/usr/bin/env python3
"""Checks the expected texts of number_format_test.cpp against gnumeric.

Reads the rows between "// begin shown numbers" and "// end shown numbers" (and the same for
texts), builds one gnumeric sheet with each row's format and value, converts it to text with
ssconvert in en_US and de_DE, and compares. A row whose comment says "differs" is expected to
differ; any other difference is printed and makes the exit status 1. Not run by the tests:
gnumeric and localedef (for de_DE, compiled into a private folder) are needed.

usage: tests/engine/number_format_oracle.py [tests/engine/number_format_test.cpp]
"""
import html
import os
import re
import subprocess
import sys
import tempfile

STRING = r'u"((?:[^"\\]|\\.)*)"'
NUMBER_ROW = re.compile(r'\{' + STRING + r',\s*([-+0-9.e]+),\s*' + STRING + r',\s*' + STRING + r'\}')
TEXT_ROW = re.compile(r'\{' + STRING + r',\s*' + STRING + r',\s*' + STRING + r'\}')


def unescape(text):
    return re.sub(r'\\(.)', lambda m: {'n': '\n', 't': '\t'}.get(m.group(1), m.group(1)), text)


def rows(source, what, pattern):
    block = source.split('// begin shown ' + what)[1].split('// end shown ' + what)[0]
    found = []
    previous = ''
    for line in block.splitlines():
        match = pattern.search(line)
        if match:
            differs = 'differs' in line or 'differs' in previous
            found.append(([unescape(group) for group in match.groups()], differs))
        previous = line
    return found


def sheet(cases):
    styles, cells = [], []
    for row, (code, value, is_text) in enumerate(cases):
        styles.append(f'<gnm:StyleRegion startCol="0" startRow="{row}" endCol="0" endRow="{row}">'
                      f'<gnm:Style Format="{html.escape(code, quote=True)}"/></gnm:StyleRegion>')
        kind = 60 if is_text else 40
        cells.append(f'<gnm:Cell Row="{row}" Col="0" ValueType="{kind}">{html.escape(value)}'
                     '</gnm:Cell>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">'
            '<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex>'
            '<gnm:Sheets><gnm:Sheet><gnm:Name>S</gnm:Name><gnm:MaxCol>0</gnm:MaxCol>'
            f'<gnm:MaxRow>{len(cases) - 1}</gnm:MaxRow><gnm:Styles>{"".join(styles)}</gnm:Styles>'
            f'<gnm:Cells>{"".join(cells)}</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n')


def shown(path, work, locale, locales):
    out = os.path.join(work, locale + '.txt')
    env = dict(os.environ, LC_ALL=locale + '.UTF-8', LANGUAGE='', LOCPATH=locales)
    subprocess.run(['ssconvert', '--export-type=Gnumeric_stf:stf_assistant',
                    '-O', 'format=preserve quoting-mode=never eol=unix separator=;', path, out],
                   env=env, check=True, capture_output=True)
    with open(out, encoding='utf-8') as f:
        # gnumeric writes its minus as U+2212; the calculator writes a hyphen-minus
        return f.read().replace('\u2212', '-').split('\n')


def main():
    test = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                               'number_format_test.cpp')
    with open(test, encoding='utf-8') as f:
        source = f.read()
    cases = []  # code, value, is text, en_US, de_DE, differs
    for (code, value, en, de), differs in rows(source, 'numbers', NUMBER_ROW):
        cases.append((code, value, False, en, de, differs))
    for (code, value, text), differs in rows(source, 'texts', TEXT_ROW):
        cases.append((code, value, True, text, text, differs))
    with tempfile.TemporaryDirectory() as work:
        locales = os.path.join(work, 'locales')
        os.mkdir(locales)
        for locale in ('en_US', 'de_DE'):
            subprocess.run(['localedef', '-i', locale, '-f', 'UTF-8',
                            os.path.join(locales, locale + '.UTF-8')], check=True,
                           capture_output=True)
        path = os.path.join(work, 'formats.gnumeric')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(sheet([(code, value, is_text) for code, value, is_text, *_ in cases]))
        english = shown(path, work, 'en_US', locales)
        german = shown(path, work, 'de_DE', locales)
    unexpected = 0
    for row, (code, value, _, en, de, differs) in enumerate(cases):
        same = english[row] == en and german[row] == de
        if same == differs:
            unexpected += 1
            print(f'{"same" if same else "differs"}: {code!r} {value}: expected {en!r} {de!r}, '
                  f'gnumeric {english[row]!r} {german[row]!r}')
    print(f'{len(cases)} rows, {unexpected} unexpected')
    return 1 if unexpected else 0


sys.exit(main())
