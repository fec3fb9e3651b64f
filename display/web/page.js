// The browser's side of the page: starts the program, shows its newest finished frame at each
// browser frame, passes it keys, clicks and taps (but not the keys the browser keeps for itself),
// offers fullscreen, and says how it ended.
'use strict';
(() => {
  const EndedByKey = 0;
  const EndedByBreak = 255;
  // Keys the BIOS keeps in its shift flags rather than in the keystroke buffer.
  const ShiftKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
    'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol', 'SymbolLock']);
  // Keys a browser keeps for itself (reload, fullscreen, its tools, moving the focus): a user
  // pressing them means the browser, not the demo.
  const BrowserKeys = new Set(['F5', 'F11', 'F12', 'Tab', 'BrowserBack', 'BrowserForward',
    'BrowserRefresh', 'BrowserHome', 'BrowserSearch', 'BrowserFavorites', 'ContextMenu',
    'AudioVolumeUp', 'AudioVolumeDown', 'AudioVolumeMute']);
  // A second press this soon after the first, near it, is a double click: fullscreen, not an end.
  const DoubleClickMillis = 400;
  const DoubleClickPixels = 16;
  // The fullscreen button and the mouse cursor go after this long without moving.
  const PointerIdleMillis = 2000;
  // A press this soon after the page took the focus is the press that gave it the focus.
  const FocusingPressMillis = 300;

  const screen = document.getElementById('screen');
  const textScreen = document.getElementById('console');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const fullscreen = document.getElementById('fullscreen');
  // Tests set window.dotcloudTestHook before the page loads: frame(frame, palette) for every
  // finished frame, retrace(dueMillis, returnedMillis) for every paced retrace.
  const hook = window.dotcloudTestHook || {};

  // The frame at its own size, then enlarged by whole numbers with hard edges, then brought to
  // the picture's shape (4:3) smoothly: every pixel the same size, sharp but for a blended edge.
  // The program says the sizes before its first frame.
  const frameCanvas = document.createElement('canvas');
  const frameContext = frameCanvas.getContext('2d');
  let frameImage = null;
  let framePixels = null;
  let shape = null;  // the picture's width and height in lowest terms
  const colours = new Uint32Array(256);
  const littleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;
  const enlarged = document.createElement('canvas');

  let run = null;

  function describeFrame(width, height, aspectWidth, aspectHeight) {
    frameCanvas.width = width;
    frameCanvas.height = height;
    frameImage = frameContext.createImageData(width, height);
    framePixels = new Uint32Array(frameImage.data.buffer);
    const divisor = (a, b) => (b === 0 ? a : divisor(b, a % b));
    const common = divisor(aspectWidth, aspectHeight);
    shape = { width: aspectWidth / common, height: aspectHeight / common };
    fitPicture();
  }

  function fitPicture() {
    if (!shape) {
      return;
    }
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(window.innerWidth * ratio);
    const height = Math.floor(window.innerHeight * ratio);
    let w = width - width % shape.width;
    let h = w / shape.width * shape.height;
    if (h > height) {
      h = height - height % shape.height;
      w = h / shape.height * shape.width;
    }
    screen.width = w;
    screen.height = h;
    Object.assign(screen.style, {
      width: `${w / ratio}px`, height: `${h / ratio}px`,
      left: `${(width - w) / 2 / ratio}px`, top: `${(height - h) / 2 / ratio}px`,
    });
    enlarged.width = frameCanvas.width * Math.max(1, Math.floor(w / frameCanvas.width));
    enlarged.height = frameCanvas.height * Math.max(1, Math.floor(h / frameCanvas.height));
    paintPicture();
  }

  function paintPicture() {
    const hard = enlarged.getContext('2d');
    hard.imageSmoothingEnabled = false;
    hard.drawImage(frameCanvas, 0, 0, enlarged.width, enlarged.height);
    const soft = screen.getContext('2d');
    soft.imageSmoothingEnabled = true;
    soft.imageSmoothingQuality = 'low';
    soft.drawImage(enlarged, 0, 0, screen.width, screen.height);
  }

  // Each frame byte through the palette, as the pixel's RGBA word.
  function convertFrame(frame, palette) {
    for (let i = 0; i < 256; i++) {
      const [r, g, b] = palette.subarray(i * 3, i * 3 + 3);
      colours[i] = littleEndian ? (0xFF000000 | b << 16 | g << 8 | r) >>> 0 :
                                  (r << 24 | g << 16 | b << 8 | 0xFF) >>> 0;
    }
    for (let i = 0; i < framePixels.length; i++) {
      framePixels[i] = colours[frame[i]];
    }
  }

  function showNewestFrame() {
    if (run && run.fresh) {
      run.fresh = false;
      convertFrame(run.frame, run.palette);
      frameContext.putImageData(frameImage, 0, 0);
      paintPicture();
    }
    requestAnimationFrame(showNewestFrame);
  }

  function showScreen(graphics) {
    screen.hidden = !graphics;
    textScreen.hidden = graphics;
    if (graphics) {
      textScreen.textContent = '';
    }
  }

  function isCtrlBreak(event) {
    return event.key === 'Cancel' ||
           (event.ctrlKey && (event.code === 'Pause' || event.code === 'KeyC' ||
                              event.key === 'c' || event.key === 'C'));
  }

  // Ctrl, Alt and Meta combinations are the browser's and the desktop's (zoom, tabs, history);
  // AltGr, which some layouts need to type a character and browsers report as Ctrl+Alt, is not.
  function isBrowserKey(event) {
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    return BrowserKeys.has(event.key) || event.metaKey ||
           ((event.ctrlKey || event.altKey) && !altGraph);
  }

  // The first input that reaches the run is the one that ends it.
  function pass(thisRun, input, how) {
    thisRun.endedBy = thisRun.endedBy || how;
    thisRun.inputs.push(input);
  }

  function takeKey(event) {
    if (!run || run.over) {
      return;
    }
    if (isCtrlBreak(event)) {
      event.preventDefault();
      pass(run, 'break', 'after a Ctrl-Break');
    } else if (event.target.closest && event.target.closest('button') &&
               (event.key === 'Enter' || event.key === ' ')) {
      // The button the focus is on takes these, as a button does.
    } else if (!ShiftKeys.has(event.key) && !isBrowserKey(event)) {
      pass(run, event.key.length === 1 ? event.key.charCodeAt(0) : 0, 'by a key');
    }
  }

  // Whether the page had the keyboard focus before this press: one that only brings the page
  // to the front ends nothing, as a click into another window does not act on it.
  let focusedSince = document.hasFocus() ? -Infinity : Infinity;
  window.addEventListener('blur', () => { focusedSince = Infinity; });
  window.addEventListener('focus', (event) => { focusedSince = event.timeStamp; });

  function isFocusingPress(event) {
    return event.timeStamp < focusedSince + FocusingPressMillis || !document.hasFocus();
  }

  // A click or tap ends the run once it is plain it is no double click.
  let pending = null;

  function takePress(event) {
    if (event.target.closest && event.target.closest('button')) {
      return;
    }
    if (isFocusingPress(event)) {
      focusedSince = -Infinity;
      return;
    }
    if (pending && event.timeStamp - pending.at < DoubleClickMillis &&
        Math.hypot(event.clientX - pending.x, event.clientY - pending.y) < DoubleClickPixels) {
      clearTimeout(pending.timer);
      pending = null;
      toggleFullscreen();
      return;
    }
    if (pending) {
      clearTimeout(pending.timer);
    }
    const thisRun = run;
    const how = event.pointerType === 'touch' || event.pointerType === 'pen' ? 'by a tap' :
                                                                               'by a click';
    pending = {
      at: event.timeStamp, x: event.clientX, y: event.clientY,
      timer: setTimeout(() => {
        pending = null;
        if (thisRun && !thisRun.over) {
          pass(thisRun, 'click', how);
        }
      }, DoubleClickMillis),
    };
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.fullscreenEnabled) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // The button shows while the pointer moves and fades when it rests, the cursor with it.
  let idleTimer = 0;

  function showPointer() {
    document.body.classList.remove('idle');
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => document.body.classList.add('idle'), PointerIdleMillis);
  }

  function labelFullscreen() {
    const label = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
    fullscreen.setAttribute('aria-label', label);
    fullscreen.title = `${label} (or double-click the picture)`;
  }

  function end(thisRun, state, line) {
    thisRun.over = true;
    document.body.dataset.state = state;
    status.textContent = line;
  }

  function start() {
    const thisRun = {
      inputs: [], frame: null, palette: null, fresh: false, over: false, endedBy: null,
    };
    run = thisRun;
    document.body.dataset.state = 'running';
    delete document.body.dataset.exitCode;
    status.textContent = '';
    again.hidden = true;
    textScreen.textContent = '';
    showScreen(false);
    const cannotRun = (error) => {
      document.body.dataset.exitCode = 1;
      end(thisRun, 'failed', `dotcloud cannot run in this browser: ${error.message || error}`);
    };
    try {
      DotCloudProgram({
        parameters: [...new URLSearchParams(window.location.search)],
        takeInput: () => thisRun.inputs.shift(),
        discardInput: () => { thisRun.inputs.length = 0; },
        showFrame(frame, palette) {
          Object.assign(thisRun, { frame, palette, fresh: true });
          if (hook.frame) {
            hook.frame(frame, palette);
          }
        },
        describeFrame,
        showScreen,
        write(text) { textScreen.textContent += text; },
        retrace(due, returned) {
          if (hook.retrace) {
            hook.retrace(due, returned);
          }
        },
        ended(exitCode) {
          document.body.dataset.exitCode = exitCode;
          // A key that a test control made is a key too.
          const how = exitCode === EndedByBreak ? 'after a Ctrl-Break' :
                      exitCode === EndedByKey ? (thisRun.endedBy || 'by a key') : '';
          end(thisRun, 'ended', `dotcloud ended ${how} with exit code ${exitCode}.`);
          again.hidden = false;
        },
        refused(line) {
          document.body.dataset.exitCode = 1;
          end(thisRun, 'refused', line);
        },
      }).catch(cannotRun);
    } catch (error) {
      cannotRun(error);
    }
  }

  window.addEventListener('resize', fitPicture);
  window.addEventListener('keydown', takeKey);
  window.addEventListener('pointerdown', takePress);
  window.addEventListener('pointermove', showPointer);
  document.addEventListener('fullscreenchange', labelFullscreen);
  again.addEventListener('click', start);
  fullscreen.addEventListener('click', toggleFullscreen);
  fullscreen.hidden = !document.fullscreenEnabled;
  labelFullscreen();
  showPointer();
  fitPicture();
  requestAnimationFrame(showNewestFrame);
  start();
})();
