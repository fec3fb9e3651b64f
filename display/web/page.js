// The page's side: it starts the program the address names in a worker of its own
// (page_worker.js), passes it keys, clicks and taps and the viewport's size, places the picture
// where the program fitted it, offers fullscreen, says how it ended and offers to start it
// again or the other one. What it says to the worker and hears from it is declared in
// page_messages.js.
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
  const ButtonGapPixels = 12;  // between the fullscreen button and the edge of the viewport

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
  const workerSource = URL.createObjectURL(new Blob(
    [`var _scriptDir,DotCloudProgram=${DotCloudProgram},DotCloudWasm="${DotCloudWasm}";` +
     `${pageChannel};(${runProgram})();`],
    { type: 'text/javascript' }));
  // The program the address names; a malformed name is the program's to refuse.
  const named = address.find(([name]) => name === 'build');
  const addressBuild = named && named[1] === Builds[1] ? Builds[1] : Builds[0];
  let ratio = 1;  // device pixels to a CSS pixel, when the viewport was last measured

  // The viewport in device pixels, for the program to fit its picture to.
  function measureViewport() {
    ratio = window.devicePixelRatio || 1;
    run.channel.send('viewport', { width: Math.floor(window.innerWidth * ratio),
                                   height: Math.floor(window.innerHeight * ratio) });
  }

  // The browser places the picture on whole CSS pixels, so it is put on one, to the left and up.
  function placePicture({ x, y, width, height }) {
    const left = Math.floor(x / ratio);
    const top = Math.floor(y / ratio);
    Object.assign(screen.style, {
      width: `${width / ratio}px`, height: `${height / ratio}px`, left: `${left}px`,
      top: `${top}px`,
    });
    placeButton(left, top, width / ratio, height / ratio);
  }

  // The fullscreen button goes in a corner of the margin beside, above or below the picture,
  // never over it; where no margin holds it, there is none, and a double click still goes
  // fullscreen.
  function placeButton(left, top, width, height) {
    fullscreen.hidden = false;
    const room = (size) => size >= ButtonGapPixels * 2 +
                               Math.max(fullscreen.offsetWidth, fullscreen.offsetHeight);
    const right = window.innerWidth - left - width;
    const below = window.innerHeight - top - height;
    const place = room(right) || room(top) ? 'top' : room(below) ? 'bottom' : null;
    Object.assign(fullscreen.style, {
      right: `${ButtonGapPixels}px`,
      top: place === 'top' ? `${ButtonGapPixels}px` : '',
      bottom: place === 'bottom' ? `${ButtonGapPixels}px` : '',
    });
    fullscreen.hidden = !place || !document.fullscreenEnabled;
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
    thisRun.channel.send('input', { input });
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

  // The address names the program running, so that a reload or a bookmark runs it again.
  let addressed = addressBuild;

  function nameInAddress(chosen) {
    if (chosen !== addressed) {
      addressed = chosen;
      history.replaceState(history.state, '', `?${new URLSearchParams(parametersFor(chosen))}`);
    }
  }

  function start(chosen) {
    nameInAddress(chosen);
    if (run) {
      run.worker.terminate();
      // A canvas is handed to one worker only.
      const fresh = screen.cloneNode(false);
      screen.replaceWith(fresh);
      screen = fresh;
    }
    const thisRun = { worker: null, channel: null, over: false, endedBy: null };
    run = thisRun;
    document.body.dataset.state = 'running';
    document.body.dataset.build = chosen;
    delete document.body.dataset.exitCode;
    status.textContent = '';
    again.hidden = true;
    other.hidden = true;
    textScreen.textContent = '';
    showScreen(false);
    const cannotRun = (reason) => {
      document.body.dataset.exitCode = 1;
      end(thisRun, 'failed', `dotcloud cannot run in this browser: ${reason}`);
    };
    try {
      const canvas = screen.transferControlToOffscreen();
      thisRun.worker = new Worker(workerSource);
      thisRun.worker.onerror = (event) => cannotRun(event.message || 'its worker stopped');
      thisRun.channel = pageChannel(thisRun.worker, 'page', 'worker');
      thisRun.channel.take({
        placed: placePicture,
        frame: hook.frame && (({ frame, palette }) => hook.frame(frame, palette)),
        retrace: hook.retrace && (({ due, returned }) => hook.retrace(due, returned)),
        screen: ({ graphics }) => showScreen(graphics),
        text: ({ text }) => { textScreen.textContent += text; },
        ended({ exitCode, how }) {
          document.body.dataset.exitCode = exitCode;
          const said = how === 'key' ? (thisRun.endedBy || Endings[how]) : Endings[how];
          end(thisRun, 'ended', `${chosen} ended ${said} with exit code ${exitCode}.`);
          other.textContent = `Start ${chosen === Builds[0] ? Builds[1] : Builds[0]}`;
          again.hidden = false;
          other.hidden = false;
        },
        refused({ line }) {
          document.body.dataset.exitCode = 1;
          end(thisRun, 'refused', line);
        },
        failed: ({ reason }) => cannotRun(reason),
      });
      thisRun.channel.send('start', {
        parameters: parametersFor(chosen), canvas, hidden: document.hidden,
        hooked: { frame: !!hook.frame, retrace: !!hook.retrace },
      }, [canvas]);
      measureViewport();
    } catch (error) {
      cannotRun(error.message || error);
    }
  }

  window.addEventListener('resize', () => run.channel && measureViewport());
  window.addEventListener('keydown', takeKey);
  window.addEventListener('pointerdown', takePress);
  window.addEventListener('pointermove', showPointer);
  again.addEventListener('click', () => start(document.body.dataset.build));
  other.addEventListener('click', () => start(document.body.dataset.build === Builds[0] ?
                                              Builds[1] : Builds[0]));
  fullscreen.addEventListener('click', toggleFullscreen);
  document.addEventListener('visibilitychange', () => {
    if (run.channel) {
      run.channel.send('visibility', { hidden: document.hidden });
    }
  });
  // Served over https or from localhost the page can be installed, and once visited opens with
  // no network; from file:// there is nothing to install, nor a manifest the browser would read.
  if (window.location.protocol !== 'file:' && navigator.serviceWorker) {
    document.head.append(Object.assign(document.createElement('link'),
                                       { rel: 'manifest', href: 'dotcloud.webmanifest' }));
    navigator.serviceWorker.register('service_worker.js').catch(() => {});
  }
  showPointer();
  start(addressBuild);
})();
