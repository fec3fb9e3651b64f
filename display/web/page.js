// The browser's side of the page: starts the program, shows its newest finished frame at each
// browser frame, passes it keys, clicks and taps, and says how it ended.
'use strict';
(() => {
  const EndedByKey = 0;
  const EndedByBreak = 255;
  // Keys the BIOS keeps in its shift flags rather than in the keystroke buffer.
  const ShiftKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
    'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol', 'SymbolLock']);

  const screen = document.getElementById('screen');
  const textScreen = document.getElementById('console');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  // Tests set window.dotcloudTestHook before the page loads: frame(frame, palette) for every
  // finished frame, retrace(dueMillis, returnedMillis) for every paced retrace.
  const hook = window.dotcloudTestHook || {};

  // The program says the picture's step before its first frame, and scales the frame to the
  // canvas itself; its pixels, over the program's memory.
  let step = null;  // the picture's width and height in lowest terms
  let picture = null;

  let run = null;

  function describeFrame(width, height, stepWidth, stepHeight) {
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
    if (run && run.program) {
      paintPicture(run.program);
    }
  }

  function paintPicture(program) {
    if (typeof program._PaintPagePicture !== 'function') {
      return;
    }
    const { width, height } = screen;
    const at = program._PaintPagePicture(width, height) / 4;
    const [pixels, count] = program.HEAP32.subarray(at, at + 2);
    // Memory grows, a resize lays the pixels out afresh.
    if (!picture || picture.data.buffer !== program.HEAPU8.buffer ||
        picture.data.byteOffset !== pixels || picture.width !== width ||
        picture.height !== height) {
      picture = new ImageData(
        new Uint8ClampedArray(program.HEAPU8.buffer, pixels, width * height * 4), width, height);
    }
    const context = screen.getContext('2d');
    for (let i = 0; i < count; i++) {
      const [x, y, w, h] = program.HEAP32.subarray(at + 2 + 4 * i, at + 6 + 4 * i);
      context.putImageData(picture, 0, 0, x, y, w, h);
    }
  }

  function showNewestFrame() {
    if (run && run.fresh) {
      run.fresh = false;
      paintPicture(run.program);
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

  function takeKey(event) {
    if (!run || run.over) {
      return;
    }
    if (isCtrlBreak(event)) {
      event.preventDefault();
      run.inputs.push('break');
    } else if (!ShiftKeys.has(event.key)) {
      run.inputs.push(event.key.length === 1 ? event.key.charCodeAt(0) : 0);
    }
  }

  function takeClick(event) {
    if (run && !run.over && event.target !== again) {
      run.inputs.push('click');
    }
  }

  function end(thisRun, state, line) {
    thisRun.over = true;
    document.body.dataset.state = state;
    status.textContent = line;
  }

  function start() {
    const thisRun = { inputs: [], program: null, fresh: false, over: false };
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
      thisRun.program = {
        parameters: [...new URLSearchParams(window.location.search)],
        takeInput: () => thisRun.inputs.shift(),
        discardInput: () => { thisRun.inputs.length = 0; },
        showFrame(frame, palette) {
          thisRun.fresh = true;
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
          const how = exitCode === EndedByBreak ? 'after a Ctrl-Break' :
                      exitCode === EndedByKey ? 'by a key' : '';
          end(thisRun, 'ended', `dotcloud ended ${how} with exit code ${exitCode}.`);
          again.hidden = false;
        },
        refused(line) {
          document.body.dataset.exitCode = 1;
          end(thisRun, 'refused', line);
        },
      };
      DotCloudProgram(thisRun.program).catch(cannotRun);
    } catch (error) {
      cannotRun(error);
    }
  }

  window.addEventListener('resize', fitPicture);
  window.addEventListener('keydown', takeKey);
  window.addEventListener('pointerdown', takeClick);
  again.addEventListener('click', start);
  fitPicture();
  requestAnimationFrame(showNewestFrame);
  start();
})();
