// publish --embed: the snippet pasted into a website's page, as the README shows it. Its frame
// holds the calculator, which computes as the page does; the frame is as tall as the
// calculator and follows it when a field appears or a message shows; two frames on one page keep
// their own heights; the calculator cannot reach the host page; and no request leaves either page,
// a CSV file computed in the frame included.
// usage: node embed_page_test.mjs KAVELCALC_CLI SOURCE_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { downloaded, downloadsInto, launchBrowser, shownFields, watchedPage } from './browser.mjs';

const [cli, source] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'kavel-embed-'));
const hostFile = join(work, 'host.html');
const hostUrl = pathToFileURL(hostFile).href;
let chromium;

function runCli(...args) {
  return spawnSync(cli, ['--locale', 'en_US', ...args], { encoding: 'utf8' });
}

function snippetOf(name) {
  const calculator = join(work, `${name}.ca`);
  assert.equal(runCli('import', join(source, `tests/web/calculators/${name}.json`), calculator).status, 0);
  const published = runCli('publish', calculator, '--embed');
  assert.equal(published.status, 0, published.stderr);
  assert.equal(published.stdout, join(work, `${name}-embed.html`) + '\n');
  return readFileSync(join(work, `${name}-embed.html`), 'utf8');
}

before(async () => {
  writeFileSync(hostFile, `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>A bank's page</title></head>
<body><h1>Your mortgage</h1><p>Work out what it costs.</p>
${snippetOf('rules')}
<p>And what you keep.</p>
${snippetOf('loan')}
<p id="end">Thank you.</p>
</body></html>`);
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  rmSync(work, { recursive: true, force: true });
});

async function openHost() {
  const { page, watch } = await watchedPage(chromium.browser);
  await page.goto(hostUrl, { waitUntil: 'load' });
  const frames = [];
  for (const element of await page.$$('iframe.kavelcalc')) {
    const frame = await element.contentFrame();
    await frame.waitForSelector('html[data-ready="true"]', { timeout: 20000 });
    frames.push({ element, frame });
  }
  return { page, watch, frames };
}

// The frame's height and its calculator's, once the frame has been told (or a second has passed).
async function heights({ element, frame }) {
  let shown = {};
  for (let wait = 0; wait < 50; ++wait) {
    shown = {
      frame: Math.round(await element.evaluate((iframe) => iframe.getBoundingClientRect().height)),
      calculator: await frame.evaluate(() => Math.ceil(document.documentElement.getBoundingClientRect().height)),
    };
    if (shown.frame === shown.calculator) break;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return shown;
}

test('each frame is as tall as its calculator and follows it', async () => {
  const { page, watch, frames } = await openHost();
  const [rules, loan] = frames;
  const first = await heights(rules);
  assert.equal(first.frame, first.calculator);
  const other = await heights(loan);
  assert.equal(other.frame, other.calculator);
  assert.notEqual(first.frame, other.frame);
  // Nothing in the frames scrolls: the host page shows the calculators whole.
  for (const { frame } of frames) {
    assert.equal(await frame.evaluate(() => document.documentElement.scrollHeight <= innerHeight), true);
  }

  // A field appears, and a message shows under a field: the frame grows each time.
  await rules.frame.select('#field-4', 'Yes');
  const grown = await heights(rules);
  assert.ok(grown.frame > first.frame, `${grown.frame} after ${first.frame}`);
  await rules.frame.$eval('#field-0', (input) => input.select());
  await rules.frame.type('#field-0', '-1');
  await rules.frame.$eval('#form', (form) => form.requestSubmit());
  const messaged = await heights(rules);
  assert.ok(messaged.frame > grown.frame, `${messaged.frame} after ${grown.frame}`);
  assert.equal((await heights(loan)).frame, other.frame);

  assert.deepEqual(watch.requests, [hostUrl]);
  assert.deepEqual(watch.refused, []);
  assert.deepEqual(watch.errors, []);
  assert.deepEqual(watch.violations, []);
  await page.close();
});

test('the calculator in its frame computes as the page does and cannot reach the host', async () => {
  const { page, frames } = await openHost();
  const { frame } = frames[1];
  await frame.$eval('#field-2', (input) => input.select());
  await frame.type('#field-2', '123456');
  await frame.$eval('#form', (form) => form.requestSubmit());
  const loan = join(work, 'loan.ca');
  const run = runCli('run', loan, '--set', 'amount=123456').stdout.trimEnd().split('\n');
  assert.deepEqual((await shownFields(frame)).map((field) => `${field.label}\t${field.shown}`), run);
  const reach = await frame.evaluate(() => {
    try {
      return parent.document.title;
    } catch {
      return 'refused';
    }
  });
  assert.equal(reach, 'refused');
  assert.equal(await frame.$('#copy-link'), null);
  await page.close();
});

test('a CSV file computed in a frame is offered for download, and nothing leaves', async () => {
  const { page, watch, frames } = await openHost();
  const downloads = join(work, 'downloads');
  mkdirSync(downloads);
  await downloadsInto(page, downloads);
  const csv = join(work, 'quotes.csv');
  writeFileSync(csv, 'annual,months,amount\n0.05,30,100000\n0.04,15,x\n');
  const { frame } = frames[1];
  await (await frame.$('#batch-file')).uploadFile(csv);
  await frame.waitForSelector('#batch-result a');
  await frame.click('#batch-result a');
  const expected = spawnSync(cli, ['--locale', 'en_US', 'table', join(work, 'loan.ca'), '--input', csv]);
  assert.ok((await downloaded(downloads, 'quotes-results.csv')).equals(expected.stdout));
  assert.deepEqual(watch.requests, [hostUrl]);
  assert.deepEqual(watch.errors, []);
  await page.close();
});
