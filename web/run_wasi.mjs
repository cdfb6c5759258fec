// Runs a wasm32-wasi program under node's WASI with this process's standard input, output and
// error and no files (node 18 needs --experimental-wasi-unstable-preview1, later ones take it):
//   node --experimental-wasi-unstable-preview1 web/run_wasi.mjs PROGRAM.wasm [ARGUMENT...]
import { readFile } from 'node:fs/promises';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
process.exitCode = wasi.start(instance);
