// Writes the program's WebAssembly into its script: SCRIPT gets one more line, DotCloudWasm, the
// module WASM compressed by zlib and written in base64, and WASM is removed. Inline, the page
// loads from file:// as well as from a web server; compressed, it takes little over half of what
// emscripten's own inline copy (base64 of the module as it is) would.
//   node inline_program.js SCRIPT WASM
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const [script, wasm] = process.argv.slice(2);
const packed = zlib.deflateSync(fs.readFileSync(wasm), { level: 9 }).toString('base64');
fs.writeFileSync(`${script}.part`, `${fs.readFileSync(script, 'utf8')}\nvar DotCloudWasm="${packed}";\n`);
fs.renameSync(`${script}.part`, script);
fs.unlinkSync(wasm);
