// Debian's chromium, headless, driven through its DevTools protocol by puppeteer-core: a fresh
// profile each time, no sandbox (the tests may run as root), nothing that talks to the network
// on its own. Every page opened here refuses requests other than file: and data: addresses and
// keeps a record of them, of its dialogs, of its console errors and of what its
// Content-Security-Policy refused.
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

const kFlags = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-dev-shm-usage'];

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'kavel-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: kFlags,
    userDataDir: profile,
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page whose every outside request is refused and noted.
export async function watchedPage(browser) {
  const page = await browser.newPage();
  const watch = { requests: [], refused: [], dialogs: [], errors: [], violations: [] };
  // Reported through the DevTools protocol, which the page's policy does not govern.
  await page.exposeFunction('kavelViolation', (violation) => watch.violations.push(violation));
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (event) => window.kavelViolation(
      { directive: event.effectiveDirective, blocked: event.blockedURI }));
  });
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    watch.requests.push(url);
    if (url.startsWith('file:') || url.startsWith('data:')) {
      request.continue();
    } else {
      watch.refused.push(url);
      request.abort();
    }
  });
  page.on('dialog', (dialog) => {
    watch.dialogs.push(dialog.message());
    dialog.dismiss();
  });
  page.on('console', (message) => {
    if (message.type() === 'error') watch.errors.push(message.text());
  });
  page.on('pageerror', (error) => watch.errors.push(String(error)));
  return { page, watch };
}

// Opens the page and waits until its form is built.
export async function openCalculator(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('html[data-ready="true"]', { timeout: 20000 });
}

// Every field of the page: its label, what its control shows (a table's cells, rows apart by
// line breaks and cells by tabs), the message beside it, and for a table its kind.
export function shownFields(page) {
  return page.$$eval('.field', (rows) => rows.map((row) => {
    const grid = row.querySelector(':scope > .grid');
    const control = grid ?? row.querySelector('input, select, output');
    const shown = grid
      ? [...grid.querySelectorAll('tbody tr')].map((line) =>
        [...line.querySelectorAll('input')].map((cell) => cell.value).join('\t')).join('\n')
      : control.tagName === 'SELECT' ? control.selectedOptions[0]?.textContent ?? '' : control.value;
    return {
      label: row.querySelector('label').textContent,
      name: control.dataset.name ?? '',
      shown,
      message: row.querySelector('.message').textContent,
      ...(grid ? { kind: 'table' } : {}),
    };
  }));
}

// Files the page offers for download land in the folder: puppeteer's own browser would ask.
export async function downloadsInto(page, folder) {
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
}

// Waits for a file of that name to be complete in the folder, and answers its bytes.
export async function downloaded(folder, name) {
  const path = join(folder, name);
  for (let wait = 0; wait < 200; ++wait) {
    if (existsSync(path)) return readFileSync(path);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`${name} was not downloaded`);
}
