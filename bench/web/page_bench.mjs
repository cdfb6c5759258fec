// The published page's size and speed in Debian's headless chromium: the page of the built-in
// calculator (bytes), load to interactive (from navigation start to the form built and filled),
// and a commit on a calculator of 2 000 fields (an input and a chain of computed fields), both
// the script's own time and the time until the next frame, without and with every field
// formatted and the input's rules, and the ratio of the two. Medians over the runs.
// usage: node bench/web/page_bench.mjs KAVELCALC_CLI [RUNS]
// (the driver comes from tests/web: run tests/web/install_driver.sh first)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openCalculator, watchedPage } from '../../tests/web/browser.mjs';

const [cli, runsText = '15'] = process.argv.slice(2);
const runs = Number(runsText);
const work = mkdtempSync(join(tmpdir(), 'kavel-page-bench-'));

function publish(name, calculator) {
  const json = join(work, `${name}.json`);
  const ca = join(work, `${name}.ca`);
  const page = join(work, `${name}.html`);
  writeFileSync(json, JSON.stringify(calculator));
  for (const args of [['import', json, ca], ['publish', ca, '--output', page]]) {
    const result = spawnSync(cli, ['--locale', 'en_US', ...args], { encoding: 'utf8' });
    if (result.status !== 0) throw new Error(result.stderr);
  }
  return page;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const format = (values) => `median ${median(values).toFixed(2)} ms, min ${Math.min(...values).toFixed(2)}, max ${Math.max(...values).toFixed(2)}`;

// The built-in calculator: an input line of kind Formula and its result, two lines.
const standard = publish('_Standard', {
  title: '_Standard', fieldsStyle: 'TwoLines',
  fields: [
    { kind: 'InputField', title: 'Expression:', name: 'expr', inputKind: 'Formula', input: '' },
    { kind: 'ComputedField', title: 'Result:', name: 'result', formula: '=expr' },
  ],
});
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

const chromium = await launchBrowser();
try {
  console.log(`page of the built-in calculator: ${statSync(standard).size} bytes`);
  console.log(`page of the ${chainFields}-field chain: ${statSync(chain).size} bytes`);

  const loads = [];
  for (let run = 0; run < runs; ++run) {
    const { page } = await watchedPage(chromium.browser);
    await openCalculator(page, pathToFileURL(standard).href);
    loads.push(await page.evaluate(() => performance.getEntriesByName('kavel-interactive')[0].startTime));
    await page.close();
  }
  console.log(`load to interactive (built-in calculator): ${format(loads)}`);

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
} finally {
  await chromium.close();
  rmSync(work, { recursive: true, force: true });
}
