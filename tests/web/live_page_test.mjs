// Results that follow typing (publish --live) and results out of date. Live, every key that leaves
// a valid input shows what run shows for that text, keys that come within one frame make one
// recalculation, and an invalid text shows run's message beside its field while the focus and
// the caret stay where the user types. In both modes a failed commit greys the results and says
// so to screen readers until the next good one; without --live typing alone changes nothing.
// usage: node live_page_test.mjs KAVELCALC_CLI SOURCE_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openCalculator, shownFields, watchedPage } from './browser.mjs';

const [cli, source] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'kavel-live-'));
const loan = join(work, 'loan.ca');
const pages = {};
let chromium;

function runCli(...args) {
  return spawnSync(cli, ['--locale', 'en_US', ...args], { encoding: 'utf8' });
}

// The fields as run shows them with the texts typed in, and the message of a text that fails, as
// the page shows it beside the field: run's words and what to do, without the field and the text.
function cliRun(settings) {
  const run = runCli('run', loan, ...Object.entries(settings).flatMap(([name, text]) => ['--set', `${name}=${text}`]));
  const report = run.stderr.match(/^run: [^:]*: (.*?)(?: at position \d+)? \(typed ".*"\)(?:\. (.*))?\n$/);
  const message = report ? (report[2] ? `${report[1]}. ${report[2]}` : report[1]) : '';
  return { lines: run.stdout.trimEnd().split('\n'), message };
}

const pageLines = (fields) => fields.map((field) => `${field.label}\t${field.shown}`);

// Whether the results show out of date, and what the first result tells a screen reader.
function outOfDate(page) {
  return page.evaluate(() => {
    const result = document.getElementById('field-3');
    const description = result.getAttribute('aria-describedby').split(' ')
      .map((id) => document.getElementById(id)).filter((element) => element && !element.hidden)
      .map((element) => element.textContent).join(' ');
    return {
      greyed: document.getElementById('form').classList.contains('out-of-date')
        && getComputedStyle(result).borderTopStyle === 'dashed',
      described: description.includes('out of date'),
    };
  });
}

// After the frame a live commit waits for, and the task after it.
function nextFrame(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
}

async function clearField(page, id) {
  await page.click(`#${id}`, { clickCount: 3 });
  await page.keyboard.press('Backspace');
}

before(async () => {
  assert.equal(runCli('import', join(source, 'tests/web/calculators/loan.json'), loan).status, 0);
  for (const [mode, options] of [['live', ['--live']], ['commit', []]]) {
    const file = join(work, `${mode}.html`);
    assert.equal(runCli('publish', loan, '--output', file, ...options).status, 0);
    pages[mode] = pathToFileURL(file).href;
  }
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  rmSync(work, { recursive: true, force: true });
});

test('live, each key that leaves a valid input shows what run shows for the text', async () => {
  const { page, watch } = await watchedPage(chromium.browser);
  await openCalculator(page, pages.live);
  await clearField(page, 'field-2');
  let typed = '';
  for (const key of '2500') {
    await page.keyboard.type(key);
    typed += key;
    await nextFrame(page);
    assert.deepEqual(pageLines(await shownFields(page)), cliRun({ amount: typed }).lines, typed);
    assert.deepEqual(await outOfDate(page), { greyed: false, described: false });
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), 'field-2');
  assert.deepEqual(watch.errors, []);
  await page.close();
});

test('live, an invalid text shows its message beside its field and the focus stays', async () => {
  const { page } = await watchedPage(chromium.browser);
  await openCalculator(page, pages.live);
  await page.click('#field-0', { clickCount: 3 });
  await page.keyboard.type('0.04');
  await nextFrame(page);
  const before = pageLines(await shownFields(page));
  assert.deepEqual(before, cliRun({ annual: '0.04' }).lines);
  await page.keyboard.type('x');
  await nextFrame(page);
  const fields = await shownFields(page);
  assert.deepEqual(fields.filter((field) => field.message).map((field) => [field.name, field.message]),
    [['annual', cliRun({ annual: '0.04x' }).message]]);
  // Nothing was recalculated: the results stand as before, greyed.
  assert.deepEqual(pageLines(fields).slice(3), before.slice(3));
  assert.deepEqual(await outOfDate(page), { greyed: true, described: true });
  const focus = await page.evaluate(() => ({ id: document.activeElement.id, caret: document.activeElement.selectionStart }));
  assert.deepEqual(focus, { id: 'field-0', caret: 5 });
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await nextFrame(page);
  assert.deepEqual(pageLines(await shownFields(page)), cliRun({ annual: '0.0' }).lines);
  assert.deepEqual(await outOfDate(page), { greyed: false, described: false });
  await page.close();
});

test('live, the keys of one frame make one recalculation, of the last text', async () => {
  const { page } = await watchedPage(chromium.browser);
  await openCalculator(page, pages.live);
  const changes = await page.evaluate(() => new Promise((resolve) => {
    const input = document.getElementById('field-2');
    const result = document.getElementById('field-3');
    let seen = 0;
    new MutationObserver((records) => { seen += records.length; })
      .observe(result, { characterData: true, childList: true, subtree: true });
    input.focus();
    for (const text of ['1', '12', '123', '1234', '12345']) {
      input.value = text;
      input.dispatchEvent(new Event('input'));
    }
    requestAnimationFrame(() => setTimeout(() => resolve({ seen, shown: result.textContent })));
  }));
  const payment = cliRun({ amount: '12345' }).lines.find((line) => line.startsWith('Payment:'));
  assert.deepEqual(changes, { seen: 1, shown: payment.split('\t')[1] });
  await page.close();
});

test('without --live typing changes nothing until Enter, and a failed commit greys the results until a good one', async () => {
  const { page } = await watchedPage(chromium.browser);
  await openCalculator(page, pages.commit);
  const loaded = pageLines(await shownFields(page));
  await clearField(page, 'field-2');
  await page.keyboard.type('300000');
  await nextFrame(page);
  assert.deepEqual(pageLines(await shownFields(page)).slice(3), loaded.slice(3));
  await page.keyboard.press('Enter');
  assert.deepEqual(pageLines(await shownFields(page)), cliRun({ amount: '300000' }).lines);

  await page.click('#field-0', { clickCount: 3 });
  await page.keyboard.type('=1+');
  await page.keyboard.press('Enter');
  assert.deepEqual(await outOfDate(page), { greyed: true, described: true });
  assert.equal((await shownFields(page))[0].message, cliRun({ annual: '=1+' }).message);
  // Another failure keeps them greyed; a combobox's choice is a good commit.
  await page.keyboard.press('Enter');
  assert.deepEqual(await outOfDate(page), { greyed: true, described: true });
  await page.click('#field-0', { clickCount: 3 });
  await page.keyboard.type('0.04');
  await page.select('#field-1', '15');
  assert.deepEqual(await outOfDate(page), { greyed: false, described: false });
  assert.deepEqual(pageLines(await shownFields(page)),
    cliRun({ annual: '0.04', months: '15', amount: '300000' }).lines);
  await page.close();
});
