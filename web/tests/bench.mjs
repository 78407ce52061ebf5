// The browser build's figures, one JSON line each ({"name","value","unit"},
// as longhaul --bench prints them):
//   node web/tests/bench.mjs --build DIR --node-modules DIR --native PATH/TO/longhaul
// - web_transfer_bytes: what the page downloads (wasm, data, JavaScript,
//   page), compressed as web/serve.mjs serves it (gzip); budget 8 MB
// - web_first_byte_to_consent: the page's first byte to the first frame that
//   shows the consent card, on loopback
// - web_autopilot_gameplay_frame, autopilot_gameplay_frame and their ratio:
//   the CPU time of one 1/60 s frame of career level 1 driven to its end by
//   the autopilot, undrawn and silent (headless), in the browser and in the
//   desktop build's own bench (longhaul --bench) on this machine; budget 2x
// - web_peak_heap_quality_0: the page's peak JavaScript heap (its files'
//   contents included) plus its wasm memory, on a 1 GB phone (navigator.deviceMemory 1:
//   quality 0), through the menus to level 1 and driving it; budget 200 MB
// - web_longest_loading_frame_quality_0: the longest frame (CPU time) of the
//   loading screen while level 1's gameplay scene loads, on that phone
import {execFileSync} from 'node:child_process';
import path from 'node:path';
import {Game, options, startLines, toLevelOne} from './harness.mjs';

const argv = process.argv.slice(2);
const opt = options(argv);
const native = path.resolve(argv[argv.indexOf('--native') + 1] || 'build/src/app/longhaul');
const MB = 1 << 20;

function print(name, value, unit) {
  console.log(JSON.stringify({name, value: Math.round(value * 1000) / 1000, unit}));
}

// The drive on the 1 GB phone: the job taken, engine on, gear in, throttle held.
const driveLines = [...startLines, {at: 0.8, touch: 'ThrottlePedal', seconds: 60}];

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

// Peak heap at quality 0.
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
    const loading = JSON.parse(await g.call('longhaul_test_frame_ms', 'string', 7));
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
    print('web_loading_frames_quality_0', loading.frames, 'frames');
    print('web_longest_loading_frame_quality_0', loading.max_ms, 'ms');
  } finally {
    await g.close();
  }
}

// Level 1 by the autopilot, headless: in a page of the browser build (at
// this machine's memory, as the desktop bench picks its quality) and in the
// desktop build's bench, twice each; the quicker counts.
async function autopilotFrame() {
  let best = null;
  for (let i = 0; i < 2; ++i) {
    const g = await Game.open(opt);
    try {
      const r = JSON.parse(await g.call('longhaul_test_autopilot_frame'));
      if (!r || !r.completed) throw new Error('the autopilot did not complete level 1 in the browser: ' + JSON.stringify(r));
      if (!best || r.ms_per_frame < best) best = r.ms_per_frame;
    } finally {
      await g.close();
    }
  }
  return best;
}

function nativeAutopilotFrame() {
  let best = null;
  for (let i = 0; i < 2; ++i) {
    const out = execFileSync(native, ['--bench'], {env: {...process.env, LONGHAUL_BENCH_ONLY: 'gameplay'}, encoding: 'utf8'});
    const line = out.split('\n').find(l => l.includes('"autopilot_gameplay_frame"'));
    if (!line) throw new Error('the desktop bench printed no autopilot_gameplay_frame');
    const ms = JSON.parse(line).value;
    if (best === null || ms < best) best = ms;
  }
  return best;
}

await firstVisit();
await playAtQualityZero();
const web = await autopilotFrame();
const desk = nativeAutopilotFrame();
print('web_autopilot_gameplay_frame', web, 'ms');
print('autopilot_gameplay_frame', desk, 'ms');
print('web_to_native_frame_ratio', desk > 0 ? web / desk : 0, 'x');
