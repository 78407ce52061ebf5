// Drives the browser build in Debian's chromium (headless, WebGL 2 through
// SwiftShader) with npm's puppeteer-core, as a phone: an 844 x 390 landscape
// screen at pixel ratio 3, touch events, the page's storage kept in a
// profile folder across reloads. The game is the test build (test/), whose
// hook takes script lines in the desktop's --script format and tells the
// trace, the store and where a finger can touch a widget.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {serve} from '../serve.mjs';

export const phone = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true};

export function options(argv) {
  const opt = (name, fallback) => {
    const i = argv.indexOf(name);
    return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
  };
  return {
    build: path.resolve(opt('--build', 'build-web/src/app')),
    modules: path.resolve(opt('--node-modules', 'build-web/node/node_modules')),
    chromium: opt('--chromium', '/usr/bin/chromium'),
    out: opt('--out', ''),
  };
}

function puppeteer(modules) {
  const require = createRequire(path.join(modules, '..', 'package.json'));
  return require('puppeteer-core');
}

export class Game {
  // wait false: the page is made but not yet opened (the caller goes to g.url).
  // ratio: the phone's pixel ratio (3 draws nine times the pixels of 1, in software here).
  static async open(opt, {page = 'test/', profile = null, wait = true, ratio = 3} = {}) {
    const g = new Game();
    g.opt = opt;
    g.server = await serve(opt.build, '127.0.0.1', 0);
    g.profile = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'longhaul-web-'));
    g.ownProfile = !profile;
    g.browser = await puppeteer(opt.modules).launch({
      executablePath: opt.chromium,
      headless: true,
      userDataDir: g.profile,
      args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--enable-precise-memory-info',
             '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
    });
    g.url = `http://127.0.0.1:${g.server.port}/${page}`;
    g.log = [];
    g.screen = {...phone, deviceScaleFactor: ratio};
    await g.newPage(wait);
    return g;
  }

  async newPage(open = true) {
    this.page = await this.browser.newPage();
    await this.page.emulate({viewport: this.screen,
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36'});
    this.page.on('console', m => this.log.push(m.text()));
    this.page.on('pageerror', e => this.log.push('page error: ' + e.message));
    if (!open) return this.page;
    await this.page.goto(this.url);
    await this.waitFor(async () => (await this.call('longhaul_test_scene', 'number')) === 0, 120, 'the start-up scene');
    return this.page;
  }

  // Calls a hook function of the game in the page.
  async call(fn, returns = 'string', ...args) {
    const types = args.map(a => (typeof a === 'number' ? 'number' : 'string'));
    return this.page.evaluate((f, r, t, a) => {
      if (typeof Module === 'undefined' || !Module.calledRun || typeof Module['_' + f] !== 'function') return null;
      return Module.ccall(f, r, t, a);
    }, fn, returns, types, args);
  }

  // Polls `test` (which may be async) every 100 ms until it is true.
  async waitFor(test, seconds, what) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      if (await test()) return;
      if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${what}\n` + this.tail());
      await new Promise(r => setTimeout(r, 100));
    }
  }

  async trace() {
    const text = (await this.call('longhaul_test_trace')) || '';
    return text.split('\n').filter(Boolean).map(l => JSON.parse(l));
  }

  async waitTrace(match, seconds, what) {
    let found = null;
    await this.waitFor(async () => (found = (await this.trace()).find(match)), seconds, what);
    return found;
  }

  async waitScene(index, seconds = 120) {
    return this.waitTrace(l => l.type === 'scene' && l.index === index, seconds, `scene ${index}`);
  }

  // Plays script lines (objects; "at" counts from now), waits until they all ran.
  async play(lines, seconds = 120) {
    const text = lines.map(l => JSON.stringify(l)).join('\n');
    const error = await this.call('longhaul_test_script', 'string', text);
    if (error) throw new Error('the script was refused: ' + error);
    await this.waitFor(async () => {
      const done = await this.call('longhaul_test_scripts_done', 'number');
      if (done === -1) throw new Error(await this.call('longhaul_test_script_error') + '\n' + this.tail());
      return done === 1;
    }, seconds, 'the script to play out');
  }

  async touchPoint(name) {
    return JSON.parse(await this.call('longhaul_test_touch_point', 'string', name));
  }

  async prefs() {
    const text = (await this.call('longhaul_test_prefs')) || '';
    const out = {};
    for (const l of text.split('\n').filter(Boolean)) {
      const e = JSON.parse(l);
      out[e.key] = e.value;
    }
    return out;
  }

  // Waits until what the store holds now has gone out to IndexedDB.
  async persisted() {
    const before = await this.call('longhaul_test_persists_done', 'number');
    await this.page.evaluate(() => Module._longhaul_persist());
    await this.waitFor(async () => (await this.call('longhaul_test_persists_done', 'number')) > before &&
                                    !(await this.call('longhaul_test_persist_busy', 'number')), 30, 'IndexedDB');
  }

  tail(n = 25) {
    return this.log.slice(-n).join('\n');
  }

  async close() {
    if (this.browser) await this.browser.close();
    if (this.server) await this.server.close();
    if (this.ownProfile) fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

// A selection screen's tile goes on at the touch of a selected tile: one
// touch when the tile is already selected, else two (the first selects it).
async function selectTile(g, name, next) {
  await g.play([{at: 0.3, touch: name}]);
  try {
    await g.waitScene(next, 3);
  } catch {
    await g.play([{at: 0.3, touch: name}]);
    await g.waitScene(next, 120);
  }
}

// The first steps of a first visit: consent, the daily reward's first day
// (cash), the main menu, career mode, level 1, the garage's first truck.
export async function toLevelOne(g) {
  await g.play([{at: 0.2, touch: 'OkButton'}]);
  await g.waitTrace(l => l.type === 'dialogue' && l.name === 'DailyReward' && l.shown, 60, 'the daily reward card');
  await g.play([{at: 0.2, touch: 'ClaimButton'}, {at: 1.0, touch: 'DailyCloseButton'}, {at: 1.5, touch: 'PlayButton'}]);
  await g.waitScene(2);
  await selectTile(g, 'ModeCareerTile', 3);
  await selectTile(g, 'LevelButton0', 4);
  await g.waitScene(5, 180);
  await g.play([{at: 0.5, touch: 'SelectButton'}]);
  await g.waitScene(8, 300);
}

// Takes the job, starts the engine, puts the tutorial's gear in and drives:
// throttle held while a second finger turns the wheel.
export const startLines = [
  {at: 0.1, wait: 'StartGameButton', seconds: 60}, {at: 0.2, touch: 'StartGameButton'},
  {at: 0.3, wait: 'EngnieStartButton', seconds: 60}, {at: 0.4, touch: 'EngnieStartButton'},
  {at: 0.5, wait: 'TutorialGearButton', seconds: 60}, {at: 0.6, touch: 'TutorialGearButton'},
  {at: 0.7, wait: 'ThrottlePedal', seconds: 60},
];

export async function drive(g, seconds = 4) {
  await g.play(startLines, 300);
  const wheel = await g.touchPoint('TutorialSteeringWheel');
  if (wheel.why) throw new Error('the wheel cannot be touched: ' + wheel.why);
  const screen = JSON.parse(await g.call('longhaul_test_screen'));
  const sx = screen.width / g.screen.width, sy = screen.height / g.screen.height;
  // Game pixels from the bottom-left: a drag from the wheel's top round by
  // its left and bottom to its right, anticlockwise (270 degrees of the
  // wheel's 450 to full lock: a left turn), held there.
  const cx = wheel.x * sx, cy = screen.height - wheel.y * sy, r = 45 * sx;
  await g.play([
    {at: 0.1, touch: 'ThrottlePedal', seconds},
    {at: 0.1, drag: [[cx, cy + r], [cx - r * 0.7, cy + r * 0.7], [cx - r, cy], [cx - r * 0.7, cy - r * 0.7],
                     [cx, cy - r], [cx + r * 0.7, cy - r * 0.7], [cx + r, cy]],
     seconds: seconds - 0.2},
  ], 300);
}
