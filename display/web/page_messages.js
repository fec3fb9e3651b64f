// The messages between the page (page.js) and the program's worker (page_worker.js), the one
// place that says what either side may tell the other: each message's name and its fields. A
// message goes as its name and its fields' values in the order declared here, so that neither
// side can send a field the other does not read.
'use strict';

// Both sides start with this function: the worker from its text, the page by calling it.
function pageChannel(port, sends, takes) {
  const Messages = {
    page: {
      // First, once: the address's parameters as [name, value] pairs; the canvas handed over
      // to the worker; whether the page is hidden; which test hooks the page has
      // ({frame, retrace}, page.js).
      start: ['parameters', 'canvas', 'hidden', 'hooked'],
      // The viewport in device pixels, at the start and whenever it changes.
      viewport: ['width', 'height'],
      // A key's character code (0 where it has none in a byte), 'click' or 'break'.
      input: ['input'],
      // Whether the page is hidden now.
      visibility: ['hidden'],
    },
    worker: {
      // The picture's place in the viewport, in device pixels.
      placed: ['x', 'y', 'width', 'height'],
      // A finished frame and its palette, copied, for the frame hook.
      frame: ['frame', 'palette'],
      // When a paced retrace was due and when its wait returned, for the retrace hook.
      retrace: ['due', 'returned'],
      // The picture in mode 13h, the text screen in any other mode.
      screen: ['graphics'],
      // Text the program writes to the text screen.
      text: ['text'],
      // How the program ended: its exit code and key, ctrl-break or no-coprocessor.
      ended: ['exitCode', 'how'],
      // The line that refuses the address; nothing runs.
      refused: ['line'],
      // Why the program cannot run in this browser.
      failed: ['reason'],
    },
  };
  return {
    send(name, fields, transfer = []) {
      port.postMessage([name, ...Messages[sends][name].map((field) => fields[field])], transfer);
    },
    // handlers[name](fields) for each message taken; a message without a handler is dropped.
    take(handlers) {
      port.onmessage = ({ data: [name, ...values] }) => {
        const fields = {};
        Messages[takes][name].forEach((field, i) => { fields[field] = values[i]; });
        if (handlers[name]) {
          handlers[name](fields);
        }
      };
    },
  };
}
