// The browser's side of the page: starts the program the address names, shows its newest
// finished frame at each browser frame, passes it keys, clicks and taps, offers fullscreen, says
// how it ended and offers to start it again or the other one.
'use strict';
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

  const screen = document.getElementById('screen');
  const textScreen = document.getElementById('console');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const fullscreen = document.getElementById('fullscreen');
  const other = document.getElementById('other');
  const address = [...new URLSearchParams(window.location.search)];
  // Tests set window.dotcloudTestHook before the page loads: frame(frame, palette) for every
  // finished frame, retrace(dueMillis, returnedMillis) for every paced retrace.
  const hook = window.dotcloudTestHook || {};

  // The frame at its own size, then enlarged by whole numbers with hard edges, then brought to
  // the picture's shape (4:3) smoothly: every pixel the same size, sharp but for a blended edge.
  // The program says the frame's size and the picture's step before its first frame.
  const frameCanvas = document.createElement('canvas');
  const frameContext = frameCanvas.getContext('2d');
  let frameImage = null;
  let framePixels = null;
  let step = null;  // the picture's width and height in lowest terms
  const colours = new Uint32Array(256);
  const littleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;
  const enlarged = document.createElement('canvas');

  let run = null;
  // The program the address names; a malformed name is the program's to refuse.
  const named = address.find(([name]) => name === 'build');
  const addressBuild = named && named[1] === Builds[1] ? Builds[1] : Builds[0];

  function describeFrame(width, height, stepWidth, stepHeight) {
    frameCanvas.width = width;
    frameCanvas.height = height;
    frameImage = frameContext.createImageData(width, height);
    framePixels = new Uint32Array(frameImage.data.buffer);
    step = { width: stepWidth, height: stepHeight };
    fitPicture();
  }

  function fitPicture() {
    if (!step) {
      return;
    }
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(window.innerWidth * ratio);
    const height = Math.floor(window.innerHeight * ratio);
    // The program's WholeSteps and Centre, as for every picture of the frame.
    const steps = Math.min(Math.floor(width / step.width), Math.floor(height / step.height));
    const w = steps * step.width;
    const h = steps * step.height;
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

  // Ctrl, Alt and Meta combinations are the browser's (zoom, tabs), but AltGr, seen as Ctrl+Alt.
  function isBrowserKey(event) {
    return BrowserKeys.has(event.key) || event.metaKey ||
           ((event.ctrlKey || event.altKey) && !event.getModifierState('AltGraph'));
  }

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
    } else if (event.target.closest?.('button') && (event.key === 'Enter' || event.key === ' ')) {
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
    if (event.target.closest?.('button')) {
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
    const thisRun = {
      inputs: [], frame: null, palette: null, fresh: false, over: false, endedBy: null,
    };
    const parameters = parametersFor(chosen);
    run = thisRun;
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
    try {
      DotCloudProgram({
        parameters,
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
        ended(exitCode, how) {
          document.body.dataset.exitCode = exitCode;
          const said = how === 'key' ? (thisRun.endedBy || Endings[how]) : Endings[how];
          end(thisRun, 'ended', `${chosen} ended ${said} with exit code ${exitCode}.`);
          other.textContent = `Start ${chosen === Builds[0] ? Builds[1] : Builds[0]}`;
          again.hidden = false;
          other.hidden = false;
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
  again.addEventListener('click', () => start(document.body.dataset.build));
  other.addEventListener('click', () => start(document.body.dataset.build === Builds[0] ?
                                              Builds[1] : Builds[0]));
  fullscreen.addEventListener('click', toggleFullscreen);
  fullscreen.hidden = !document.fullscreenEnabled;
  showPointer();
  fitPicture();
  requestAnimationFrame(showNewestFrame);
  start(addressBuild);
})();
