// The game's pace in the browser, read off the first wave: after the intro
// every row comes down exactly 2 pixels a step until it reaches its place,
// so the bottom edge of the lowest enemies tells how many steps the game has
// taken since the intro ended. The edge is read from the canvas right after
// the game has drawn a frame, with that frame's time stamp. Shared by the
// pace test and the web benchmark.
import {ENEMY_COLORS, hold, inPage, SHIP_ROW, waitForScreen, waitFrames} from './support.mjs';

// The steps since the intro ended that put the lowest enemies' bottom edge
// on `bottom`, or null where that edge tells nothing. Row r (1 to 5) starts
// 50 r pixels above the screen and stops 50 r pixels below its top; the
// enemies are 40 pixels tall, so a row's bottom edge lies 39 pixels below its
// top. While a row that has stopped is the lowest one, the edge stands still
// (at 89, 139, 189 and 239) and says nothing of time. Row 5 is not read: by
// then the formation may have stepped down.
export function stepsForBottom(bottom) {
  const rowsLanded = bottom < 89 ? 0 : Math.floor((bottom - 89) / 50) + 1;
  if (bottom < 0 || rowsLanded > 3 || (rowsLanded > 0 && (bottom - 89) % 50 === 0)) {
    return null;
  }
  // The lowest row is row rowsLanded + 1: its top is -50 (rowsLanded + 1) + 2 s.
  return (bottom - 39 + 50 * (rowsLanded + 1)) / 2;
}

// In the page, at the next frame the game draws: that frame's time stamp
// (ms) and the lowest of the canvas's top 260 rows with 20 or more pixels of
// the enemies' colours (-1 for none), and the longest wait between two
// frames since the last reading. Null for a frame in which the game drew
// nothing.
function readNextFrame(enemyColors) {
  return new Promise((done) => requestAnimationFrame((stamp) => {
    const longestGap = window.__probe.longestGap;
    window.__probe.longestGap = 0;
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
    const width = canvas.width;
    const rows = 260;
    const pixels = new Uint8Array(width * rows * 4);
    // The buffer's rows run from the bottom of the canvas up.
    gl.readPixels(0, canvas.height - rows, width, rows, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    if (pixels[3] === 0) {
      done(null);  // the drawing buffer was cleared: no step in this frame
      return;
    }
    const enemies = new Set(enemyColors.map(([r, g, b]) => (r << 16) | (g << 8) | b));
    const isEnemy = (r, g, b) => enemies.has((r << 16) | (g << 8) | b);
    for (let row = 0; row < rows; ++row) {
      let count = 0;
      for (let i = row * width * 4; i < (row + 1) * width * 4; i += 4) {
        count += isEnemy(pixels[i], pixels[i + 1], pixels[i + 2]) ? 1 : 0;
      }
      if (count >= 20) {
        done({stamp, longestGap, bottom: rows - 1 - row});
        return;
      }
    }
    done({stamp, longestGap, bottom: -1});
  }));
}

// The game may drop steps when the browser falls behind: a frame that comes
// more than four steps after the one before takes four steps and lets the
// rest go. The rate is therefore taken over the stretches between readings in
// which no frame came that late: they show the clock, not the machine.
const LATE_FRAME_MS = 4 * 1000 / 60;

// Plays a freshly loaded game through its first wave and measures its pace:
// `rate`, the steps a second over the stretches without a late frame, which
// add up to `steps` over `seconds`; `overall`, the steps a second over the
// whole wave, late frames and all; and the readings themselves.
export async function measurePace(page) {
  // Out of the formation's line of fire at the left edge, so that no hit
  // ends the game while the wave comes in.
  await hold(page, 'ArrowLeft', () =>
    waitForScreen(page, 'the ship at the left edge', (shown) => shown.shipCenter(SHIP_ROW) <= 30));
  const readings = [];
  for (;;) {
    // A reading every few frames of the game's, leaving those between to it.
    await waitFrames(page, 3);
    const frame = await inPage(page, readNextFrame, ENEMY_COLORS);
    if (frame === null) {
      continue;
    }
    if (frame.bottom >= 239) {
      break;
    }
    readings.push({...frame, steps: stepsForBottom(frame.bottom)});
  }
  // From each reading that tells the steps to the next one that does.
  let steps = 0;
  let seconds = 0;
  let from = null;
  let late = false;
  for (const reading of readings) {
    late = late || reading.longestGap > LATE_FRAME_MS;
    if (reading.steps === null) {
      continue;
    }
    if (from !== null && !late) {
      steps += reading.steps - from.steps;
      seconds += (reading.stamp - from.stamp) / 1000;
    }
    from = reading;
    late = false;
  }
  const known = readings.filter((reading) => reading.steps !== null);
  const first = known[0];
  const last = known[known.length - 1];
  const overall = known.length > 1 ? (last.steps - first.steps) / ((last.stamp - first.stamp) / 1000) : NaN;
  return {rate: steps / seconds, steps, seconds, overall, readings};
}

// The steps the game takes at frames stamped `stamps` (ms, in order), as its
// step clock counts them (platform/web/step_clock.h: about 60 a second, a
// frame close to a whole step counting as one, and at most four in a frame,
// the time beyond them let go), from the first frame on.
export function stepsOfFrames(stamps) {
  const STEP_MS = 1000 / 60;
  const JITTER_MS = 2;
  const MAX_STEPS_PER_FRAME = 4;
  let steps = 0;
  let owed = 0;
  for (let i = 1; i < stamps.length; ++i) {
    owed += Math.max(0, stamps[i] - stamps[i - 1]);
    const due = Math.floor((owed + JITTER_MS) / STEP_MS);
    if (due > MAX_STEPS_PER_FRAME) {
      owed = 0;
      steps += MAX_STEPS_PER_FRAME;
    } else {
      owed -= due * STEP_MS;
      steps += due;
    }
  }
  return steps;
}

// In the page: from now on, every animation frame's time stamp (the game's
// frames: it asks for every one) and every long task (over 50 ms) of the
// main thread.
function startRecording() {
  const record = {stamps: [], longTasks: [], start: performance.now()};
  window.__busy = record;
  const tick = (stamp) => {
    if (window.__busy === record) {
      record.stamps.push(stamp);
      requestAnimationFrame(tick);
    }
  };
  requestAnimationFrame(tick);
  record.observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      record.longTasks.push(entry.duration);
    }
  });
  record.observer.observe({type: 'longtask'});
}

function stopRecording() {
  const record = window.__busy;
  window.__busy = null;
  record.observer.disconnect();
  return {stamps: record.stamps, longTasks: record.longTasks, wallMs: performance.now() - record.start};
}

// The main thread's busy time so far, in seconds, as the DevTools Protocol
// counts it (the time spent in tasks).
async function mainThreadSeconds(cdp) {
  const {metrics} = await cdp.send('Performance.getMetrics');
  return metrics.find((metric) => metric.name === 'TaskDuration').value;
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The functions that took the most of a CPU profile's time by themselves:
// [{name, share}], share of all the samples, the idle ones included.
function topFunctions({nodes, samples}, count) {
  const hits = new Map(nodes.map((node) => [node.id, 0]));
  for (const id of samples) {
    hits.set(id, hits.get(id) + 1);
  }
  const byName = new Map();
  for (const node of nodes) {
    const {functionName, url} = node.callFrame;
    const name = (functionName || '(anonymous)') + (url ? ` ${url.split('/').pop()}` : '');
    byName.set(name, (byName.get(name) || 0) + hits.get(node.id));
  }
  return [...byName].sort((a, b) => b[1] - a[1]).slice(0, count)
    .map(([name, n]) => ({name, share: n / samples.length}));
}

// Busy play for `seconds` of wall time in a game that has started, its
// processor slowed `rate` times by the DevTools Protocol: Fire held all the
// way, the ship swept from one edge to the other, a lost game restarted with
// R, and enemies on the screen from the intro's end on. Gives the steps a
// second, the frames a second, the main thread's share of the wall time,
// the long tasks' count and the longest one (ms); with `profile`, the
// functions that took the most time by themselves, from a CPU profile.
export async function measureBusyPlay(page, {rate = 1, seconds = 20, profile = false} = {}) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  await cdp.send('Emulation.setCPUThrottlingRate', {rate});
  try {
    await waitForScreen(page, 'the intro over', (shown) => shown.count(10, 10, 150, 30, [255, 255, 255]) > 100,
      300_000);
    await page.keyboard.down(' ');
    if (profile) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', {interval: 500});
      await cdp.send('Profiler.start');
    }
    const busyBefore = await mainThreadSeconds(cdp);
    await inPage(page, startRecording);
    const end = Date.now() + seconds * 1000;
    let direction = 'ArrowLeft';
    while (Date.now() < end) {
      await page.keyboard.down(direction);
      await sleep(Math.min(1500, Math.max(0, end - Date.now())));
      await page.keyboard.up(direction);
      direction = direction === 'ArrowLeft' ? 'ArrowRight' : 'ArrowLeft';
      if (await inPage(page, () => document.getElementById('playfield').dataset.screen === 'game-over')) {
        await hold(page, 'r', () => waitFrames(page, 3));
      }
    }
    const {stamps, longTasks, wallMs} = await inPage(page, stopRecording);
    const busy = await mainThreadSeconds(cdp) - busyBefore;
    const functions = profile ? topFunctions((await cdp.send('Profiler.stop')).profile, 15) : null;
    await page.keyboard.up(' ');
    // The steps and frames over the frames' own span of time.
    const framed = (stamps[stamps.length - 1] - stamps[0]) / 1000;
    return {
      rate,
      stepsPerSecond: stepsOfFrames(stamps) / framed,
      framesPerSecond: (stamps.length - 1) / framed,
      mainThreadShare: busy / (wallMs / 1000),
      longTasks: longTasks.length,
      longestTaskMs: Math.max(0, ...longTasks),
      seconds: wallMs / 1000,
      functions,
    };
  } finally {
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
    await cdp.detach();
  }
}
