// Debian's chromium and firefox-esr, headless, driven by puppeteer-core (firefox over
// WebDriver BiDi). No browser is downloaded: both are the system's own.
import puppeteer from 'puppeteer-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const BROWSERS = {
  chromium: '/usr/bin/chromium',
  firefox: '/usr/bin/firefox-esr',
};

// Starts the named browser; downloads (the page's "Save picture") go to the folder returned
// as downloads. Resolves to { browser, downloads, close }.
export async function launch(name) {
  const downloads = mkdtempSync(path.join(tmpdir(), `morvel-web-${name}-`));
  let browser;
  if (name === 'chromium') {
    const args = ['--disable-background-networking', '--disable-component-update',
      '--disable-gpu', '--no-first-run', '--window-size=1280,900'];
    // The sandbox can't start as root (containers, CI).
    if (process.getuid && process.getuid() === 0) {
      args.push('--no-sandbox');
    }
    browser = await puppeteer.launch({
      browser: 'chrome', executablePath: BROWSERS.chromium, headless: true, args,
    });
  } else if (name === 'firefox') {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: BROWSERS.firefox, headless: true,
      args: ['--width=1280', '--height=900'],
      extraPrefsFirefox: {
        'browser.download.dir': downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.helperApps.neverAsk.saveToDisk': 'image/png,application/octet-stream,application/zip',
        'browser.download.start_downloads_in_tmp_dir': false,
        'network.captive-portal-service.enabled': false,
        'app.update.enabled': false,
      },
    });
  } else {
    throw new Error(`no browser called ${name}`);
  }
  return {
    browser,
    downloads,
    close: async () => {
      await browser.close();
      rmSync(downloads, { recursive: true, force: true });
    },
  };
}
