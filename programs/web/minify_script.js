// Writes OUTPUT, the scripts INPUT... one after another, as small as terser makes them, with
// their names shortened where nothing outside a function sees them.
//   node minify_script.js OUTPUT INPUT...
'use strict';
const fs = require('fs');
const { minify } = require('terser');

const [output, ...inputs] = process.argv.slice(2);
const source = inputs.map((input) => fs.readFileSync(input, 'utf8')).join('\n');
// The page starts its worker from the text of emscripten's module factory, which names
// _scriptDir from the function around it; the worker declares that name itself.
minify(source, { ecma: 2020, compress: { passes: 2 }, mangle: { reserved: ['_scriptDir'] } })
  .then(({ code }) => {
    fs.writeFileSync(`${output}.part`, code);
    fs.renameSync(`${output}.part`, output);
  })
  .catch((error) => {
    console.error(`terser could not minify ${inputs.join(' ')}: ${error.message || error}`);
    process.exit(1);
  });
