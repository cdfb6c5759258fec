// The published page in a real browser: the loan calculator published in de_DE, typed into,
// committed by Enter, by a combobox choice and by the Calculate button, filled from the address,
// and compared field by field with what `kavelcalc-cli run` shows for the same inputs.
// usage: node page_test.mjs KAVELCALC_CLI SOURCE_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openCalculator, shownFields, watchedPage } from './browser.mjs';

const [cli, source] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'kavel-page-'));
const locale = 'de_DE';
const loanJson = join(source, 'tests/web/calculators/loan.json');
const loan = join(work, 'loan.ca');
const pageFile = join(work, 'loan.html');
const pageUrl = pathToFileURL(pageFile).href;
let chromium;

// The calculator's formulas are written with en_US separators: it is imported in en_US.
function runCli(...args) {
  const settings = args[0] === 'import' ? 'en_US' : locale;
  const result = spawnSync(cli, ['--locale', settings, ...args], { encoding: 'utf8' });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// The fields as `run` prints them, with the settings typed in and committed.
function cliFields(settings = {}) {
  const sets = Object.entries(settings).flatMap(([name, text]) => ['--set', `${name}=${text}`]);
  const run = runCli('run', loan, ...sets);
  return { lines: run.stdout.trimEnd().split('\n'), stderr: run.stderr };
}

const pageLines = (fields) => fields.map((field) => `${field.label || `(${field.name})`}\t${field.shown}`);

async function typeInto(page, id, text) {
  await page.click(`#${id}`, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type(`#${id}`, text);
}

before(async () => {
  assert.equal(runCli('import', loanJson, loan).status, 0);
  const published = runCli('publish', loan, '--output', pageFile);
  assert.equal(published.status, 0, published.stderr);
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  rmSync(work, { recursive: true, force: true });
});

const hashSource = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

test('the page is one file under 1.5 MB whose policy allows only its own code', () => {
  const html = readFileSync(pageFile, 'utf8');
  assert.ok(html.length < 1.5 * 1024 * 1024, `${html.length} bytes`);
  const script = hashSource(html.match(/<script>([^]*?)<\/script>/)[1]);
  const style = hashSource(html.match(/<style>([^]*?)<\/style>/)[1]);
  assert.ok(html.includes('<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; '
    + `script-src ${script} 'wasm-unsafe-eval'; style-src ${style}; base-uri 'none'; form-action 'none'">`));
  assert.doesNotMatch(html, /unsafe-inline/);
  // No address, style attribute or event handler in the markup (the script's base64 could hold
  // any of these words).
  const markup = html.replace(/<script>[^]*?<\/script>/, '');
  assert.doesNotMatch(markup, /\s(src|href|style|on[a-z]+)=/);
});

test('edits committed by Enter, a combobox choice and Calculate show what run shows', async () => {
  const { page, watch } = await watchedPage(chromium.browser);
  await openCalculator(page, pageUrl);
  assert.deepEqual(pageLines(await shownFields(page)), cliFields().lines, 'as loaded');

  const steps = [
    { act: () => typeInto(page, 'field-0', '0,0375').then(() => page.keyboard.press('Enter')),
      settings: { annual: '0,0375' } },
    { act: () => page.select('#field-1', '15'), settings: { annual: '0,0375', months: '15' } },
    { act: () => typeInto(page, 'field-2', '1e6').then(() => page.click('#calculate')),
      settings: { annual: '0,0375', months: '15', amount: '1e6' } },
    { act: () => typeInto(page, 'field-2', '=250000*2').then(() => page.keyboard.press('Enter')),
      settings: { annual: '0,0375', months: '15', amount: '=250000*2' } },
  ];
  for (const step of steps) {
    await step.act();
    assert.deepEqual(pageLines(await shownFields(page)), cliFields(step.settings).lines,
      JSON.stringify(step.settings));
  }
  // The results are announced.
  const announced = await page.$eval('#status', (status) => status.textContent);
  const payment = (await shownFields(page)).find((field) => field.name === 'pay');
  assert.ok(announced.includes(`Payment: ${payment.shown}`), announced);
  assert.deepEqual(watch.refused, []);
  assert.deepEqual(watch.requests, [pageUrl]);
  assert.deepEqual(watch.errors, []);
  assert.deepEqual(watch.violations, []);
  await page.close();
});

test('an input that does not fit shows run\'s message beside its field, which gets the focus', async () => {
  const cases = [
    { name: 'annual', id: 'field-0', text: '0,05x' },
    { name: 'amount', id: 'field-2', text: '=1+' },
    { name: 'amount', id: 'field-2', text: '=annul*2' },
    { name: 'amount', id: 'field-2', text: '1.2.2006' },
  ];
  const loaded = cliFields().lines;
  for (const { name, id, text } of cases) {
    const { page } = await watchedPage(chromium.browser);
    await openCalculator(page, pageUrl);
    await typeInto(page, id, text);
    await page.keyboard.press('Enter');
    // run writes no fields then; the page keeps what was typed in the failing one.
    const expected = cliFields({ [name]: text });
    assert.deepEqual(expected.lines, ['']);
    const report = expected.stderr.match(/^run: [^:]*: (.*?)(?: at position (\d+))? \(typed ".*"\)(?:\. (.*))?\n$/);
    assert.ok(report, expected.stderr);
    const fields = await shownFields(page);
    const failing = fields.find((field) => field.name === name);
    const index = fields.indexOf(failing);
    assert.deepEqual(pageLines(fields),
      loaded.map((line, i) => (i === index ? `${failing.label}\t${text}` : line)));
    assert.equal(failing.message, report[3] ? `${report[1]}. ${report[3]}` : report[1]);
    assert.deepEqual(fields.filter((field) => field.message).map((field) => field.name), [name]);
    const focus = await page.evaluate(() => ({
      id: document.activeElement.id,
      invalid: document.activeElement.getAttribute('aria-invalid'),
      caret: document.activeElement.selectionStart,
    }));
    assert.equal(focus.id, id);
    assert.equal(focus.invalid, 'true');
    if (report[2]) assert.equal(focus.caret, Number(report[2]));
    // A good input clears the message.
    await typeInto(page, id, '1');
    await page.keyboard.press('Enter');
    assert.deepEqual((await shownFields(page)).filter((field) => field.message), []);
    await page.close();
  }
});

test('the address picks a combobox item by its text, letter case ignored where that leaves one', async () => {
  const json = join(work, 'paid.json');
  const paid = join(work, 'paid.ca');
  const paidPage = join(work, 'paid.html');
  writeFileSync(json, JSON.stringify({
    title: 'paid',
    fields: [{ kind: 'ComboField', title: 'Paid:', name: 'freq', items: 'Monthly::12||Quarterly::4' },
      { kind: 'ComputedField', title: 'Per year:', name: 'times', formula: '=freq*1' }],
  }));
  assert.equal(runCli('import', json, paid).status, 0);
  assert.equal(runCli('publish', paid, '--output', paidPage).status, 0);
  const { page } = await watchedPage(chromium.browser);
  await openCalculator(page, `${pathToFileURL(paidPage).href}#freq=quarterly`);
  const run = runCli('run', paid, '--set', 'freq=quarterly');
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(pageLines(await shownFields(page)), run.stdout.trimEnd().split('\n'));
  assert.deepEqual(pageLines(await shownFields(page)), ['Paid:\tQuarterly', 'Per year:\t4']);
  await page.close();
});

test('every field is labelled and reached by Tab in form order, a result then its Why?, then the buttons', async () => {
  const { page } = await watchedPage(chromium.browser);
  await openCalculator(page, pageUrl);
  const fields = JSON.parse(readFileSync(loanJson, 'utf8')).fields;
  const labels = await page.$$eval('.field input, .field select, .field output',
    (controls) => controls.map((control) => [...control.labels].map((label) => label.textContent)));
  assert.deepEqual(labels, fields.map((field) => [field.title]));
  const expected = [...fields.flatMap((field, i) => (
    field.kind === 'ComputedField' ? [`field-${i}`, `explain-${i}`] : [`field-${i}`])), 'calculate', 'copy-link'];
  const order = [];
  for (let i = 0; i < expected.length; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(order, expected);
  assert.equal(await page.$eval('#explain-3', (button) => button.getAttribute('aria-label')), 'Why Payment: shows this');
  await page.close();
});

// The lines of a panel as explain prints them: two spaces deeper a level.
function panelLines(page, index) {
  return page.$eval(`#why-${index}`, (panel) => {
    const lines = [];
    const walk = (list, indent) => {
      for (const item of list.children) {
        lines.push(indent + item.firstChild.textContent);
        const nested = item.querySelector(':scope > ul');
        if (nested) walk(nested, `${indent}  `);
      }
    };
    walk(panel.querySelector(':scope > ul'), '');
    return lines;
  });
}

test('a result\'s Why? opens what explain prints, follows each commit and closes again', async () => {
  const { page, watch } = await watchedPage(chromium.browser);
  await openCalculator(page, pageUrl);
  const explained = (...sets) => runCli('explain', loan, 'paid', ...sets).stdout.trimEnd().split('\n');
  await page.click('#explain-5');
  assert.equal(await page.$eval('#explain-5', (button) => button.getAttribute('aria-expanded')), 'true');
  assert.deepEqual(await panelLines(page, 5), explained());
  await typeInto(page, 'field-2', '0');
  await page.keyboard.press('Enter');
  assert.deepEqual(await panelLines(page, 5), explained('--set', 'amount=0'));
  await page.click('#explain-5');
  assert.equal(await page.$eval('#why-5', (panel) => panel.hidden), true);
  assert.deepEqual(watch.errors, []);
  await page.close();
});

test('the address fills the inputs, and the copied link brings them back', async () => {
  const { page, watch } = await watchedPage(chromium.browser);
  const settings = { annual: '0,04', months: '10', amount: '123456' };
  const hash = Object.entries(settings).map(([name, text]) => `${name}=${encodeURIComponent(text)}`).join('&');
  await openCalculator(page, `${pageUrl}#${hash}`);
  const expected = cliFields(settings).lines;
  assert.deepEqual(pageLines(await shownFields(page)), expected);

  await typeInto(page, 'field-2', '=1000*3');
  await page.keyboard.press('Enter');
  await page.click('#copy-link');
  const link = await page.$eval('#link', (box) => box.value);
  assert.ok(link.startsWith(`${pageUrl}#`), link);
  const { page: again } = await watchedPage(chromium.browser);
  await openCalculator(again, link);
  assert.deepEqual(pageLines(await shownFields(again)),
    cliFields({ annual: '0,04', months: '10', amount: '=1000*3' }).lines);
  assert.deepEqual(watch.refused, []);
  await page.close();
  await again.close();
});

test('the page runs the examples at load and lists those that do not match', async () => {
  const json = join(work, 'examples.json');
  const calculator = join(work, 'examples.ca');
  const examplesPage = join(work, 'examples.html');
  const loanDocument = JSON.parse(readFileSync(loanJson, 'utf8'));
  writeFileSync(json, JSON.stringify({
    ...loanDocument,
    examples: [
      // Texts as the page's regional settings show them.
      { name: 'as published', inputs: {}, expect: { first: '-833,33333333333' } },
      { name: 'ten years', inputs: { months: '10' }, expect: { total: '254557,23657378' } },
      { name: 'no rate', inputs: { annual: '0' }, expect: { first: '1' } },
    ],
  }));
  assert.equal(runCli('import', json, calculator).status, 0);
  assert.equal(runCli('publish', calculator, '--output', examplesPage).status, 0);
  const tested = spawnSync(cli, ['--locale', locale, 'test', calculator], { encoding: 'utf8' });
  assert.match(tested.stdout, /2 passed, 1 failed\n$/);
  const { page, watch } = await watchedPage(chromium.browser);
  // The address's inputs come after the examples ran.
  await openCalculator(page, `${pathToFileURL(examplesPage).href}#annual=0,01`);
  assert.equal(await page.$eval('#examples', (line) => line.hidden ? '' : line.textContent),
    '2 of 3 examples match; failing: no rate');
  assert.deepEqual(watch.errors, []);
  await page.close();
});

// Loading it grows the engine's memory past its first size, which replaces the memory's buffer
// under the page's feet.
test('a calculator of 2 000 fields loads and commits', async () => {
  const fieldCount = 2000;
  const json = join(work, 'chain.json');
  const chain = join(work, 'chain.ca');
  const chainPage = join(work, 'chain.html');
  writeFileSync(json, JSON.stringify({
    title: 'chain',
    fields: [{ kind: 'InputField', title: 'Start:', name: 'f0', inputKind: 'Number', input: '1' },
      ...Array.from({ length: fieldCount - 1 }, (_, i) => (
        { kind: 'ComputedField', title: `Step ${i + 1}:`, name: `f${i + 1}`, formula: `=f${i}+1` }))],
  }));
  assert.equal(runCli('import', json, chain).status, 0);
  assert.equal(runCli('publish', chain, '--output', chainPage).status, 0);
  const { page, watch } = await watchedPage(chromium.browser);
  await openCalculator(page, pathToFileURL(chainPage).href);
  const last = () => page.$eval(`#field-${fieldCount - 1}`, (field) => field.value);
  assert.equal(await last(), '2000');
  await typeInto(page, 'field-0', '5');
  await page.keyboard.press('Enter');
  assert.equal(await last(), '2004');
  assert.deepEqual(watch.errors, []);
  assert.deepEqual(watch.violations, []);
  await page.close();
});
