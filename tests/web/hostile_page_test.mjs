// A calculator whose file name, titles, items and results are made to break out of the page:
// markup, a closing script tag, an attribute break with an event handler, a javascript: address.
// Published, it shows every one of them as text and runs none of them: no dialog, no console
// error (a refused inline script would log one), no flag set, nothing fetched.
// usage: node hostile_page_test.mjs KAVELCALC_CLI SOURCE_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openCalculator, shownFields, watchedPage } from './browser.mjs';

const [cli] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'kavel-hostile-'));
const pageFile = join(work, 'hostile.html');
const pageUrl = pathToFileURL(pageFile).href;
// Each sets window.pwned, or opens a dialog, if it ever runs.
const kHostile = [
  '<script>window.pwned=1;alert(1)</script>',
  '</script><script>window.pwned=2</script>',
  '"onfocus="window.pwned=3" autofocus x="',
  "'onfocus='window.pwned=4' autofocus x='",
  'javascript:window.pwned=5',
  '<img src=x onerror="window.pwned=6">',
  '</title></style><svg onload="window.pwned=7">',
  '{{ENGINE_DATA}}${window.pwned=8}`',
];
const fileTitle = '"><img src=x onerror=window.pwned=9>&amp;<!--';
const calculatorFile = join(work, `${fileTitle}.ca`);
let chromium;

function runCli(...args) {
  const result = spawnSync(cli, ['--locale', 'en_US', ...args], { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  return result.stdout;
}

// What `run` shows with these settings, as the page's lines.
function cliLines(settings = []) {
  const sets = settings.flatMap(([name, text]) => ['--set', `${name}=${text}`]);
  return runCli('run', calculatorFile, ...sets).trimEnd().split('\n');
}

const pageLines = (fields) => fields.map((field) => `${field.label}\t${field.shown}`);

const calculator = {
  title: kHostile[0],
  fieldsStyle: 'OneLine',
  fields: [
    ...kHostile.map((title, i) => ({ kind: 'InputField', title, name: `in${i}`, inputKind: 'AnyValue', input: kHostile[(i + 1) % kHostile.length] })),
    { kind: 'ComboField', title: kHostile[1], name: 'choice', items: kHostile.join('||'), selectedIndex: 0 },
    { kind: 'ComputedField', title: kHostile[2], name: 'shown', formula: '=in5&choice' },
  ],
};

before(async () => {
  const json = join(work, 'hostile.json');
  writeFileSync(json, JSON.stringify(calculator));
  runCli('import', json, calculatorFile);
  runCli('publish', calculatorFile, '--output', pageFile);
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  rmSync(work, { recursive: true, force: true });
});

async function assertNothingRan(page, watch) {
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  assert.deepEqual(watch.dialogs, []);
  assert.deepEqual(watch.errors, []);
  assert.deepEqual(watch.refused, []);
  const markup = await page.evaluate(() => ({
    scripts: document.scripts.length,
    handlers: [...document.querySelectorAll('*')].flatMap((element) =>
      element.getAttributeNames().filter((name) => name.startsWith('on'))),
    links: document.querySelectorAll('a, img, svg, iframe, object, embed').length,
  }));
  assert.deepEqual(markup, { scripts: 1, handlers: [], links: 0 });
}

test('hostile titles, items and values are shown as text and run nothing', async () => {
  const { page, watch } = await watchedPage(chromium.browser);
  await openCalculator(page, pageUrl);
  const fields = await shownFields(page);
  assert.deepEqual(fields.map((field) => field.label), [...kHostile, kHostile[1], kHostile[2]]);
  assert.deepEqual(pageLines(fields), cliLines());
  assert.deepEqual(await page.$$eval('option', (options) => options.map((option) => option.textContent)), kHostile);
  assert.equal(await page.title(), fileTitle);
  assert.equal(await page.$eval('h1', (heading) => heading.textContent), fileTitle);

  // Focus every control, pick every item, commit hostile text typed in.
  for (let i = 0; i < fields.length + 2; ++i) await page.keyboard.press('Tab');
  for (const item of kHostile) await page.select('#field-8', item);
  await page.click('#field-0', { clickCount: 3 });
  await page.type('#field-0', kHostile[2]);
  await page.keyboard.press('Enter');
  assert.equal((await shownFields(page))[0].shown, kHostile[2]);
  await page.click('#copy-link');
  await assertNothingRan(page, watch);
  await page.close();
});

test('hostile text in the address fills the inputs as text', async () => {
  const { page, watch } = await watchedPage(chromium.browser);
  const settings = [...kHostile.map((text, i) => [`in${i}`, text]), ['choice', kHostile[3]]];
  const hash = settings.map(([name, text]) => `${name}=${encodeURIComponent(text)}`).join('&');
  await openCalculator(page, `${pageUrl}#${hash}`);
  assert.deepEqual(pageLines(await shownFields(page)), cliLines(settings));
  await assertNothingRan(page, watch);
  await page.close();
});
