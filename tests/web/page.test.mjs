// The browser build's page in headless Chromium (WebGL2 on its software renderer): a desktop
// window and a phone held upright play the shop, take a drag on the joystick and show the
// shop in their screenshots; a reload keeps the saved balance. Any console error or uncaught
// exception fails the page (the game's own log lines come as console log and warning lines).
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const build = resolve(root, process.env.PETSHOP_WEB_BUILD || 'build/web');
const shots = resolve(process.env.PETSHOP_WEB_SCREENSHOTS || join(build, 'screenshots'));
const kFrames = 240;          // frames the page plays before it is looked at
const kWait = 180_000;        // how long a page may take to get there (software rendering)
const kDataFile = '/home/web_user/.local/share/petshop/prefs.json';

let server, browser, origin;

before(async () => {
  server = await serve(build, 0);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-gl=angle',
           '--use-angle=swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// Opens the game in a fresh context and records every console error and page exception.
async function openGame(contextOptions, query) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`exception: ${e.message}`));
  await page.goto(`${origin}/petshop.html?${query}`);
  return { context, page, problems };
}

async function waitForFrame(page, frame) {
  await page.waitForFunction((n) => (window.Module?.petshopFrame ?? 0) >= n, frame,
                             { timeout: kWait, polling: 250 });
}

const frameNow = (page) => page.evaluate(() => window.Module.petshopFrame);

// The balance in the saved data folder, or null before the first save.
async function savedBalance(page) {
  return page.evaluate((path) => {
    const FS = window.Module.FS;
    if (!FS.analyzePath(path).exists) return null;
    const prefs = JSON.parse(FS.readFile(path, { encoding: 'utf8' }));
    if (!prefs.values?.PlayerData) return null;
    const vars = JSON.parse(prefs.values.PlayerData.string).Vars;
    const i = vars._keys.indexOf('PlayerController.Balance');
    return i < 0 ? null : Number(vars._values[i]);
  }, kDataFile);
}

for (const [name, options, drag] of [
  ['landscape', { viewport: { width: 1280, height: 720 } }, 'mouse'],
  ['portrait', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                 hasTouch: true }, 'touch'],
]) {
  test(`${name}: the shop plays, takes a joystick drag and shows itself`, async () => {
    const { context, page, problems } = await openGame(options, 'autoplay&offline');
    try {
      await waitForFrame(page, kFrames);
      const size = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return { width: c.width, height: c.height, ratio: window.devicePixelRatio,
                 cssWidth: window.innerWidth, cssHeight: window.innerHeight };
      });
      // The canvas follows the page in device pixels.
      assert.equal(size.width, Math.round(size.cssWidth * size.ratio));
      assert.equal(size.height, Math.round(size.cssHeight * size.ratio));

      const { width, height } = options.viewport;
      const from = { x: width * 0.25, y: height * 0.8 }, to = { x: width * 0.35, y: height * 0.7 };
      if (drag === 'mouse') {
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        for (let i = 1; i <= 10; ++i)
          await page.mouse.move(from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10);
        await waitForFrame(page, (await frameNow(page)) + 20);
        await page.mouse.up();
      } else {
        const cdp = await context.newCDPSession(page);
        const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', {
          type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
        await touch('touchStart', from);
        for (let i = 1; i <= 10; ++i)
          await touch('touchMove', { x: from.x + (to.x - from.x) * i / 10,
                                     y: from.y + (to.y - from.y) * i / 10 });
        await waitForFrame(page, (await frameNow(page)) + 20);
        await touch('touchEnd');
      }
      await waitForFrame(page, (await frameNow(page)) + 60);
      mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: join(shots, `web-${name}.png`) });
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
}

test('a reload keeps the saved balance', async () => {
  const { context, page, problems } = await openGame({ viewport: { width: 640, height: 360 } },
                                                      'autoplay&offline');
  const countPersists = () => page.evaluate(() => {
    window.petshopPersisted = 0;
    window.Module.onPersisted = () => { window.petshopPersisted += 1; };
  });
  try {
    // Play until the browser's storage holds a save whose balance differs from the first one.
    await waitForFrame(page, 1);
    await countPersists();
    await page.waitForFunction(() => window.petshopPersisted > 0, null, { timeout: kWait });
    let first = await savedBalance(page);
    for (let i = 0; i < 360 && first === null; ++i) {
      await page.waitForTimeout(500);
      first = await savedBalance(page);
    }
    assert.notEqual(first, null, 'the game never saved its balance');
    let earned = first;
    for (let i = 0; i < 360 && earned === first; ++i) {
      await page.waitForTimeout(500);
      earned = await savedBalance(page);
    }
    assert.notEqual(earned, first, 'the balance never changed in a save');
    const seen = await page.evaluate(() => window.petshopPersisted);
    await page.waitForFunction((n) => window.petshopPersisted > n, seen, { timeout: kWait });

    // After the reload the data folder comes back from storage; without the built-in player
    // the balance stays put, and losing focus makes the game save what it loaded.
    await page.goto(`${origin}/petshop.html?offline`);
    await waitForFrame(page, 60);
    const restored = await savedBalance(page);
    assert.ok(restored !== null && restored !== first, `restored balance ${restored}`);
    await countPersists();
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForFunction(() => window.petshopPersisted > 0, null, { timeout: kWait });
    assert.equal(await savedBalance(page), restored);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
