// A calculator whose file name, titles, items and results are made to break out of the page:
// markup, a closing script tag, an attribute break with an event handler, a javascript: address,
// placeholders of the page's data.
// Published, it shows every one of them as text and runs none of them: no dialog, no console
// error (a refused inline script would log one), no flag set, nothing fetched. Script and style
// added after the page loaded are refused by its policy.
// usage: node hostile_page_test.mjs KAVELCALC_CLI SOURCE_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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
// Also names the placeholders the page's data fills: they stay the title's text.
const fileTitle = '"><img src=x onerror=window.pwned=9>&amp;<!--{{TITLE_DATA}}x{{CALCULATOR_DATA}}{{ENGINE_DATA}}';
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
  assert.deepEqual(watch.violations, []);
  assert.deepEqual(watch.refused, []);
  const markup = await page.evaluate(() => ({
    // The page's script and the engine's data block, which is never run.
    scripts: [...document.scripts].map((script) => script.type || 'script').join(),
    handlers: [...document.querySelectorAll('*')].flatMap((element) =>
      element.getAttributeNames().filter((name) => name.startsWith('on'))),
    links: document.querySelectorAll('a, img, svg, iframe, object, embed').length,
  }));
  assert.deepEqual(markup, { scripts: 'application/octet-stream,script', handlers: [], links: 0 });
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

// Script and style put into the page after it loaded, as an injection would: an element, an event
// handler attribute, a style attribute. Answers what of them took effect.
function inject(page) {
  return page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.injected = "script";';
    document.body.append(script);
    const style = document.createElement('style');
    style.textContent = 'h1 { color: rgb(1, 2, 3); }';
    document.head.append(style);
    const heading = document.querySelector('h1');
    heading.setAttribute('style', 'background-color: rgb(4, 5, 6);');
    const button = document.getElementById('calculate');
    button.setAttribute('onclick', 'window.injectedHandler = "handler"; return false;');
    button.click();
    const shown = getComputedStyle(heading);
    return {
      script: window.injected ?? null,
      handler: window.injectedHandler ?? null,
      color: shown.color === 'rgb(1, 2, 3)',
      background: shown.backgroundColor === 'rgb(4, 5, 6)',
    };
  });
}

async function violationsAfter(watch, count) {
  for (let wait = 0; watch.violations.length < count && wait < 50; ++wait) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return watch.violations.map((violation) => `${violation.directive} ${violation.blocked}`).sort();
}

// The page's own script and style run by their hashes; nothing inline added later does, and each
// refusal is a reported violation. The same page under the old 'unsafe-inline' policy runs them
// all, which shows that the injections here would be noticed.
test('the policy refuses script and style the page did not carry', async () => {
  const { page, watch } = await watchedPage(chromium.browser);
  await openCalculator(page, pageUrl);
  assert.deepEqual(watch.violations, []);
  assert.deepEqual(await inject(page),
    { script: null, handler: null, color: false, background: false });
  assert.deepEqual(await violationsAfter(watch, 4), [
    'script-src-attr inline', 'script-src-elem inline', 'style-src-attr inline',
    'style-src-elem inline']);
  assert.equal(watch.errors.length, 4, watch.errors.join('\n'));
  for (const error of watch.errors) assert.match(error, /Content Security Policy/);
  assert.equal((await shownFields(page)).length, kHostile.length + 2);
  await page.close();

  const loosePage = join(work, 'loose.html');
  const policy = /script-src 'sha256-[^']+' 'wasm-unsafe-eval'; style-src 'sha256-[^']+';/;
  const html = readFileSync(pageFile, 'utf8');
  assert.match(html, policy);
  writeFileSync(loosePage, html.replace(policy,
    "script-src 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'unsafe-inline';"));
  const { page: loose, watch: looseWatch } = await watchedPage(chromium.browser);
  await openCalculator(loose, pathToFileURL(loosePage).href);
  assert.deepEqual(await inject(loose),
    { script: 'script', handler: 'handler', color: true, background: true });
  assert.deepEqual(looseWatch.violations, []);
  await loose.close();
});
