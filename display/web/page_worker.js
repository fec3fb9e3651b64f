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
  let newest = null;  // the newest finished frame and its palette
  let fresh = false;
  let hooked = {};
  const inputs = [];
  let hidden = false;
  let shownAgain = null;  // ends the program's wait while the page is hidden
  let program = null;  // the module, once it can place its picture
  let viewport = null;

  // The picture in device pixels: each of its pixels is the frame's pixel it lies in, or where
  // frame pixels meet inside it, their mix by the share each has of it, so that all are the same
  // size, sharp but for the blended edge. Where the picture's width is a whole multiple of the
  // frame's, the picture is only as wide as the frame and the browser widens it with hard edges
  // (page.css). Only what a changed frame pixel reaches is painted and put again. The program
  // places the picture (FitPagePicture) before its first frame.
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

  function fitPicture() {
    if (program && viewport) {
      program._FitPagePicture(viewport.width, viewport.height);
    }
  }

  // The picture's place in the viewport, as the program fitted it.
  function placePicture(width, height, x, y, w, h) {
    if (!shown) {
      frameWidth = width;
      frameHeight = height;
      shown = new Uint8Array(width * height);
      shownWords = new Uint32Array(shown.buffer, 0, shown.length >> 2);
    }
    page.send('placed', { x, y, width: w, height: h });
    canvas.width = w % frameWidth ? w : frameWidth;
    canvas.height = Math.max(1, h);
    picture = new ImageData(canvas.width, canvas.height);
    pixels = new Uint32Array(picture.data.buffer);
    columns = shares(canvas.width, frameWidth);
    rows = shares(canvas.height, frameHeight);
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
    // The page's side of page_bridge.cpp.
    const module = {
      parameters,
      takeInput: () => inputs.shift(),
      discardInput: () => { inputs.length = 0; },
      showFrame(frame, palette) {
        newest = { frame, palette };
        fresh = true;
        if (hooked.frame) {
          page.send('frame', { frame: frame.slice(), palette: palette.slice() });
        }
      },
      openPicture() {
        program = module;
        fitPicture();
      },
      placePicture,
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
    DotCloudProgram(module).catch((error) => page.send('failed', { reason: `${error.message || error}` }));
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
