// The page's two threads. The program runs in a worker of its own and paints its picture there,
// into the page's canvas handed over to it: the page's own thread then has nothing to do from
// one frame to the next, and the browser takes each new picture without laying out the page.
// The page keeps the address, the input, the fitting of the picture, fullscreen and the end.
'use strict';

// The worker, started from this function's text with the module's factory (a page opened from
// file:// may not load a worker from a file).
function runProgram() {
  'use strict';
  let screen = null;
  let newest = null;  // the newest finished frame and its palette
  let fresh = false;
  let hooked = {};
  const inputs = [];
  let hidden = false;
  let shownAgain = null;  // ends the program's wait while the page is hidden

  // The picture in device pixels: each of its pixels is the frame's pixel it lies in, or where
  // frame pixels meet inside it, their mix by the share each has of it, so that all are the same
  // size, sharp but for the blended edge. Where the picture's width is a whole multiple of the
  // frame's, the picture is only as wide as the frame and the browser widens it with hard edges
  // (page.css). Only what a changed frame pixel reaches is painted and put again. The program
  // says the frame's size before its first frame, and the page then how large the picture is.
  let frameWidth = 0;
  let frameHeight = 0;
  let shown = null;  // the frame and the palette as painted
  let shownWords = null;
  const shownPalette = new Uint8Array(768);
  let context = null;
  let picture = null;
  let pixels = null;
  let columns = null;  // the picture's columns and rows, as shares() gives them
  let rows = null;
  const colours = new Uint32Array(256);
  const littleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

  function describeFrame(width, height, stepWidth, stepHeight) {
    frameWidth = width;
    frameHeight = height;
    shown = new Uint8Array(width * height);
    shownWords = new Uint32Array(shown.buffer, 0, shown.length >> 2);
    postMessage({ step: { width: stepWidth, height: stepHeight } });
  }

  // The picture's size in device pixels, as the page fitted it to the viewport.
  function sizePicture([w, h]) {
    screen.width = w % frameWidth ? w : frameWidth;
    screen.height = Math.max(1, h);
    picture = new ImageData(screen.width, screen.height);
    pixels = new Uint32Array(picture.data.buffer);
    columns = shares(screen.width, frameWidth);
    rows = shares(screen.height, frameHeight);
    paintPicture(shown, shownPalette, true);
  }

  // For each of size pixels across the picture (or down it): the frame's pixel at its start, the
  // next one (at the end the same one), and the first one's share of it in 256ths.
  function shares(size, frameSize) {
    const table = new Int32Array(size * 3);
    for (let i = 0; i < size; i++) {
      const first = Math.floor(i * frameSize / size);
      table.set([first, Math.min(first + 1, frameSize - 1),
                 Math.round(Math.min(1, (first + 1) * size / frameSize - i) * 256)], i * 3);
    }
    return table;
  }

  // Two colours mixed, share/256 of the first: every other byte at once.
  function mix(a, b, share) {
    const rest = 256 - share;
    return ((a & 0xFF00FF) * share + (b & 0xFF00FF) * rest >>> 8 & 0xFF00FF) |
           ((a >>> 8 & 0xFF00FF) * share + (b >>> 8 & 0xFF00FF) * rest & 0xFF00FF00);
  }

  function colourAt(frame, column, row) {
    return colours[frame[rows[row] * frameWidth + columns[column]]];
  }

  // Each frame byte through the palette, as the pixel's RGBA word, where the frame or the
  // palette changed or all is asked for.
  function paintPicture(frame, palette, all) {
    if (all || palette.some((value, i) => value !== shownPalette[i])) {
      for (let i = 0; i < 256; i++) {
        const [r, g, b] = palette.subarray(i * 3, i * 3 + 3);
        colours[i] = littleEndian ? (0xFF000000 | b << 16 | g << 8 | r) >>> 0 :
                                    (r << 24 | g << 16 | b << 8 | 0xFF) >>> 0;
      }
      shownPalette.set(palette);
      all = true;
    }
    const width = picture.width;
    const height = picture.height;
    let left = width;
    let right = 0;
    let top = height;
    let bottom = 0;
    // Four bytes at a time where they are the same, as nearly all are, when the frame's place
    // allows.
    const words = frame.byteOffset % 4 || frame.length % 4 ? null :
                  new Uint32Array(frame.buffer, frame.byteOffset, frame.length >> 2);
    for (let i = 0; i < frame.length; i++) {
      if (!all && words && !(i & 3) && words[i >> 2] === shownWords[i >> 2]) {
        i += 3;
      } else if (all || frame[i] !== shown[i]) {
        const x = i % frameWidth;
        const y = (i - x) / frameWidth;
        const start = Math.floor(x * width / frameWidth);
        const end = Math.ceil((x + 1) * width / frameWidth);
        const first = Math.floor(y * height / frameHeight);
        const last = Math.ceil((y + 1) * height / frameHeight);
        for (let row = first * 3; row < last * 3; row += 3) {
          for (let column = start * 3; column < end * 3; column += 3) {
            pixels[row / 3 * width + column / 3] = mix(
              mix(colourAt(frame, column, row), colourAt(frame, column + 1, row),
                  columns[column + 2]),
              mix(colourAt(frame, column, row + 1), colourAt(frame, column + 1, row + 1),
                  columns[column + 2]),
              rows[row + 2]);
          }
        }
        left = Math.min(left, start);
        right = Math.max(right, end);
        top = Math.min(top, first);
        bottom = Math.max(bottom, last);
      }
    }
    shown.set(frame);
    if (right > left) {
      context.putImageData(picture, 0, 0, left, top, right - left, bottom - top);
    }
  }

  function showNewestFrame() {
    if (fresh && picture) {
      fresh = false;
      paintPicture(newest.frame, newest.palette, false);
    }
    requestAnimationFrame(showNewestFrame);
  }

  onmessage = ({ data }) => {
    if (data.start) {
      ({ screen, hooked, hidden } = data.start);
      context = screen.getContext('2d');
      requestAnimationFrame(showNewestFrame);
      DotCloudProgram({
        parameters: data.start.parameters,
        takeInput: () => inputs.shift(),
        discardInput: () => { inputs.length = 0; },
        showFrame(frame, palette) {
          newest = { frame, palette };
          fresh = true;
          if (hooked.frame) {
            postMessage({ frame: [frame.slice(), palette.slice()] });
          }
        },
        describeFrame,
        // While the page is hidden nothing is shown, so nothing runs: the program waits on.
        whenShown: () => hidden && new Promise(shown => { shownAgain = shown; }),
        showScreen: (graphics) => postMessage({ graphics }),
        write: (text) => postMessage({ text }),
        retrace(due, returned) {
          if (hooked.retrace) {
            postMessage({ retrace: [due, returned] });
          }
        },
        ended: (exitCode, how) => postMessage({ ended: [exitCode, how] }),
        refused: (line) => postMessage({ refused: line }),
      }).catch((error) => postMessage({ failed: `${error.message || error}` }));
    } else if (data.size) {
      sizePicture(data.size);
    } else if ('input' in data) {
      inputs.push(data.input);
    } else if ('hidden' in data) {
      hidden = data.hidden;
      if (!hidden && shownAgain) {
        shownAgain();
        shownAgain = null;
      }
    }
  };
}

// The page's thread: starts the program the address names, fits its picture to the viewport,
// passes it keys, clicks and taps, offers fullscreen, says how it ended and offers to start it
// again or the other one.
(() => {
  const Endings = { 'key': 'by a key', 'ctrl-break': 'after a Ctrl-Break',
    'no-coprocessor': 'without a coprocessor' };
  const Builds = ['dotcloud', 'dotcloud87'];
  // Keys the BIOS keeps in its shift flags rather than in the keystroke buffer.
  const ShiftKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
    'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol', 'SymbolLock']);
  // Keys that mean the browser, not the demo.
  const BrowserKeys = new Set(['F5', 'F11', 'F12', 'Tab', 'ContextMenu']);
  const DoubleClickMillis = 400;
  const PointerIdleMillis = 2000;
  const FocusingPressMillis = 300;

  let screen = document.getElementById('screen');
  const textScreen = document.getElementById('console');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const fullscreen = document.getElementById('fullscreen');
  const other = document.getElementById('other');
  const address = [...new URLSearchParams(window.location.search)];
  // Tests set window.dotcloudTestHook before the page loads: frame(frame, palette) for every
  // finished frame, retrace(dueMillis, returnedMillis) for every paced retrace.
  const hook = window.dotcloudTestHook || {};

  let run = null;
  let step = null;  // the picture's width and height in lowest terms, as the program says
  const workerSource = URL.createObjectURL(new Blob(
    [`var _scriptDir,DotCloudProgram=${DotCloudProgram};(${runProgram})();`],
    { type: 'text/javascript' }));
  // The program the address names; a malformed name is the program's to refuse.
  const named = address.find(([name]) => name === 'build');
  const addressBuild = named && named[1] === Builds[1] ? Builds[1] : Builds[0];

  // The program's WholeSteps and Centre, as for every picture of the frame; the browser places
  // the picture on whole CSS pixels, so it is put on one, to the left and up.
  function fitPicture() {
    if (!step) {
      return;
    }
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(window.innerWidth * ratio);
    const height = Math.floor(window.innerHeight * ratio);
    const steps = Math.min(Math.floor(width / step.width), Math.floor(height / step.height));
    const w = steps * step.width;
    const h = steps * step.height;
    Object.assign(screen.style, {
      width: `${w / ratio}px`, height: `${h / ratio}px`,
      left: `${Math.floor((width - w) / 2 / ratio)}px`,
      top: `${Math.floor((height - h) / 2 / ratio)}px`,
    });
    run.worker.postMessage({ size: [w, h] });
  }

  function showScreen(graphics) {
    screen.hidden = !graphics;
    textScreen.hidden = graphics;
    if (graphics) {
      textScreen.textContent = '';
    }
  }

  // The window and the document have no closest().
  function onButton(event) {
    return event.target instanceof Element && event.target.closest('button');
  }

  function isCtrlBreak(event) {
    return event.key === 'Cancel' ||
           (event.ctrlKey && (event.code === 'Pause' || event.code === 'KeyC' ||
                              event.key === 'c' || event.key === 'C'));
  }

  // Ctrl, Alt and Meta combinations are the browser's (zoom, tabs), but AltGr, seen as Ctrl+Alt.
  function isBrowserKey(event) {
    return BrowserKeys.has(event.key) || event.metaKey ||
           ((event.ctrlKey || event.altKey) && !event.getModifierState('AltGraph'));
  }

  function pass(thisRun, input, how) {
    thisRun.endedBy = thisRun.endedBy || how;
    thisRun.worker.postMessage({ input });
  }

  function takeKey(event) {
    if (!run || run.over) {
      return;
    }
    if (isCtrlBreak(event)) {
      event.preventDefault();
      pass(run, 'break', 'after a Ctrl-Break');
    } else if (onButton(event) && (event.key === 'Enter' || event.key === ' ')) {
      // The focused button takes these.
    } else if (!ShiftKeys.has(event.key) && !isBrowserKey(event)) {
      pass(run, event.key.length === 1 ? event.key.charCodeAt(0) : 0, 'by a key');
    }
  }

  // A press that brings the page the focus ends nothing, as a click into another window.
  let focusedSince = document.hasFocus() ? -Infinity : Infinity;
  window.addEventListener('blur', () => { focusedSince = Infinity; });
  window.addEventListener('focus', (event) => { focusedSince = event.timeStamp; });

  // A click ends the run once it is plain it is no double click (fullscreen).
  let pending = 0;

  function takePress(event) {
    if (onButton(event)) {
      return;
    }
    if (event.timeStamp < focusedSince + FocusingPressMillis) {
      focusedSince = -Infinity;
      return;
    }
    const thisRun = run;
    const how = event.pointerType === 'mouse' ? 'by a click' : 'by a tap';
    if (pending) {
      clearTimeout(pending);
      pending = 0;
      toggleFullscreen();
      return;
    }
    pending = setTimeout(() => {
      pending = 0;
      if (thisRun && !thisRun.over) {
        pass(thisRun, 'click', how);
      }
    }, DoubleClickMillis);
  }

  function toggleFullscreen() {
    (document.fullscreenElement ? document.exitFullscreen() :
                                  document.documentElement.requestFullscreen()).catch(() => {});
  }

  // The button and the cursor show while the pointer moves.
  let idleTimer = 0;

  function showPointer() {
    document.body.classList.remove('idle');
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => document.body.classList.add('idle'), PointerIdleMillis);
  }

  function end(thisRun, state, line) {
    thisRun.over = true;
    document.body.dataset.state = state;
    status.textContent = line;
  }

  // The address's parameters as they stand for the program it names; another program takes
  // the build's place in them.
  function parametersFor(chosen) {
    if (chosen === addressBuild) {
      return address;
    }
    const parameters = address.map(([name, value]) => [name, name === 'build' ? chosen : value]);
    return named ? parameters : [...parameters, ['build', chosen]];
  }

  function start(chosen) {
    if (run) {
      run.worker.terminate();
      // A canvas is handed to one worker only.
      const fresh = screen.cloneNode(false);
      screen.replaceWith(fresh);
      screen = fresh;
    }
    const thisRun = { worker: null, over: false, endedBy: null };
    run = thisRun;
    step = null;
    document.body.dataset.state = 'running';
    document.body.dataset.build = chosen;
    delete document.body.dataset.exitCode;
    status.textContent = '';
    again.hidden = true;
    other.hidden = true;
    textScreen.textContent = '';
    showScreen(false);
    const cannotRun = (error) => {
      document.body.dataset.exitCode = 1;
      end(thisRun, 'failed', `dotcloud cannot run in this browser: ${error.message || error}`);
    };
    const take = ({ data }) => {
      if (data.step) {
        ({ step } = data);
        fitPicture();
      } else if (data.frame && hook.frame) {
        hook.frame(...data.frame);
      } else if (data.retrace && hook.retrace) {
        hook.retrace(...data.retrace);
      } else if ('graphics' in data) {
        showScreen(data.graphics);
      } else if ('text' in data) {
        textScreen.textContent += data.text;
      } else if (data.ended) {
        const [exitCode, how] = data.ended;
        document.body.dataset.exitCode = exitCode;
        const said = how === 'key' ? (thisRun.endedBy || Endings[how]) : Endings[how];
        end(thisRun, 'ended', `${chosen} ended ${said} with exit code ${exitCode}.`);
        other.textContent = `Start ${chosen === Builds[0] ? Builds[1] : Builds[0]}`;
        again.hidden = false;
        other.hidden = false;
      } else if ('refused' in data) {
        document.body.dataset.exitCode = 1;
        end(thisRun, 'refused', data.refused);
      } else if ('failed' in data) {
        cannotRun(data.failed);
      }
    };
    try {
      const canvas = screen.transferControlToOffscreen();
      thisRun.worker = new Worker(workerSource);
      thisRun.worker.onerror = (event) => cannotRun(event.message || 'its worker stopped');
      thisRun.worker.onmessage = take;
      thisRun.worker.postMessage({
        start: { parameters: parametersFor(chosen), screen: canvas, hidden: document.hidden,
                 hooked: { frame: !!hook.frame, retrace: !!hook.retrace } },
      }, [canvas]);
    } catch (error) {
      cannotRun(error);
    }
  }

  window.addEventListener('resize', fitPicture);
  window.addEventListener('keydown', takeKey);
  window.addEventListener('pointerdown', takePress);
  window.addEventListener('pointermove', showPointer);
  again.addEventListener('click', () => start(document.body.dataset.build));
  other.addEventListener('click', () => start(document.body.dataset.build === Builds[0] ?
                                              Builds[1] : Builds[0]));
  fullscreen.addEventListener('click', toggleFullscreen);
  fullscreen.hidden = !document.fullscreenEnabled;
  document.addEventListener('visibilitychange', () => {
    if (run.worker) {
      run.worker.postMessage({ hidden: document.hidden });
    }
  });
  showPointer();
  start(addressBuild);
})();
