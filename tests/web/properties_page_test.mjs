// Field properties on the published page: rules that fail and pass with run's words beside the
// field, fields shown only while their condition holds (reflowed and skipped by Tab), help lines
// under the controls, and results too long for their line.
// usage: node properties_page_test.mjs KAVELCALC_CLI SOURCE_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openCalculator, shownFields, watchedPage } from './browser.mjs';

const [cli, source] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'kavel-properties-page-'));
const rulesJson = join(source, 'tests/web/calculators/rules.json');
const rules = join(work, 'rules.ca');
const pageFile = join(work, 'rules.html');
const pageUrl = pathToFileURL(pageFile).href;
let chromium;

function runCliIn(locale, ...args) {
  const result = spawnSync(cli, ['--locale', locale, ...args], { encoding: 'utf8' });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}
const runCli = (...args) => runCliIn('en_US', ...args);

// The calculator of the JSON file (its formulas in en_US) published in the locale: its page's
// address and the .ca.
function publish(json, name, locale = 'en_US') {
  const calculator = join(work, `${name}.ca`);
  const page = join(work, `${name}.html`);
  const imported = runCli('import', json, calculator);
  assert.equal(imported.status, 0, imported.stderr);
  const published = runCliIn(locale, 'publish', calculator, '--output', page);
  assert.equal(published.status, 0, published.stderr);
  return { url: pathToFileURL(page).href, calculator };
}

async function typeInto(page, id, text) {
  await page.click(`#${id}`, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  if (text) await page.type(`#${id}`, text);
}

const fieldIndex = (name) => JSON.parse(readFileSync(rulesJson, 'utf8')).fields
  .findIndex((field) => field.name === name);
const shownRows = (page) => page.$$eval('.field', (rows) => rows.filter((row) => !row.hidden)
  .map((row) => row.querySelector('label').textContent));

before(async () => {
  assert.equal(runCli('import', rulesJson, rules).status, 0);
  assert.equal(runCli('publish', rules, '--output', pageFile).status, 0);
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  rmSync(work, { recursive: true, force: true });
});

test('a broken rule shows run\'s words beside its field, which gets the focus; a good input clears them', async () => {
  const cases = [
    { name: 'amount', text: '-1' },
    { name: 'amount', text: '' },
    { name: 'years', text: '2.5' },
    { name: 'income', text: '100' },
  ];
  for (const { name, text } of cases) {
    const { page, watch } = await watchedPage(chromium.browser);
    await openCalculator(page, pageUrl);
    const id = `field-${fieldIndex(name)}`;
    await typeInto(page, id, text);
    await page.keyboard.press('Enter');
    const run = runCli('run', rules, '--set', `${name}=${text}`);
    assert.equal(run.status, 1);
    const words = run.stderr.replace(/^kavelcalc-cli: /, '').trimEnd();
    const failing = (await shownFields(page)).filter((field) => field.message);
    assert.deepEqual(failing.map((field) => [field.name, field.message]), [[name, words]], text);
    assert.equal(await page.evaluate(() => document.activeElement.id), id);
    await typeInto(page, id, name === 'income' ? '1000' : '3');
    await page.keyboard.press('Enter');
    assert.deepEqual((await shownFields(page)).filter((field) => field.message), []);
    assert.deepEqual(watch.errors, []);
    await page.close();
  }
});

test('a field whose condition is false is not shown, and Tab passes it by', async () => {
  const { page } = await watchedPage(chromium.browser);
  await openCalculator(page, pageUrl);
  const titles = JSON.parse(readFileSync(rulesJson, 'utf8')).fields.map((field) => field.title);
  const withoutPremium = titles.filter((title) => title !== 'Premium:');
  assert.deepEqual(await shownRows(page), withoutPremium);
  const tabbed = async (count) => {
    await page.focus('#field-0');
    const order = [await page.evaluate(() => document.activeElement.id)];
    for (let i = 1; i < count; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    return order;
  };
  const premium = `field-${fieldIndex('premium')}`;
  assert.ok(!(await tabbed(titles.length)).includes(premium));

  await page.select(`#field-${fieldIndex('insured')}`, 'Yes');
  assert.deepEqual(await shownRows(page), titles);
  assert.ok((await tabbed(titles.length)).includes(premium));
  const run = runCli('run', rules, '--set', 'insured=Yes').stdout;
  const shown = (await shownFields(page)).find((field) => field.name === 'premium').shown;
  assert.ok(run.includes(`Premium:\t${shown}\n`), run);
  await page.close();
});

test('help stands under its control and describes it', async () => {
  const { page } = await watchedPage(chromium.browser);
  await openCalculator(page, pageUrl);
  const amount = await page.$eval('#field-0', (control) => {
    const hints = control.getAttribute('aria-describedby').split(' ')
      .map((id) => document.getElementById(id)).filter((element) => element.classList.contains('hint'));
    const hint = hints[0];
    return { hint: hint?.textContent, below: hint && hint.getBoundingClientRect().top >= control.getBoundingClientRect().bottom };
  });
  assert.deepEqual(amount, { hint: 'What you borrow', below: true });
  assert.equal(await page.$$eval('.hint', (hints) => hints.length), 1);
  await page.close();
});

test('a result too long for its line shows its beginning, and the pointer shows it whole', async () => {
  const json = join(work, 'long.json');
  writeFileSync(json, JSON.stringify({
    fieldsStyle: 'TwoLines',
    fields: [{ kind: 'ComputedField', title: 'Long:', name: 'long', formula: '="Beginning "&Rept("x",300)&" end"' }],
  }));
  const { page } = await watchedPage(chromium.browser);
  await page.setViewport({ width: 320, height: 480 });
  await openCalculator(page, publish(json, 'long').url);
  const output = await page.$eval('#field-0', (control) => ({
    text: control.textContent,
    cut: control.scrollWidth > control.clientWidth,
    overflow: getComputedStyle(control).textOverflow,
    left: control.scrollLeft,
  }));
  assert.ok(output.text.startsWith('Beginning ') && output.text.endsWith(' end'));
  assert.deepEqual([output.cut, output.overflow, output.left], [true, 'ellipsis', 0]);
  await page.hover('#field-0');
  assert.equal(await page.$eval('#field-0', (control) => control.title), output.text);
  await page.close();
});

test('inputs show their values formatted except while edited, and read what the format shows', async () => {
  const cases = [
    { locale: 'en_US', format: '$#,##0.00', input: '200000', typed: '$250,000', shown: '$250,000.00' },
    { locale: 'de_DE', format: '#,##0.00 €', input: '200000', typed: '250.000', shown: '250.000,00 €' },
  ];
  for (const c of cases) {
    const json = join(work, `formats-${c.locale}.json`);
    writeFileSync(json, JSON.stringify({
      fields: [
        { kind: 'InputField', title: 'Amount:', name: 'amount', inputKind: 'Number', input: c.input, format: c.format },
        { kind: 'ComputedField', title: 'Payment:', name: 'payment', formula: '=Pmt(0.004,360,amount)', format: '#,##0.00' },
      ],
    }));
    const { url, calculator } = publish(json, `formats-${c.locale}`, c.locale);
    const { page, watch } = await watchedPage(chromium.browser);
    await openCalculator(page, url);
    const run = (settings) => runCliIn(c.locale, 'run', calculator, ...settings).stdout.trimEnd().split('\n');
    const lines = async () => (await shownFields(page)).map((field) => `${field.label}\t${field.shown}`);
    await page.focus('#calculate');
    assert.deepEqual(await lines(), run([]));
    await page.focus('#field-0');
    assert.equal(await page.$eval('#field-0', (control) => control.value), c.input);
    await typeInto(page, 'field-0', c.typed);
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#field-0', (control) => control.value), c.typed);
    await page.focus('#calculate');
    assert.equal(await page.$eval('#field-0', (control) => control.value), c.shown);
    assert.deepEqual(await lines(), run(['--set', `amount=${c.typed}`]));
    assert.deepEqual(watch.errors, []);
    await page.close();
  }
});

// For review, beside the desktop's screenshots when the build names their folder.
test('the formatted loan on the page, as the window shows it', async () => {
  const json = join(source, 'tests/web/calculators/formatted_loan.json');
  const { url, calculator } = publish(json, 'Loan');
  const { page } = await watchedPage(chromium.browser);
  await page.setViewport({ width: 480, height: 560 });
  await openCalculator(page, url);
  await page.focus('#calculate');
  const expected = runCli('run', calculator).stdout.trimEnd().split('\n');
  assert.deepEqual((await shownFields(page)).map((field) => `${field.label}\t${field.shown}`), expected);
  const folder = process.env.KAVEL_SCREENSHOT_DIR;
  if (folder) {
    mkdirSync(folder, { recursive: true });
    await page.screenshot({ path: join(folder, 'formatted_loan_page.png') });
  }
  await page.close();
});
