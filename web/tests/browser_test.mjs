// The browser build's checks, one per run (ctest runs each as a test):
//   node web/tests/browser_test.mjs CHECK --build DIR --node-modules DIR [--out DIR]
// CHECK: consent | play | store | screenshot. Exit 0 passed, 1 failed.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {Game, drive, options, phone, toLevelOne} from './harness.mjs';

function check(ok, what) {
  if (!ok) throw new Error(what);
}

const checks = {
  // The page loads the game to the consent card, and a real touch of the
  // browser (not the script) on its OK button reaches the game and starts
  // the sound, which browsers allow only from such a touch.
  async consent(g) {
    await g.waitScene(0);
    const ok = await g.touchPoint('OkButton');
    check(!ok.why, 'the consent card\'s OK button cannot be touched: ' + ok.why);
    const canvas = await g.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight};
    });
    check(canvas.cw === phone.width && canvas.ch === phone.height, `the canvas fills the page: ${JSON.stringify(canvas)}`);
    check(canvas.w === phone.width * phone.deviceScaleFactor && canvas.h === phone.height * phone.deviceScaleFactor,
          `the canvas draws at the pixel ratio: ${JSON.stringify(canvas)}`);
    check(!(await g.page.evaluate(() => !!Module.longhaulAudio)), 'no sound before the first touch');
    await g.page.touchscreen.tap(ok.x, ok.y);
    check(await g.page.evaluate(() => !!Module.longhaulAudio && Module.longhaulAudio.ctx.state !== 'closed'),
          'the first touch starts Web Audio');
    await g.waitScene(1, 60);
    check((await g.prefs()).UserConsent === 1, 'the consent is stored');
  },

  // Touches play from consent through the menu to level 1 and drive it with
  // the wheel and the pedals held at once: the truck moves and turns.
  async play(g) {
    await toLevelOne(g);
    const before = JSON.parse(await g.call('longhaul_test_tagged', 'string', 'Player'));
    check(before, 'a truck stands in the level');
    await drive(g, 4);
    const after = JSON.parse(await g.call('longhaul_test_tagged', 'string', 'Player'));
    const moved = Math.hypot(after.position[0] - before.position[0], after.position[2] - before.position[2]);
    const turned = Math.acos(Math.max(-1, Math.min(1,
      (after.forward[0] * before.forward[0] + after.forward[2] * before.forward[2]) /
      (Math.hypot(after.forward[0], after.forward[2]) * Math.hypot(before.forward[0], before.forward[2]))))) * 180 / Math.PI;
    console.log(`the truck drove ${moved.toFixed(1)} m and turned ${turned.toFixed(1)} degrees`);
    check(moved > 2, `the truck moved: ${moved.toFixed(2)} m`);
    check(turned > 2, `the truck turned: ${turned.toFixed(2)} degrees`);
  },

  // The cash the daily reward paid is in the store after a reload, and after
  // the tab was closed at once and the game opened again in a new one.
  async store(g) {
    await g.play([{at: 0.2, touch: 'OkButton'}]);
    await g.waitTrace(l => l.type === 'dialogue' && l.name === 'DailyReward' && l.shown, 60, 'the daily reward card');
    await g.play([{at: 0.2, touch: 'ClaimButton'}]);
    const paid = await g.waitTrace(l => l.type === 'cash', 30, 'the pay-out');
    check(paid.value > 0, 'the daily reward paid cash');
    // Closed the moment the pay-out was committed: no waiting for IndexedDB.
    await g.page.close();
    await g.newPage();
    let prefs = await g.prefs();
    check(prefs.TotalEarning === paid.value, `the cash survived a closed tab: ${prefs.TotalEarning}, paid ${paid.value}`);
    check(prefs.UserConsent === 1, 'the consent survived a closed tab');
    await g.page.reload();
    await g.waitFor(() => g.call('longhaul_test_scene', 'number').then(s => s === 0 || s === 1), 120, 'the game again');
    prefs = await g.prefs();
    check(prefs.TotalEarning === paid.value, `the cash survived a reload: ${prefs.TotalEarning}`);
    // A second visit skips the consent card and reaches the main menu.
    await g.waitScene(1, 60);
  },

  // A screenshot of the gameplay, as a phone shows it: played at pixel
  // ratio 1, then the page turned to the phone's ratio 3, which the canvas
  // follows, as it follows a rotation.
  async screenshot(g) {
    await toLevelOne(g);
    await drive(g, 4);
    await g.page.setViewport(phone);
    await g.waitFor(() => g.page.evaluate(w => document.getElementById('canvas').width === w, phone.width * 3), 60,
                    'the canvas at pixel ratio 3');
    const t = await g.call('longhaul_test_time', 'number');
    await g.waitFor(async () => (await g.call('longhaul_test_time', 'number')) > t + 0.3, 120, 'frames at the new size');
    const file = path.join(g.opt.out || g.opt.build, 'browser_gameplay.png');
    await g.page.screenshot({path: file});
    const png = fs.readFileSync(file);
    check(png.length > 50000, `the screenshot has something in it (${png.length} bytes)`);
    // The picture is not one flat colour: count the distinct colours of a sample of its rows.
    const seen = new Set();
    const raw = decodePng(png);
    for (let y = 0; y < raw.height; y += 37)
      for (let x = 0; x < raw.width; x += 41) {
        const i = (y * raw.width + x) * 4;
        seen.add((raw.data[i] >> 3) << 10 | (raw.data[i + 1] >> 3) << 5 | raw.data[i + 2] >> 3);
      }
    check(seen.size > 40, `the screenshot shows a scene (${seen.size} colours)`);
    console.log(`screenshot: ${file} (${raw.width} x ${raw.height}, ${seen.size} colours in the sample)`);
  },
};

// Enough of PNG to read chromium's screenshots (8-bit RGB or RGBA, not interlaced).
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), kind = buf.toString('ascii', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
    } else if (kind === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const out = Buffer.alloc(width * height * 4);
  const line = Buffer.alloc(stride), prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    raw.copy(line, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = f === 1 ? a : f === 2 ? b : f === 3 ? (a + b) >> 1 : f === 4 ? (pa <= pb && pa <= pc ? a : pb <= pc ? b : c) : 0;
      line[i] = (line[i] + pred) & 255;
    }
    line.copy(prev);
    for (let x = 0; x < width; ++x) {
      out[(y * width + x) * 4] = line[x * bpp];
      out[(y * width + x) * 4 + 1] = line[x * bpp + 1];
      out[(y * width + x) * 4 + 2] = line[x * bpp + 2];
      out[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
  }
  return {width, height, data: out};
}

const name = process.argv[2];
if (!checks[name]) {
  console.error(`usage: browser_test.mjs ${Object.keys(checks).join('|')} --build DIR --node-modules DIR`);
  process.exit(2);
}
const opt = options(process.argv.slice(3));
// Driving needs no sharp picture: a third of the phone's pixel ratio, a
// ninth of the pixels to draw in software (the screenshot turns to 3 after).
const ratio = name === 'play' || name === 'screenshot' ? 1 : phone.deviceScaleFactor;
let g;
try {
  g = await Game.open(opt, {ratio});
  await checks[name](g);
  console.log(`web ${name}: passed`);
  await g.close();
  process.exit(0);
} catch (e) {
  console.error(`web ${name}: FAILED: ${e.stack || e}`);
  if (g) console.error('--- the page said:\n' + g.tail(40));
  if (g) await g.close().catch(() => {});
  process.exit(1);
}
