// The page's look: every text against what it stands on, at least 4.5:1 in the light and the
// dark scheme, in every state a user meets (the examples line, hints, a result explained, a broken
// rule's message, results out of date, the batch's report, the link box); the title and heading are the calculator's; the author's CSS
// of publish --style sets the theme's properties under the page's policy, and a CSS file that
// would break out of its element is refused; on paper the form shows its values without buttons.
// usage: node theme_page_test.mjs KAVELCALC_CLI SOURCE_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openCalculator, watchedPage } from './browser.mjs';

const [cli, source] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'kavel-theme-'));
const rules = join(work, 'Mortgage check.ca');
let chromium;

function runCli(...args) {
  return spawnSync(cli, ['--locale', 'en_US', ...args], { encoding: 'utf8' });
}

function publish(name, ...options) {
  const page = join(work, `${name}.html`);
  const published = runCli('publish', rules, '--output', page, ...options);
  assert.equal(published.status, 0, published.stderr);
  return pathToFileURL(page).href;
}

before(() => {
  // With examples, one failing, for the line that reports them.
  const json = join(work, 'rules.json');
  writeFileSync(json, JSON.stringify({
    ...JSON.parse(readFileSync(join(source, 'tests/web/calculators/rules.json'), 'utf8')),
    examples: [{ name: 'as published', inputs: {}, expect: { premium: '1' } },
      { name: 'insured', inputs: { insured: 'Yes' }, expect: { premium: '2' } }],
  }));
  assert.equal(runCli('import', json, rules).status, 0);
  return launchBrowser().then((browser) => { chromium = browser; });
});

after(async () => {
  await chromium?.close();
  rmSync(work, { recursive: true, force: true });
});

// The contrast of each text on the page that a user can see: its colour against the colours
// beneath it, composed up to the page's background, by the WCAG 2 formula.
function contrasts(page) {
  return page.evaluate(() => {
    const rgba = (color) => {
      const [r, g, b, a = 1] = color.match(/[\d.]+/g).map(Number);
      return { r, g, b, a };
    };
    const over = (top, bottom) => ({
      r: top.r * top.a + bottom.r * (1 - top.a),
      g: top.g * top.a + bottom.g * (1 - top.a),
      b: top.b * top.a + bottom.b * (1 - top.a),
      a: 1,
    });
    const background = (element) => {
      const layers = [];
      for (let at = element; at; at = at.parentElement) layers.push(rgba(getComputedStyle(at).backgroundColor));
      return layers.reverse().reduce((below, layer) => over(layer, below), { r: 255, g: 255, b: 255, a: 1 });
    };
    const luminance = ({ r, g, b }) => {
      const linear = (c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const seen = (element) => element.getClientRects().length > 0 && !element.closest('.visually-hidden, [hidden]');
    const texts = [...document.querySelectorAll('body *')].filter((element) => seen(element)
      && ([...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.data.trim())
        || (element.matches('input:not([type=checkbox], [type=file]), select') && element.value)));
    return texts.map((element) => {
      const style = getComputedStyle(element);
      const back = background(element);
      const text = over(rgba(style.color), back);
      const [light, dark] = [luminance(text), luminance(back)].sort((a, b) => b - a);
      const what = element.id || element.className || element.tagName;
      return { what: `${what} "${(element.value || element.textContent).trim().slice(0, 30)}"`, ratio: (light + 0.05) / (dark + 0.05) };
    });
  });
}

// The page in every state whose texts differ: as loaded, a result explained, a broken rule with its
// message and the results out of date, the link box shown, a batch's report.
async function everyState(page, check) {
  assert.equal(await page.$eval('#examples', (line) => line.textContent), '1 of 2 examples match; failing: insured');
  await check('as loaded');
  await page.select('#field-4', 'Yes');
  await page.click('#explain-5');
  assert.equal(await page.$eval('#why-5', (panel) => panel.hidden ? '' : panel.textContent), 'premium = amount*0.001= 1000*0.001= 1amount = 1000 (input)');
  await check('a result explained');
  await page.click('#field-0', { clickCount: 3 });
  await page.type('#field-0', '-5');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#form', (form) => form.classList.contains('out-of-date')), true);
  await check('a broken rule, results out of date');
  await page.click('#copy-link');
  await check('the link box');
  const csv = join(work, 'report.csv');
  writeFileSync(csv, 'amount,years\n100,x\n');
  await (await page.$('#batch-file')).uploadFile(csv);
  await page.waitForSelector('#batch-report li');
  await check('a batch report');
}

test('every text stands out at least 4.5:1 in the light and the dark scheme', async () => {
  const url = publish('rules');
  const backgrounds = [];
  for (const scheme of ['light', 'dark']) {
    const { page, watch } = await watchedPage(chromium.browser);
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    await openCalculator(page, url);
    backgrounds.push(await page.$eval('body', (body) => getComputedStyle(body).backgroundColor));
    await everyState(page, async (state) => {
      const measured = await contrasts(page);
      assert.ok(measured.length > 10, `${scheme}, ${state}: ${measured.length} texts`);
      const poor = measured.filter(({ ratio }) => ratio < 4.5).map(({ what, ratio }) => `${what} ${ratio.toFixed(2)}`);
      assert.deepEqual(poor, [], `${scheme}, ${state}`);
    });
    assert.deepEqual(watch.violations, []);
    assert.deepEqual(watch.errors, []);
    await page.close();
  }
  assert.notEqual(backgrounds[0], backgrounds[1]);
});

test('the title and heading are the calculator\'s title, and the form is set in a measure', async () => {
  const { page } = await watchedPage(chromium.browser);
  await page.setViewport({ width: 1600, height: 900 });
  await openCalculator(page, publish('measure'));
  assert.equal(await page.title(), 'Mortgage check');
  assert.equal(await page.$eval('h1', (heading) => heading.textContent), 'Mortgage check');
  const layout = await page.evaluate(() => {
    const box = (element) => element.getBoundingClientRect();
    const labels = [...document.querySelectorAll('.field:not([hidden]) label')].map((label) => box(label).right);
    const controls = [...document.querySelectorAll('.field:not([hidden]) :is(input, select, output)')].map((control) => box(control).left);
    return { width: box(document.querySelector('main')).width, labels, controls };
  });
  assert.ok(layout.width < 800, `${layout.width}px wide`);
  // One line: the labels end and the controls start on one column each.
  assert.equal(new Set(layout.labels).size, 1, String(layout.labels));
  assert.equal(new Set(layout.controls).size, 1, String(layout.controls));
  await page.close();
});

test('publish --style sets the theme\'s properties under the page\'s policy', async () => {
  const style = join(work, 'site.css');
  writeFileSync(style, '\uFEFF:root {\r\n  --kc-accent: rgb(122, 31, 92);\r\n  --kc-radius: 0;\r\n}\r\n@media (prefers-color-scheme: dark) { :root { --kc-accent: rgb(250, 200, 230); } }\r\n');
  const url = publish('styled', '--style', style);
  for (const [scheme, accent] of [['light', 'rgb(122, 31, 92)'], ['dark', 'rgb(250, 200, 230)']]) {
    const { page, watch } = await watchedPage(chromium.browser);
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    await openCalculator(page, url);
    const shown = await page.$eval('#calculate', (button) => ({
      background: getComputedStyle(button).backgroundColor, radius: getComputedStyle(button).borderTopLeftRadius }));
    assert.deepEqual(shown, { background: accent, radius: '0px' });
    assert.deepEqual(watch.violations, []);
    await page.close();
  }

  const cases = [
    ['breaks out', 'h1 { color: red } </style><script>alert(1)</script>', 'holds </style (write it as \\3C /style)'],
    ['not UTF-8', 'h1::after { content: "\xE9" }', 'is not UTF-8 text'],
  ];
  for (const [what, css, problem] of cases) {
    const file = join(work, `${what}.css`);
    writeFileSync(file, Buffer.from(css, what === 'not UTF-8' ? 'latin1' : 'utf8'));
    const page = join(work, `${what}.html`);
    const refused = runCli('publish', rules, '--output', page, '--style', file);
    assert.equal(refused.status, 1, what);
    assert.equal(refused.stderr, `publish: the style ${file} ${problem}\n`);
    assert.equal(existsSync(page), false, what);
  }
});

test('on paper the form shows its values, without its buttons, Why? and the batch', async () => {
  const { page } = await watchedPage(chromium.browser);
  await openCalculator(page, publish('print'));
  await page.emulateMediaType('print');
  const printed = await page.evaluate(() => ({
    hidden: ['.actions', '#batch', '.why'].map((selector) => getComputedStyle(document.querySelector(selector)).display),
    amount: document.getElementById('field-0').value,
    border: getComputedStyle(document.getElementById('field-0')).borderTopStyle,
    color: getComputedStyle(document.getElementById('field-0')).color,
  }));
  assert.deepEqual(printed, { hidden: ['none', 'none', 'none'], amount: '1000', border: 'none', color: 'rgb(0, 0, 0)' });
  await page.close();
});
