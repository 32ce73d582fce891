// The game is built twice: with SIMD128 and bulk memory (the renderer draws four pixels at a
// time and copies with memory.copy) and without, for the phones whose browsers lack them. This
// module validates only where the browser has both: one function that runs
// memory.copy(0, 0, 0) and returns i8x16.splat(0).
const kSimdProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // "\0asm", version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,        // types: () -> v128
  0x03, 0x02, 0x01, 0x00,                          // one function of that type
  0x05, 0x03, 0x01, 0x00, 0x00,                    // a memory of no pages
  0x0a, 0x12, 0x01, 0x10, 0x00,                    // the function's code:
  0x41, 0x00, 0x41, 0x00, 0x41, 0x00, 0xfc, 0x0a, 0x00, 0x00,  // memory.copy
  0x41, 0x00, 0xfd, 0x0f, 0x0b,                    // i8x16.splat, end
]);

function hasSimd() {
  try {
    return typeof WebAssembly === 'object' && WebAssembly.validate(kSimdProbe);
  } catch (e) {
    return false;
  }
}

// Which game this browser runs: 'simd' or 'plain', and the base name of its files.
export function chooseBuild() {
  const build = hasSimd() ? 'simd' : 'plain';
  return { build, name: build === 'simd' ? 'kavaroo-simd' : 'kavaroo' };
}
