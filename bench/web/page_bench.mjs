// The published page's size and speed in Debian's headless chromium: the page of the built-in
// calculator (bytes), load to interactive (from navigation start to the form built and filled),
// a commit on a calculator of 2 000 fields (an input and a chain of computed fields), both the
// script's own time and the time until the next frame, without and with every field formatted and
// the input's rules, and the ratio of the two, and a CSV file of 100 000 rows computed by the loan
// calculator (from the file chosen to the download offered). Medians over the runs.
// Given the kavelcalc-cli of another build (an earlier commit's, say), the built-in calculator's
// page is also published by it, and the two are loaded in turns, so that a busy machine weighs on
// both alike: their sizes, loads and ratios.
// usage: node bench/web/page_bench.mjs KAVELCALC_CLI [RUNS [OTHER_KAVELCALC_CLI]]
// (the driver comes from tests/web: run tests/web/install_driver.sh first)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openCalculator, watchedPage } from '../../tests/web/browser.mjs';

const [cli, runsText = '15', otherCli] = process.argv.slice(2);
const runs = Number(runsText);
const work = mkdtempSync(join(tmpdir(), 'kavel-page-bench-'));

function publish(name, calculator, publisher = cli) {
  const json = join(work, `${name}.json`);
  const ca = join(work, `${name}.ca`);
  const page = join(work, `${name}.html`);
  writeFileSync(json, JSON.stringify(calculator));
  for (const args of [['import', json, ca], ['publish', ca, '--output', page]]) {
    const result = spawnSync(publisher, ['--locale', 'en_US', ...args], { encoding: 'utf8' });
    if (result.status !== 0) throw new Error(result.stderr);
  }
  return page;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const format = (values) => `median ${median(values).toFixed(2)} ms, min ${Math.min(...values).toFixed(2)}, max ${Math.max(...values).toFixed(2)}`;

// The built-in calculator: an input line of kind Formula and its result, two lines.
const standardCalculator = {
  title: '_Standard', fieldsStyle: 'TwoLines',
  fields: [
    { kind: 'InputField', title: 'Expression:', name: 'expr', inputKind: 'Formula', input: '' },
    { kind: 'ComputedField', title: 'Result:', name: 'result', formula: '=expr' },
  ],
};
const standard = publish('_Standard', standardCalculator);
const otherStandard = otherCli ? publish('_Standard-other', standardCalculator, otherCli) : null;
const chainFields = 2000;
// An input and a chain of computed fields; formatted, every field is shown in a number format
// and the input has rules (a minimum, a validWhen).
function chainOf(formatted) {
  const format = formatted ? { format: '#,##0.00' } : {};
  const rules = formatted ? { min: 0, validWhen: '=f0<1e9' } : {};
  return {
    title: 'chain', fieldsStyle: 'OneLine',
    fields: [
      { kind: 'InputField', title: 'f0', name: 'f0', inputKind: 'Number', input: '1', ...format, ...rules },
      ...Array.from({ length: chainFields - 1 }, (_, i) => (
        { kind: 'ComputedField', title: `f${i + 1}`, name: `f${i + 1}`, formula: `=f${i}+1`, ...format })),
    ],
  };
}
const chain = publish('chain', chainOf(false));
const formattedChain = publish('formatted', chainOf(true));

// Commits on the page, each with another number in the input: the script's time, the script's
// and the frame's work, and the time until the frame is drawn.
async function measureCommits(browser, file) {
  const { page } = await watchedPage(browser);
  await openCalculator(page, pathToFileURL(file).href);
  await page.focus('#field-0');
  const times = { scripts: [], works: [], frames: [] };
  for (let run = 0; run < runs; ++run) {
    const [script, rendering, frame] = await page.evaluate(async (value) => {
      const input = document.getElementById('field-0');
      input.value = String(value);
      input.dispatchEvent(new Event('input'));
      const start = performance.now();
      document.getElementById('form').requestSubmit();
      const committed = performance.now();
      // Style, layout and paint run between the frame's animation callbacks and the next task.
      const framed = await new Promise((resolve) => requestAnimationFrame(() => {
        const frameStart = performance.now();
        setTimeout(() => resolve([frameStart, performance.now()]));
      }));
      return [committed - start, framed[1] - framed[0], framed[1] - start];
    }, run + 2);
    times.scripts.push(script);
    times.works.push(script + rendering);
    times.frames.push(frame);
  }
  times.last = await page.$eval(`#field-${chainFields - 1}`, (field) => field.value);
  await page.close();
  return times;
}

const loan = publish('loan', JSON.parse(readFileSync(new URL('../../tests/web/calculators/loan.json', import.meta.url))));
const batchRows = 100000;
const quotes = join(work, 'quotes.csv');
writeFileSync(quotes, ['annual,months,amount', ...Array.from({ length: batchRows }, (_, i) => (
  `${(0.01 + (i % 97) / 1000).toFixed(4)},${[10, 15, 30][i % 3]},${1000 + (i * 7919) % 900000}`))].join('\n') + '\n');

// The time from navigation start to the form built and filled.
async function loadTime(browser, file) {
  const { page } = await watchedPage(browser);
  await openCalculator(page, pathToFileURL(file).href);
  const time = await page.evaluate(() => performance.getEntriesByName('kavel-interactive')[0].startTime);
  await page.close();
  return time;
}

// From the CSV file chosen to its rows offered for download.
async function batchTime(browser) {
  const { page } = await watchedPage(browser);
  await openCalculator(page, pathToFileURL(loan).href);
  await (await page.$('#batch-file')).uploadFile(quotes);
  await page.waitForSelector('#batch-result a', { timeout: 60000 });
  const time = await page.evaluate(() => performance.measure('batch', 'kavel-batch-start', 'kavel-batch-end').duration);
  await page.close();
  return time;
}

const chromium = await launchBrowser();
try {
  console.log(`page of the built-in calculator: ${statSync(standard).size} bytes`);
  console.log(`page of the ${chainFields}-field chain: ${statSync(chain).size} bytes`);

  const loads = [];
  const otherLoads = [];
  for (let run = 0; run < runs; ++run) {
    loads.push(await loadTime(chromium.browser, standard));
    if (otherStandard) otherLoads.push(await loadTime(chromium.browser, otherStandard));
  }
  console.log(`load to interactive (built-in calculator): ${format(loads)}`);
  if (otherStandard) {
    const [size, otherSize] = [statSync(standard).size, statSync(otherStandard).size];
    console.log(`the other build's page: ${otherSize} bytes, load to interactive ${format(otherLoads)}`);
    console.log(`this build / the other: size ${(size / otherSize).toFixed(3)}, load ${(median(loads) / median(otherLoads)).toFixed(3)}`);
  }

  const plain = await measureCommits(chromium.browser, chain);
  const formatted = await measureCommits(chromium.browser, formattedChain);
  for (const [what, times] of [['', plain], ['formatted, with rules, ', formatted]]) {
    console.log(`commit on ${chainFields} fields, ${what}last shows ${times.last}:`);
    console.log(`  the script: ${format(times.scripts)}`);
    console.log(`  the script and the frame's style, layout and paint: ${format(times.works)}`);
    console.log(`  until the next frame is drawn, waiting for the display included: ${format(times.frames)}`);
  }
  const ratio = (key) => (median(formatted[key]) / median(plain[key])).toFixed(2);
  console.log(`formatted against plain, medians: the script ${ratio('scripts')}x, `
    + `script and frame ${ratio('works')}x`);

  const batches = [];
  for (let run = 0; run < runs; ++run) batches.push(await batchTime(chromium.browser));
  console.log(`CSV file of ${batchRows} rows through the loan calculator: ${format(batches)}`);
} finally {
  await chromium.close();
  rmSync(work, { recursive: true, force: true });
}
