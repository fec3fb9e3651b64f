// Runs a DOS batch file on an emulated PC (DOSBox-X compiled to WebAssembly, from the npm
// package "emulators") with a chosen processor, headless, and returns when the batch has ended.
//
//   node run_dos.js --cputype 8086|80186|286|386 [--cycles N] [--timeout SECONDS]
//                   [--first PROGRAM.COM] [--screenshot FILE.png@MILLISECONDS]...
//                   [--key-at MILLISECONDS]... [--until MILLISECONDS] [--no-fpu] WORKDIR
//
// WORKDIR holds TEST.BAT and whatever it runs; its files become drive C:, and the files the batch
// writes or changes are copied back into it, as a mounted folder would have them. --first puts a
// program on the drive and runs it before the batch (the invalid-opcode trap, TRAP6.COM). A
// screenshot is taken that many milliseconds after the start, and a key (the space bar) pressed
// at each --key-at. --until ends the run that long after the start, as if the batch had ended,
// for a batch that never comes back (one that boots the emulated PC from a disk image with
// DOSBox-X's BOOT); --no-fpu leaves the emulated PC without a coprocessor. The emulator's output
// goes to WORKDIR/emulator.log.
//
// Exit status: 0 when the batch ended, 124 when the timeout came first, 3 when the emulator
// itself failed (DOSBox-X's WebAssembly build now and then traps in its own DOS code, whatever
// the program does; run again), 2 for bad use.
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const CpuTypes = ["8086", "80186", "286", "386"];
// What the emulator's console shows when the batch has ended.
const DoneMarker = "The batch has ended.";
const PollMillis = 100;
const EmulatorFailed = 3;
// js-dos's own key code for the space bar.
const SpaceKey = 32;

function fail(message) {
  process.stderr.write(`run_dos.js: ${message}\n`);
  process.exit(2);
}

function parseArguments(argv) {
  const options = { cycles: 30000, timeout: 60, screenshots: [], keys: [] };
  const rest = [];
  for (let i = 0; i < argv.length; ++i) {
    const value = () => {
      if (i + 1 >= argv.length) fail(`${argv[i]} needs a value`);
      return argv[++i];
    };
    const whole = (text, what) => {
      if (!/^[0-9]+$/.test(text)) fail(`not a number of ${what}: ${text}`);
      return Number(text);
    };
    const millis = (text) => whole(text, "milliseconds");
    switch (argv[i]) {
      case "--cputype": options.cputype = value(); break;
      case "--cycles": options.cycles = whole(value(), "cycles"); break;
      case "--timeout": options.timeout = whole(value(), "seconds"); break;
      case "--screenshot": {
        const [file, at] = value().split("@");
        if (!file || at === undefined) fail("--screenshot takes FILE.png@MILLISECONDS");
        options.screenshots.push({ file: path.resolve(file), at: millis(at) });
        break;
      }
      case "--key-at": options.keys.push(millis(value())); break;
      case "--first": options.first = path.resolve(value()); break;
      case "--until": options.until = millis(value()); break;
      case "--no-fpu": options.noFpu = true; break;
      default: rest.push(argv[i]);
    }
  }
  if (!CpuTypes.includes(options.cputype)) fail(`--cputype must be one of ${CpuTypes.join(", ")}`);
  if (rest.length !== 1) fail("usage: run_dos.js --cputype TYPE [options] WORKDIR");
  options.work = path.resolve(rest[0]);
  if (!fs.existsSync(path.join(options.work, "TEST.BAT"))) fail(`${options.work} has no TEST.BAT`);
  return options;
}

// The same machine as the DOSBox tests use (an S3 VGA, 4 MB, the normal core, no sound), with
// the processor chosen.
function configuration(options) {
  return [
    "[dosbox]", "machine=svga_s3", "memsize=4",
    "[cpu]", "core=normal", `cputype=${options.cputype}`, `cycles=fixed ${options.cycles}`,
    ...(options.noFpu ? ["fpu=false"] : []),
    "[mixer]", "nosound=true",
    "[sblaster]", "sbtype=none", "[gus]", "gus=false",
    "[speaker]", "pcspeaker=false", "tandy=off",
    "[midi]", "mpu401=none",
    "[dos]", "xms=false", "ems=false", "umb=false",
    "[autoexec]", "@ECHO OFF", "mount c .", "c:", ...(options.first ? [path.basename(options.first)] : []), "CALL TEST.BAT", `ECHO ${DoneMarker}`,
    "",
  ].join("\r\n");
}

// Each file in a buffer of its own: the emulator hands over a view's whole underlying buffer,
// and Node's small buffers share one pool.
function ownBytes(buffer) {
  const bytes = new Uint8Array(buffer.length);
  bytes.set(buffer);
  return bytes;
}

function readWorkFiles(work) {
  const files = new Map();
  for (const name of fs.readdirSync(work)) {
    const full = path.join(work, name);
    if (fs.statSync(full).isFile()) files.set(name, ownBytes(fs.readFileSync(full)));
  }
  return files;
}

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

// An RGBA picture as an 8-bit RGB PNG.
function encodePng(width, height, rgba) {
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y) {
    const row = y * (width * 3 + 1);
    for (let x = 0; x < width; ++x) {
      for (let c = 0; c < 3; ++c) rows[row + 1 + x * 3 + c] = rgba[(y * width + x) * 4 + c];
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk("IHDR", header), pngChunk("IDAT", zlib.deflateSync(rows)), pngChunk("IEND", Buffer.alloc(0)),
  ]);
}

async function topLevelFiles(ci) {
  const tree = await ci.fsTree();
  return (tree.nodes || []).filter((node) => node.nodes === null).map((node) => node.name);
}

// DOSBox-X's WebAssembly build yields to JavaScript through Asyncify, and a "skippable" yield
// (one it takes when 24 ms have passed since the last) can come from inside DOS code that
// Asyncify did not instrument, such as the console device's write or closing a file: then it
// traps ("RuntimeError: unreachable") in about one run in four that changes the video mode or
// clears the screen. Headless, nothing needs those yields (the emulator still yields where it
// must, to keep its pace), so the emulator's own script is loaded with them skipped.
function loadEmulatorWithoutSkippableSleeps(dist) {
  const file = path.join(dist, "wdosbox-x.js");
  const skippable = "if(!nonSkippable&&now-Module.last_wakeup<24){return}";
  const source = fs.readFileSync(file, "utf8");
  if (source.split(skippable).length !== 2) {
    fail(`${file} is not the emulator this driver knows (its sleep is not where it was)`);
  }
  const Module = require("module");
  const loaded = new Module(file, module);
  loaded.filename = file;
  loaded.paths = Module._nodeModulePaths(dist);
  loaded._compile(source.replace(skippable, "if(!nonSkippable){return}"), file);
  loaded.loaded = true;
  require.cache[file] = loaded;
}

const sleep = (millis) => new Promise((resolve) => setTimeout(resolve, millis));

async function main() {
  const options = parseArguments(process.argv.slice(2));
  // The folder npm installed the package into: DOS_EMULATOR_FOLDER, or this one.
  const home = path.resolve(process.env.DOS_EMULATOR_FOLDER || __dirname);
  const dist = path.join(home, "node_modules", "emulators", "dist");
  if (!fs.existsSync(path.join(dist, "emulators.js"))) {
    fail(`the emulator is not installed in ${home} (npm ci there)`);
  }
  // The package is written for a browser: it draws screenshots into an ImageData.
  globalThis.ImageData = class {
    constructor(data, width, height) {
      Object.assign(this, { data, width, height });
    }
  };
  loadEmulatorWithoutSkippableSleeps(dist);
  require(path.join(dist, "emulators.js"));
  const emulators = globalThis.emulators;
  emulators.pathPrefix = dist + "/";

  // The first program counts as already there, so that it is not copied back.
  const before = readWorkFiles(options.work);
  if (options.first) before.set(path.basename(options.first), ownBytes(fs.readFileSync(options.first)));
  const init = [...before].map(([name, contents]) => ({ path: name, contents }));
  init.push({ dosboxConf: configuration(options), jsdosConf: { version: "8" } });
  const log = fs.createWriteStream(path.join(options.work, "emulator.log"));
  const ci = await emulators.dosboxXNode(init);
  let ended = false;
  ci.events().onStdout((message) => {
    log.write(message + "\n");
    if (message.includes(DoneMarker)) ended = true;
  });
  const started = Date.now();

  const pending = [...options.screenshots].sort((a, b) => a.at - b.at);
  const keys = [...options.keys].sort((a, b) => a - b);
  while (Date.now() - started < options.timeout * 1000) {
    const elapsed = Date.now() - started;
    while (pending.length > 0 && pending[0].at <= elapsed) {
      const shot = pending.shift();
      const picture = await ci.screenshot();
      fs.writeFileSync(shot.file, encodePng(picture.width, picture.height, picture.data));
    }
    while (keys.length > 0 && keys[0] <= elapsed) {
      keys.shift();
      ci.simulateKeyPress(SpaceKey);
    }
    if (options.until !== undefined && elapsed >= options.until) ended = true;
    if (ended) break;
    await sleep(PollMillis);
  }

  for (const name of await topLevelFiles(ci)) {
    const contents = Buffer.from(await ci.fsReadFile(name));
    const old = before.get(name);
    if (old === undefined || Buffer.compare(contents, Buffer.from(old)) !== 0) {
      fs.writeFileSync(path.join(options.work, name), contents);
    }
  }
  await new Promise((resolve) => log.end(resolve));
  await ci.exit().catch(() => {});
  if (!ended) {
    process.stderr.write(`the emulated ${options.cputype} did not end the batch within ${options.timeout} s\n`);
    process.exit(124);
  }
  process.exit(0);
}

// The emulator's own faults are WebAssembly traps, which surface as exceptions outside any
// promise of ours; its code is one long line, which Node would print whole. Anything else is a
// fault of this driver or of how it was called, which running again would not mend.
function stopOnFault(error) {
  const text = String((error && error.stack) || error).split("\n").slice(0, 4).join("\n");
  if (error instanceof WebAssembly.RuntimeError) {
    process.stderr.write(`run_dos.js: the emulator failed: ${text}\n`);
    process.exit(EmulatorFailed);
  }
  process.stderr.write(`run_dos.js: ${text}\n`);
  process.exit(1);
}
process.on("uncaughtException", stopOnFault);
process.on("unhandledRejection", stopOnFault);
main().catch(stopOnFault);
