// A desktop of the tests' own, on which browsers run in real windows as on a
// player's machine: an Xvfb server that repeats no held key, Openbox as its
// window manager (which gives a window fullscreen when the page asks), and a
// PulseAudio server whose one sink plays into nothing, so that a browser's
// sound runs as it does with a sound card. Each is started here, in a
// folder of its own, and stopped with the tests; each start is waited on
// with a bound, and a failure says what did not come up.
import {spawn, spawnSync} from 'node:child_process';
import {closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

// A start takes a second or two on a quiet machine.
const START_BOUND_MS = 60_000;
// A question to the sound server.
const ASK_BOUND_MS = 10_000;
const SCREEN = {width: 1280, height: 1024};

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Polls `ready()` until it holds; `child` ending first, or the bound
// passing, is an error that names `what` and shows its log.
async function waitFor(what, child, log, ready) {
  const deadline = Date.now() + START_BOUND_MS;
  while (Date.now() < deadline) {
    if (child.failed) {
      throw new Error(`${what} could not be run: ${child.failed.message}`);
    }
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`${what} ended (${child.exitCode ?? child.signalCode}): ${readFileSync(log, 'utf8')}`);
    }
    if (await ready()) {
      return;
    }
    await sleep(50);
  }
  throw new Error(`${what} did not come up within ${START_BOUND_MS / 1000} s: ${readFileSync(log, 'utf8')}`);
}

// `command` started with its output in `log`, and a pipe as its descriptor 3.
function start(command, args, {env, log}) {
  const output = openSync(log, 'a');
  try {
    const child = spawn(command, args, {env, stdio: ['ignore', output, output, 'pipe']});
    child.on('error', (error) => {
      child.failed = error;
    });
    return child;
  } finally {
    closeSync(output);
  }
}

export class Desktop {
  constructor() {
    this.folder = mkdtempSync(join(tmpdir(), 'zarkovane-desktop-'));
    this.processes = [];
    this.screen = SCREEN;
    // What a browser started on this desktop needs in its environment.
    this.env = null;
  }

  static async start() {
    const desktop = new Desktop();
    // Gone with the tests, however they end: the browsers on it end with
    // their X server.
    process.once('exit', () => desktop.stop());
    try {
      await desktop.#startX();
      await desktop.#startWindowManager();
      await desktop.#startSound();
    } catch (error) {
      desktop.stop();
      throw error;
    }
    return desktop;
  }

  log(name) {
    return join(this.folder, `${name}.log`);
  }

  // Xvfb takes the first free display and writes its number to the pipe
  // once it accepts clients; -r: no key repeats itself while held.
  async #startX() {
    const log = this.log('xvfb');
    const {width, height} = this.screen;
    const server = start('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp',
      '-noreset', '-r'], {env: process.env, log});
    this.processes.push(server);
    let announced = '';
    server.stdio[3].on('data', (chunk) => {
      announced += chunk;
    });
    await waitFor('Xvfb (Debian package xvfb)', server, log, () => announced.includes('\n'));
    this.display = `:${announced.trim()}`;
    const repeat = spawnSync('xset', ['q'], {env: {...process.env, DISPLAY: this.display}, encoding: 'utf8',
      timeout: START_BOUND_MS});
    if (!/auto repeat:\s+off/.test(repeat.stdout)) {
      throw new Error(`the X server on ${this.display} repeats held keys: ${repeat.stdout}${repeat.stderr}`);
    }
  }

  // Openbox runs its start-up command once it manages the screen.
  async #startWindowManager() {
    const log = this.log('openbox');
    const ready = join(this.folder, 'openbox-ready');
    const manager = start('openbox', ['--sm-disable', '--startup', `touch ${ready}`],
      {env: {...process.env, DISPLAY: this.display}, log});
    this.processes.push(manager);
    await waitFor('Openbox (Debian package openbox)', manager, log, () => existsSync(ready));
  }

  // A private PulseAudio with a null sink, reached through its own socket.
  async #startSound() {
    const log = this.log('pulseaudio');
    const home = join(this.folder, 'pulse');
    mkdirSync(home);
    const socket = join(home, 'native');
    const env = {...process.env, HOME: home, XDG_RUNTIME_DIR: home, PULSE_RUNTIME_PATH: home};
    delete env.DISPLAY;
    const sound = start('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
      '--load=module-null-sink sink_name=speakers',
      `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`], {env, log});
    this.processes.push(sound);
    this.pulseServer = `unix:${socket}`;
    await waitFor('PulseAudio (Debian package pulseaudio)', sound, log,
      () => spawnSync('pactl', ['--server', this.pulseServer, 'info'],
        {stdio: 'ignore', timeout: ASK_BOUND_MS}).status === 0);
    this.env = {...process.env, DISPLAY: this.display, PULSE_SERVER: this.pulseServer};
  }

  // Whether some program's sound is playing through the speakers now.
  soundPlaying() {
    const listed = spawnSync('pactl', ['--server', this.pulseServer, '--format=json', 'list', 'sinks'],
      {encoding: 'utf8', timeout: ASK_BOUND_MS});
    return listed.status === 0 && JSON.parse(listed.stdout).some((sink) => sink.state === 'RUNNING');
  }

  stop() {
    for (const child of this.processes.reverse()) {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill();
      }
    }
    this.processes = [];
    rmSync(this.folder, {recursive: true, force: true, maxRetries: 3});
  }
}
