// Table fields on the published page: the grid shows the cells under their column names as run
// lists them, the lookups give what run gives, a cell typed and ended with Enter recomputes as
// run gives for the same table, a cell that does not read gets run's words and the focus, and a
// long table builds its rows a hundred at a time.
// usage: node tables_page_test.mjs KAVELCALC_CLI SOURCE_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openCalculator, shownFields, watchedPage } from './browser.mjs';

const [cli, source] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'kavel-tables-page-'));
const taxJson = join(source, 'tests/web/calculators/tax.json');
const tax = join(work, 'tax.ca');
let chromium;

function runCli(...args) {
  const result = spawnSync(cli, ['--locale', 'en_US', ...args], { encoding: 'utf8' });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

function publish(calculator, name) {
  const page = join(work, `${name}.html`);
  const published = runCli('publish', calculator, '--output', page);
  assert.equal(published.status, 0, published.stderr);
  return pathToFileURL(page).href;
}

// run's listing as label and text, the tables left out.
const runListing = (...args) => runCli('run', ...args).stdout.trimEnd().split('\n')
  .map((line) => line.split('\t')).filter(([, shown]) => !/ rows?, \d+ columns?$/.test(shown));

const gridCells = (page, index) => page.$$eval(`#field-${index} tbody tr`, (rows) =>
  rows.map((row) => [...row.querySelectorAll('input')].map((input) => input.value)));

async function typeIntoCell(page, index, row, column, text) {
  const cell = `#field-${index} tbody tr:nth-child(${row + 1}) td:nth-child(${column + 2}) input`;
  await page.click(cell, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type(cell, text);
  await page.keyboard.press('Enter');
}

before(async () => {
  assert.equal(runCli('import', taxJson, tax).status, 0);
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  rmSync(work, { recursive: true, force: true });
});

test('the grid shows the cells under their names, and the lookups give what run gives', async () => {
  const { page, watch } = await watchedPage(chromium.browser);
  await openCalculator(page, publish(tax, 'tax'));
  const names = await page.$$eval('#field-1 thead th', (cells) => cells.map((cell) => cell.textContent));
  assert.deepEqual(names, ['', 'from', 'rate', 'base']);
  assert.deepEqual(await gridCells(page, 1),
    [['0', '0.1', '0'], ['10000', '0.2', '1000'], ['40000', '0.4', '7000'], ['100000', '0.45', '31000']]);
  assert.deepEqual((await gridCells(page, 2))[0], ['ann', '30000', '1/2/06']);
  const results = (await shownFields(page)).filter((field) => field.kind !== 'table')
    .map((field) => [field.label, field.shown]);
  assert.deepEqual(results, runListing(tax));
  assert.deepEqual(watch.errors, []);
  assert.deepEqual(watch.violations, []);
  await page.close();
});

test('a cell typed and entered recomputes as run does for that table; one that does not read is refused', async () => {
  const { page, watch } = await watchedPage(chromium.browser);
  await openCalculator(page, publish(tax, 'tax'));
  await typeIntoCell(page, 1, 2, 1, '=0.5');
  assert.equal((await gridCells(page, 1))[2][1], '0.5');
  const csv = join(work, 'bands.csv');
  writeFileSync(csv, 'from,rate,base\n0,0.1,0\n10000,0.2,1000\n40000,0.5,7000\n100000,0.45,31000\n');
  const results = (await shownFields(page)).filter((field) => field.kind !== 'table')
    .map((field) => [field.label, field.shown]);
  assert.deepEqual(results, runListing(tax, '--set', `bands=@${csv}`));

  await typeIntoCell(page, 1, 0, 1, '=0.1+');
  const message = await page.$eval('#message-1', (span) => span.textContent);
  assert.equal(message, 'Unexpected end of formula');
  const focused = await page.evaluate(() => [document.activeElement.getAttribute('aria-label'),
    document.activeElement.getAttribute('aria-invalid'), document.activeElement.selectionStart]);
  assert.deepEqual(focused, ['rate, row 1', 'true', 5]);
  assert.deepEqual(watch.errors, []);
  await page.close();
});

test('a long table builds its rows a hundred at a time', async () => {
  const rows = Array.from({ length: 250 }, (_, i) => [i, `item ${i}`]);
  const json = join(work, 'long.json');
  writeFileSync(json, JSON.stringify({ fields: [
    { kind: 'TableField', title: 'Items:', name: 'items', columns: ['n', 'what'], rows },
    { kind: 'ComputedField', title: 'Found:', name: 'found', formula: '=VLookup(249,items,2,FALSE)' }] }));
  const long = join(work, 'long.ca');
  assert.equal(runCli('import', json, long).status, 0);
  const { page } = await watchedPage(chromium.browser);
  await openCalculator(page, publish(long, 'long'));
  assert.equal((await gridCells(page, 0)).length, 100);
  assert.equal(await page.$eval('#field-0 button', (button) => button.textContent), 'Show 100 more of 150 rows');
  await page.click('#field-0 button');
  await page.click('#field-0 button');
  assert.equal((await gridCells(page, 0)).length, 250);
  assert.equal(await page.$eval('#field-0 button', (button) => button.hidden), true);
  assert.equal((await shownFields(page)).find((field) => field.label === 'Found:').shown, 'item 249');
  await page.close();
});
