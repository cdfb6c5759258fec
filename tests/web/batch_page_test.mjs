// A CSV file computed on the page, held byte for byte to what `kavelcalc-cli table` writes for the
// same file, and its closing lines to what table writes on standard error: rows of every kind in
// a German locale (quoted decimal commas, formulas, failing checks, unknown items, blank lines,
// CRLF, a byte order mark) and 100 000 of them, table's --strict and --escape-formulas as the
// page's two choices, and hostile files: a header that names no field, ragged rows, NUL bytes,
// cells made to run in a spreadsheet, an unclosed quote in a file of 20 MB; a calculator with
// tables, whose rows look them up and whose table fields no column may name. Nothing is uploaded.
// usage: node batch_page_test.mjs KAVELCALC_CLI SOURCE_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { downloaded, downloadsInto, launchBrowser, openCalculator, watchedPage } from './browser.mjs';

const [cli, source] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'kavel-batch-'));
const locale = 'de_DE';
const loan = join(work, 'loan.ca');
const pageFile = join(work, 'loan.html');
const tax = join(work, 'tax.ca');
const taxPageFile = join(work, 'tax.html');
let chromium;

function runCli(...args) {
  const settings = args[0] === 'import' ? 'en_US' : locale;
  return spawnSync(cli, ['--locale', settings, ...args], { maxBuffer: 1 << 28 });
}

// What table writes for the file: its output, its closing lines and its exit status.
function table(csv, options = [], calculator = loan) {
  const run = runCli('table', calculator, '--input', csv, ...options);
  const lines = run.stderr.toString().split('\n').filter(Boolean).map((line) => line.replace(/^table: /, ''));
  return { output: run.stdout, lines, status: run.status };
}

// The same numbers every run.
function randomOf(seed) {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

function loanRows(count, seed) {
  const random = randomOf(seed);
  const pick = (choices) => choices[Math.floor(random() * choices.length)];
  const rates = ['"0,05"', '"0,0375"', '0', '"3,5%"', '=0,01*4', 'abc', '', '"-0,5"'];
  const years = ['10', '15', '30', '40', ''];
  const rows = ['\uFEFFannual,months,amount'];
  for (let i = 0; i < count; ++i) {
    const amount = pick([String(Math.floor(random() * 900000) + 1000), '=250000*2', '"1.000.000"', '-5']);
    rows.push(`${pick(rates)},${pick(years)},${amount}`);
    if (random() < 0.01) rows.push('');
  }
  return rows.join(random() < 0.5 ? '\n' : '\r\n') + '\n';
}

let fileCount = 0;
function csvFile(text) {
  const path = join(work, `cases-${++fileCount}.csv`);
  writeFileSync(path, text);
  return path;
}

async function openPage(file = pageFile) {
  const { page, watch } = await watchedPage(chromium.browser);
  await openCalculator(page, pathToFileURL(file).href);
  return { page, watch };
}

// Chooses the file on the page with the options set and waits for the rows; answers the closing
// lines, the texts the progress line showed and the download it offers (or none).
async function computeOnPage(page, csv, { strict = false, escape = false } = {}) {
  const folder = join(work, `downloads-${++fileCount}`);
  mkdirSync(folder);
  await downloadsInto(page, folder);
  await page.evaluate((strictOn, escapeOn) => {
    document.getElementById('batch-strict').checked = strictOn;
    document.getElementById('batch-escape').checked = escapeOn;
    window.kavelProgress = [];
    const line = document.getElementById('batch-progress-text');
    new MutationObserver(() => window.kavelProgress.push(line.textContent))
      .observe(line, { childList: true, characterData: true, subtree: true });
  }, strict, escape);
  const name = csv.split('/').pop();
  await (await page.$('#batch-file')).uploadFile(csv);
  await page.waitForFunction((file) => !document.getElementById('batch-choose').disabled
    && document.getElementById('batch-progress-text').textContent.includes(`computed from ${file}`),
  { timeout: 60000 }, name);
  const shown = await page.evaluate(() => ({
    lines: [...document.querySelectorAll('#batch-report li')].map((item) => item.textContent),
    summary: document.getElementById('batch-progress-text').textContent,
    progress: window.kavelProgress,
    link: document.querySelector('#batch-result a')?.getAttribute('download') ?? null,
  }));
  if (shown.link) {
    await page.click('#batch-result a');
    shown.output = await downloaded(folder, shown.link);
  }
  return shown;
}

before(async () => {
  assert.equal(runCli('import', join(source, 'tests/web/calculators/loan.json'), loan).status, 0);
  assert.equal(runCli('publish', loan, '--output', pageFile).status, 0);
  assert.equal(runCli('import', join(source, 'tests/web/calculators/tax.json'), tax).status, 0);
  assert.equal(runCli('publish', tax, '--output', taxPageFile).status, 0);
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  rmSync(work, { recursive: true, force: true });
});

test('rows of every kind give what table writes, byte for byte, and its closing lines', async () => {
  const { page, watch } = await openPage();
  for (const count of [200, 100000]) {
    const csv = csvFile(loanRows(count, count));
    const expected = table(csv);
    assert.equal(expected.status, 1);
    const shown = await computeOnPage(page, csv);
    assert.ok(shown.output.equals(expected.output), `${count} rows differ from table's`);
    assert.deepEqual(shown.lines, expected.lines);
    assert.match(shown.summary, new RegExp(`^${count.toLocaleString('en-US')} rows computed from `));
    if (count === 100000) assert.ok(shown.progress.some((text) => / rows, [\d,]+ rows\/s$/.test(text)), shown.progress.join('|'));
  }
  assert.deepEqual(watch.requests, [pathToFileURL(pageFile).href]);
  assert.deepEqual(watch.errors, []);
  assert.deepEqual(watch.violations, []);
  // The form keeps what it showed: the rows ran in an engine of their own.
  assert.equal(await page.$eval('#field-0', (input) => input.value), '0,05');
  await page.close();
});

test('the two choices are table\'s --strict and --escape-formulas', async () => {
  const { page } = await openPage();
  const csv = csvFile('annual,months,amount\n-12,10,5\n"0,05",30,=1+2\n@x,10,5\n-5,10,5\n"\t1",15,+7\n');
  for (const choice of [{ strict: true }, { escape: true }, { strict: true, escape: true }]) {
    const options = [...(choice.strict ? ['--strict'] : []), ...(choice.escape ? ['--escape-formulas'] : [])];
    const expected = table(csv, options);
    const shown = await computeOnPage(page, csv, choice);
    assert.ok(shown.output.equals(expected.output), `${options}: ${shown.output} is not ${expected.output}`);
    assert.deepEqual(shown.lines, expected.lines, options.join());
  }
  await page.close();
});

test('hostile files get table\'s answer: refused headers, ragged rows, NUL bytes, an unclosed quote in 20 MB', async () => {
  const { page, watch } = await openPage();
  const quotes = '"'.padEnd(20 << 20, 'x');
  const cases = [
    { what: 'a header naming no field', text: 'annual,rate,,,pay,annual\n"0,05",1,2,3,4,5\n' },
    { what: 'no header', text: '\n\n' },
    { what: 'ragged rows', text: 'annual,months,amount\n"0,05",10\n"0,05",10,5,6\n,,\n"0,05",30,100\n' },
    { what: 'NUL bytes', text: 'annual,months,amount\n"0,05",10,1\0\n"0\0,05",10,1\n"0,05",30,100\n' },
    { what: 'an unclosed quote in 20 MB', text: `annual,months,amount\n"0,05",10,100\n"0,04",15,${quotes}\n` },
    { what: 'a quote after the closing quote', text: 'annual,months,amount\n"0,05",10,100\n"0,05"x,10,100\n' },
  ];
  for (const { what, text } of cases) {
    const csv = csvFile(text);
    const expected = table(csv);
    assert.equal(expected.status, 1, what);
    const shown = await computeOnPage(page, csv);
    assert.deepEqual(shown.lines, expected.lines, what);
    if (expected.output.length === 0) {
      assert.equal(shown.link, null, what);
    } else {
      assert.ok(shown.output.equals(expected.output), `${what}: ${shown.output}`);
    }
  }
  assert.deepEqual(watch.refused, []);
  assert.deepEqual(watch.errors, []);
  await page.close();
});

test('a calculator with tables: the rows look them up as table does, and no column names a table', async () => {
  const { page, watch } = await openPage(taxPageFile);
  const cases = [
    { what: 'rows', text: 'income\n55000\n5000\n=1e5\n"72000,5"\nabc\n', status: 1 },
    { what: 'a table field as a column', text: 'income,bands\n55000,1\n', status: 1 },
    { what: 'a name close to a field', text: 'incme\n55000\n', status: 1 },
  ];
  for (const { what, text, status } of cases) {
    const csv = csvFile(text);
    const expected = table(csv, [], tax);
    assert.equal(expected.status, status, what);
    const shown = await computeOnPage(page, csv);
    assert.deepEqual(shown.lines, expected.lines, what);
    if (expected.output.length === 0) {
      assert.equal(shown.link, null, what);
    } else {
      assert.ok(shown.output.equals(expected.output), `${what}: ${shown.output} is not ${expected.output}`);
    }
  }
  assert.deepEqual(watch.errors, []);
  await page.close();
});
