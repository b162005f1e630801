// Measures bbsview's page in Chromium at a phone's window and two desktop
// windows, runs axe-core on it, and parses the map as XML. Prints one line
// a window:
//   window W H box LEFT TOP RIGHT BOTTOM scroll SCROLLWIDTH INNERWIDTH
//   table SMALLEST-FONT-PX violations COUNT [ID...]
// then "map xml ok" or "map xml bad". Usage: node check_page.js PAGE MAP
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const axe = require('axe-core');

const kWindows = [[412, 900], [1280, 900], [1920, 1080]];

function measure() {
  const box = document.querySelector('pre').getBoundingClientRect();
  const cells = document.querySelectorAll('caption, th, td');
  let smallest = 0;
  for (const cell of cells) {
    const size = parseFloat(getComputedStyle(cell).fontSize);
    smallest = smallest === 0 ? size : Math.min(smallest, size);
  }
  return [box.left, box.top, box.right, box.bottom,
          document.scrollingElement.scrollWidth, innerWidth, smallest];
}

async function main() {
  const [pagePath, mapPath] = process.argv.slice(2);
  const args = process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
  });
  try {
    const tab = await browser.newPage();
    for (const [width, height] of kWindows) {
      await tab.setViewport({width, height});
      await tab.goto('file://' + path.resolve(pagePath), {waitUntil: 'load'});
      const m = await tab.evaluate(measure);
      // The page's policy lets no script in; axe-core comes in through the
      // browser's own channel, as a developer tool does.
      await tab.evaluate(axe.source);
      const ids = await tab.evaluate(async () => {
        const result = await axe.run(document, {resultTypes: ['violations']});
        return result.violations.map((v) => v.id);
      });
      console.log(['window', width, height, 'box', m[0], m[1], m[2], m[3],
                   'scroll', m[4], m[5], 'table', m[6], 'violations',
                   ids.length, ...ids].join(' '));
    }
    const map = fs.readFileSync(mapPath, 'utf8');
    const parsed = await tab.evaluate((text) => {
      const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
      return doc.getElementsByTagName('parsererror').length === 0 &&
          doc.documentElement.localName === 'svg';
    }, map);
    console.log('map xml ' + (parsed ? 'ok' : 'bad'));
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
