// Measures bbsview's page in Chromium at a phone's window and two desktop
// windows, runs axe-core on it, reads what its accessibility tree gives a
// screen reader, and parses the map as XML. Prints one line a window:
//   window W H box LEFT TOP RIGHT BOTTOM scroll SCROLLWIDTH INNERWIDTH
//   table SMALLEST-FONT-PX cue TOP BOTTOM TABLES-AT-TARGET
//   map SMALLEST-TEXT-PX BOX-WIDTH trend SMALLEST-TEXT-PX BOX-WIDTH
//   OVERFLOW violations COUNT [ID...]
// where the trend's numbers are -1 on a page without one, and OVERFLOW is
// how far its changes' table runs past the window;
// then what is heard:
//   heard map TIMES ROLE CHILDREN   nodes named by the map's label
//   heard drawn COUNT               nodes that a tile or the map's text names
//   heard tables NAME|NAME...       the tables, by their captions
//   heard rows COUNT                the tables' rows
//   heard trend TIMES ROLE          nodes named by the trend's title
// then "map xml ok" or "map xml bad", and the same of each further picture.
// Usage: node check_page.js PAGE MAP [SVG...]. With SCREENSHOTS set to a
// directory, each window's whole page is saved there as WIDTH.png.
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
  const cue = document.querySelector('a[href^="#"]');
  const cueBox = cue ? cue.getBoundingClientRect() : {top: -1, bottom: -1};
  const target = cue ? document.querySelector(cue.getAttribute('href')) : null;
  const map = document.querySelector('.map');
  let smallestMap = 0;
  for (const text of map.querySelectorAll('svg text')) {
    const size =
        parseFloat(getComputedStyle(text).fontSize) * text.getScreenCTM().a;
    smallestMap = smallestMap === 0 ? size : Math.min(smallestMap, size);
  }
  const trend = document.querySelector('.trend');
  let smallestTrend = -1;
  let overflow = -1;
  if (trend) {
    for (const text of trend.querySelectorAll('svg text')) {
      const size =
          parseFloat(getComputedStyle(text).fontSize) * text.getScreenCTM().a;
      smallestTrend = smallestTrend < 0 ? size : Math.min(smallestTrend, size);
    }
    overflow = 0;
    for (const table of document.querySelectorAll('.trend ~ div table')) {
      const right = table.getBoundingClientRect().right;
      overflow = Math.max(overflow, right - innerWidth);
    }
  }
  return [box.left, box.top, box.right, box.bottom,
          document.scrollingElement.scrollWidth, innerWidth, smallest,
          cueBox.top, cueBox.bottom,
          target ? target.querySelectorAll('table').length : 0,
          smallestMap, map.clientWidth, smallestTrend,
          trend ? trend.clientWidth : -1, overflow];
}

function flatten(node, into = []) {
  if (!node) return into;
  into.push(node);
  for (const child of node.children || []) flatten(child, into);
  return into;
}

// What the accessibility tree gives a screen reader: the interesting nodes,
// as it hears them, and the whole tree for the tables' structure.
async function heard(tab) {
  const label = await tab.evaluate(() => {
    const svg = document.querySelector('.map svg');
    const title = svg.querySelector('title');
    return svg.getAttribute('aria-label') || (title ? title.textContent : '');
  });
  const trendName = await tab.evaluate(() => {
    const title = document.querySelector('.trend svg title');
    return title ? title.textContent : '';
  });
  // The words only the pictures show: the tiles' titles and the pictures' own
  // text, less what the tables say too ("Callers") and the trend's heading,
  // which is its name.
  const drawn = new Set(await tab.evaluate((trendName) => {
    const elsewhere = new Set([trendName]);
    for (const node of document.querySelectorAll('th, td, caption')) {
      elsewhere.add(node.textContent);
    }
    const texts = [];
    for (const node of document.querySelectorAll('.map svg g title, ' +
                                                 '.map svg text')) {
      const text = node.textContent;
      if (/[a-z]{3}/.test(text) && !elsewhere.has(text)) texts.push(text);
    }
    return texts;
  }, trendName));
  const interesting = flatten(await tab.accessibility.snapshot());
  const whole = flatten(await tab.accessibility.snapshot(
      {interestingOnly: false}));
  const map = interesting.filter((node) => label && node.name === label);
  const lines = [];
  lines.push(['heard map', map.length, map.length ? map[0].role : '-',
              map.length ? (map[0].children || []).length : 0].join(' '));
  const drawnHeard = [...interesting, ...whole].filter(
      (node) => drawn.has(node.name) || /: \d+ callers?$/.test(node.name));
  lines.push('heard drawn ' + drawnHeard.length);
  lines.push('heard tables ' +
             whole.filter((node) => node.role === 'table')
                 .map((node) => node.name).join('|'));
  lines.push('heard rows ' +
             whole.filter((node) => node.role === 'row').length);
  const trend = interesting.filter(
      (node) => trendName && node.name === trendName);
  lines.push(['heard trend', trend.length, trend.length ? trend[0].role : '-']
                 .join(' '));
  return lines;
}

async function main() {
  const [pagePath, ...pictures] = process.argv.slice(2);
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
                   'scroll', m[4], m[5], 'table', m[6], 'cue', m[7], m[8],
                   m[9], 'map', m[10], m[11], 'trend', m[12], m[13], m[14],
                   'violations', ids.length, ...ids].join(' '));
      if (process.env.SCREENSHOTS) {
        await tab.screenshot({
          path: path.join(process.env.SCREENSHOTS, width + '.png'),
          fullPage: true,
        });
      }
    }
    for (const line of await heard(tab)) console.log(line);
    for (const picture of pictures) {
      const parsed = await tab.evaluate((text) => {
        const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
        return doc.getElementsByTagName('parsererror').length === 0 &&
            doc.documentElement.localName === 'svg';
      }, fs.readFileSync(picture, 'utf8'));
      console.log('map xml ' + (parsed ? 'ok' : 'bad'));
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
