// The program's side of the page: it runs in a worker of its own and paints its picture there,
// into the page's canvas handed over to it, so that the page's own thread has nothing to do from
// one frame to the next and the browser takes each new picture without laying out the page.
// What it says to the page and hears from it is declared in page_messages.js.
'use strict';

// Started from this function's text, with pageChannel's and the module's factory's (a page
// opened from file:// may not load a worker from a file).
function runProgram() {
  'use strict';
  const page = pageChannel(self, 'worker', 'page');
  let canvas = null;
  let context = null;
  let hooked = {};
  const inputs = [];
  let hidden = false;
  let shownAgain = null;  // ends the program's wait while the page is hidden
  let program = null;  // the module, once it can place its picture
  let viewport = null;

  // The program fits the picture to the viewport and paints it, sharp, into its memory
  // (page_picture.h); the worker puts what changed into the canvas at each browser frame.
  function fitPicture() {
    if (program && viewport) {
      program._FitPagePicture(viewport.width, viewport.height);
    }
  }

  function placePicture(x, y, width, height, canvasWidth, canvasHeight) {
    canvas.width = canvasWidth;
    canvas.height = canvasHeight;
    page.send('placed', { x, y, width, height });
  }

  function showNewestFrame() {
    if (program) {
      program._PaintPagePicture();
    }
    requestAnimationFrame(showNewestFrame);
  }

  function start({ parameters, canvas: given, hidden: startsHidden, hooked: hooks }) {
    if (typeof WebAssembly !== 'object') {
      page.send('failed', { reason: 'it has no WebAssembly, or has it turned off' });
      return;
    }
    canvas = given;
    hidden = startsHidden;
    hooked = hooks;
    context = canvas.getContext('2d');
    requestAnimationFrame(showNewestFrame);
    const cannotRun = (error) => page.send('failed', { reason: `${error.message || error}` });
    // The page's side of page_bridge.cpp.
    const module = {
      // The module, inflated from its compressed copy in dotcloud.js (inline_program.js).
      instantiateWasm(imports, receive) {
        const packed = Uint8Array.from(atob(DotCloudWasm), (c) => c.charCodeAt(0));
        new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate')))
          .arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports))
          .then(({ instance }) => receive(instance), cannotRun);
        return {};
      },
      parameters,
      takeInput: () => inputs.shift(),
      discardInput: () => { inputs.length = 0; },
      showFrame(frame, palette) {
        if (hooked.frame) {
          page.send('frame', { frame: frame.slice(), palette: palette.slice() });
        }
      },
      openPicture() {
        program = module;
        fitPicture();
      },
      placePicture,
      putPicture: (image, x, y, width, height) =>
        context.putImageData(image, 0, 0, x, y, width, height),
      // While the page is hidden nothing is shown, so nothing runs: the program waits on.
      whenShown: () => hidden && new Promise(resume => { shownAgain = resume; }),
      showScreen: (graphics) => page.send('screen', { graphics }),
      write: (text) => page.send('text', { text }),
      retrace(due, returned) {
        if (hooked.retrace) {
          page.send('retrace', { due, returned });
        }
      },
      ended: (exitCode, how) => page.send('ended', { exitCode, how }),
      refused: (line) => page.send('refused', { line }),
    };
    DotCloudProgram(module).catch(cannotRun);
  }

  page.take({
    start,
    viewport(size) {
      viewport = size;
      fitPicture();
    },
    input: ({ input }) => { inputs.push(input); },
    visibility(fields) {
      ({ hidden } = fields);
      if (!hidden && shownAgain) {
        shownAgain();
        shownAgain = null;
      }
    },
  });
}
