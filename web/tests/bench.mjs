// The browser build's figures, one JSON line each ({"name","value","unit"},
// as longhaul --bench prints them):
//   node web/tests/bench.mjs --build DIR --node-modules DIR --native PATH/TO/longhaul
// - web_transfer_bytes: what the page downloads (wasm, data, JavaScript,
//   page), compressed as web/serve.mjs serves it (gzip); budget 8 MB
// - web_first_byte_to_consent: the page's first byte to the first frame that
//   shows the consent card, on loopback
// - web_undrawn_gameplay_frame, native_headless_gameplay_frame and their
//   ratio: the CPU time of one 1/60 s frame of level 1 with the throttle
//   held, undrawn, in the browser and in the desktop build's --headless run on
//   this machine; budget 2x
// - web_peak_heap_quality_0: the page's peak JavaScript heap (its files'
//   contents included) plus its wasm memory, on a 1 GB phone (navigator.deviceMemory 1:
//   quality 0), through the menus to level 1 and driving it; budget 200 MB
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {Game, options, toLevelOne} from './harness.mjs';

const argv = process.argv.slice(2);
const opt = options(argv);
const native = path.resolve(argv[argv.indexOf('--native') + 1] || 'build/src/app/longhaul');
const MB = 1 << 20;

function print(name, value, unit) {
  console.log(JSON.stringify({name, value: Math.round(value * 1000) / 1000, unit}));
}

// The drive both builds run: engine on, gear in, throttle held.
const driveLines = [
  {at: 0.5, touch: 'EngnieStartButton'},
  {at: 1.5, touch: 'TutorialGearButton'},
  {at: 2.5, touch: 'ThrottlePedal', seconds: 60},
];

// Transfer size and time to the consent card: the players' page, a first visit.
async function firstVisit() {
  const g = await Game.open(opt, {page: 'index.html', wait: false});
  try {
    const cdp = await g.page.createCDPSession();
    await cdp.send('Network.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', e => { bytes += e.encodedDataLength; });
    await g.page.evaluateOnNewDocument(() => {
      // The first frame drawn after the start-up scene (the consent card) loaded.
      for (const level of ['log', 'info', 'warn', 'error']) {
        const write = console[level];
        console[level] = function (...a) {
          if (!window.consentShown && String(a[0]).includes('Scene loaded: 0 StartUp'))
            requestAnimationFrame(() => requestAnimationFrame(() => { window.consentShown = performance.now(); }));
          return write.apply(this, a);
        };
      }
    });
    await g.page.goto(g.url, {waitUntil: 'load'});
    await g.waitFor(() => g.page.evaluate(() => !!window.consentShown), 120, 'the consent card');
    await new Promise(r => setTimeout(r, 500));  // late requests (none expected) still count
    const ms = await g.page.evaluate(() => window.consentShown - performance.getEntriesByType('navigation')[0].responseStart);
    print('web_transfer_bytes', bytes, 'bytes');
    print('web_transfer_mb', bytes / MB, 'MB');
    print('web_first_byte_to_consent', ms, 'ms');
  } finally {
    await g.close();
  }
}

// Peak heap at quality 0, then the undrawn frame's CPU time on the same run.
async function playAtQualityZero() {
  const g = await Game.open(opt, {wait: false});
  try {
    await g.page.evaluateOnNewDocument(() => {
      Object.defineProperty(navigator, 'deviceMemory', {get: () => 1});
      // Chromium's used JavaScript heap counts the file system's contents
      // (array buffers) but not the wasm memory, which never shrinks.
      window.peakHeap = {js: 0, wasm: 0};
      setInterval(() => {
        const p = window.peakHeap;
        if (performance.memory) p.js = Math.max(p.js, performance.memory.usedJSHeapSize);
        if (typeof Module !== 'undefined' && Module.HEAP8) p.wasm = Math.max(p.wasm, Module.HEAP8.length);
      }, 50);
    });
    await g.page.goto(g.url);
    await g.waitFor(async () => (await g.call('longhaul_test_scene', 'number')) === 0, 120, 'the start-up scene');
    await toLevelOne(g);
    const quality = (await g.prefs()).QualitySettingIndex;
    await g.call('longhaul_test_script', 'string', driveLines.map(l => JSON.stringify(l)).join('\n'));
    await g.waitFor(async () => (await g.call('longhaul_test_time', 'number')) > 0, 10, 'the clock');
    const t0 = await g.call('longhaul_test_time', 'number');
    await g.waitFor(async () => (await g.call('longhaul_test_time', 'number')) > t0 + 8, 300, 'eight seconds of driving');
    const peak = await g.page.evaluate(() => window.peakHeap);
    print('web_quality_level', quality ?? -1, 'level');
    print('web_peak_js_heap_quality_0', peak.js / MB, 'MB');
    print('web_peak_wasm_memory_quality_0', peak.wasm / MB, 'MB');
    print('web_peak_heap_quality_0', (peak.js + peak.wasm) / MB, 'MB');
    // Steady driving: 600 frames (10 s) while the throttle is still held.
    const ms = await g.call('longhaul_test_run_undrawn', 'number', 600);
    return ms / 600;
  } finally {
    await g.close();
  }
}

// The desktop build headless, same level and drive: frames 480 to 1080
// (8 s to 18 s after the drive began, as in the browser), as the difference of two runs.
function nativeFrame() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'longhaul-bench-'));
  const script = path.join(dir, 'drive.jsonl');
  fs.writeFileSync(script, driveLines.map(l => JSON.stringify(l)).join('\n') + '\n');
  const run = frames => {
    const t0 = process.hrtime.bigint();
    execFileSync(native, ['--headless', '--scene', '8', '--level', '0', '--frames', String(frames), '--script', script,
                          '--data-dir', path.join(dir, 'data')], {stdio: 'ignore'});
    return Number(process.hrtime.bigint() - t0) / 1e6;
  };
  // The navigation mesh's cache, as the browser had it, and the same quality (a 1 GB phone's).
  execFileSync(native, ['--headless', '--scene', '8', '--level', '0', '--frames', '60', '--device-memory', '1000',
                        '--data-dir', path.join(dir, 'data')], {stdio: 'ignore'});
  const best = frames => Math.min(run(frames), run(frames), run(frames));
  const ms = (best(1080) - best(480)) / 600;
  fs.rmSync(dir, {recursive: true, force: true});
  return ms;
}

await firstVisit();
const web = await playAtQualityZero();
const desk = nativeFrame();
print('web_undrawn_gameplay_frame', web, 'ms');
print('native_headless_gameplay_frame', desk, 'ms');
print('web_to_native_frame_ratio', desk > 0 ? web / desk : 0, 'x');
