#pragma once
// Four pixels at once: the blend formulas of the software renderer on 128-bit vectors (SSE2 on
// x86-64, NEON on 64-bit ARM, SIMD128 on WebAssembly where the build enables it with -msimd128).
// Every function gives, pixel for pixel, the same bytes as the one-pixel formulas in kernels.cpp;
// the kernel tests compare the two paths.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KAVAROO_PIXELS4 1
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define KAVAROO_PIXELS4 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define KAVAROO_PIXELS4 1
#else
#define KAVAROO_PIXELS4 0
#endif

#if KAVAROO_PIXELS4
namespace engine::raster::px4 {

#if defined(__SSE2__)
using Px4 = __m128i;    // four RGBA pixels, bytes in memory order
using Tint4 = __m128i;  // the tint as 16-bit lanes r g b a r g b a

inline Px4 load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, Px4 v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline uint32_t word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline Px4 gather(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d) {
    return _mm_setr_epi32(static_cast<int>(word(a)), static_cast<int>(word(b)), static_cast<int>(word(c)),
                          static_cast<int>(word(d)));
}
inline Tint4 tintOf(const uint8_t t[4]) {
    return _mm_setr_epi16(t[0], t[1], t[2], t[3], t[0], t[1], t[2], t[3]);
}
// round(x / 255) in every 16-bit lane, for lanes up to 255 * 255.
inline __m128i div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
inline __m128i alphas(__m128i wide) {  // each pixel's alpha in its four lanes
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
// Every alpha 255 / every alpha 0.
inline bool allOpaque(Px4 s) {
    const __m128i a = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, a), a)) == 0xFFFF;
}
inline bool allClear(Px4 s) {
    const __m128i a = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, a), _mm_setzero_si128())) == 0xFFFF;
}
inline Px4 tint(Px4 s, Tint4 t) {
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, z), t));
    const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, z), t));
    return _mm_packus_epi16(lo, hi);
}
// src * a + dst * (1 - a) on all four channels.
inline Px4 over(Px4 s, Px4 d) {
    const __m128i z = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i slo = _mm_unpacklo_epi8(s, z), shi = _mm_unpackhi_epi8(s, z);
    const __m128i alo = alphas(slo), ahi = alphas(shi);
    const __m128i lo = div255(
        _mm_add_epi16(_mm_mullo_epi16(slo, alo), _mm_mullo_epi16(_mm_unpacklo_epi8(d, z), _mm_sub_epi16(full, alo))));
    const __m128i hi = div255(
        _mm_add_epi16(_mm_mullo_epi16(shi, ahi), _mm_mullo_epi16(_mm_unpackhi_epi8(d, z), _mm_sub_epi16(full, ahi))));
    return _mm_packus_epi16(lo, hi);
}
// src * a + dst, clamped, on all four channels.
inline Px4 add(Px4 s, Px4 d) {
    const __m128i z = _mm_setzero_si128();
    const __m128i slo = _mm_unpacklo_epi8(s, z), shi = _mm_unpackhi_epi8(s, z);
    const __m128i lo = div255(_mm_mullo_epi16(slo, alphas(slo)));
    const __m128i hi = div255(_mm_mullo_epi16(shi, alphas(shi)));
    return _mm_adds_epu8(_mm_packus_epi16(lo, hi), d);
}
#elif defined(__wasm_simd128__)
using Px4 = v128_t;    // four RGBA pixels, bytes in memory order
using Tint4 = v128_t;  // the tint as 16-bit lanes r g b a r g b a

inline Px4 load(const uint8_t* p) {
    return wasm_v128_load(p);
}
inline void store(uint8_t* p, Px4 v) {
    wasm_v128_store(p, v);
}
inline uint32_t word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline Px4 gather(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d) {
    return wasm_u32x4_make(word(a), word(b), word(c), word(d));
}
inline Tint4 tintOf(const uint8_t t[4]) {
    return wasm_u16x8_make(t[0], t[1], t[2], t[3], t[0], t[1], t[2], t[3]);
}
// round(x / 255) in every 16-bit lane, for lanes up to 255 * 255.
inline v128_t div255(v128_t x) {
    x = wasm_i16x8_add(x, wasm_i16x8_splat(128));
    return wasm_u16x8_shr(wasm_i16x8_add(x, wasm_u16x8_shr(x, 8)), 8);
}
// Two vectors of 16-bit lanes (each up to 255) back to bytes.
inline Px4 narrow(v128_t lo, v128_t hi) {
    return wasm_u8x16_narrow_i16x8(lo, hi);
}
inline Px4 alphas(Px4 s) {  // each pixel's alpha in its four bytes
    return wasm_i8x16_shuffle(s, s, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
}
inline bool allOpaque(Px4 s) {
    const v128_t a = wasm_u32x4_splat(0xFF000000u);
    return wasm_i32x4_all_true(wasm_i32x4_eq(wasm_v128_and(s, a), a));
}
inline bool allClear(Px4 s) {
    return !wasm_v128_any_true(wasm_v128_and(s, wasm_u32x4_splat(0xFF000000u)));
}
inline Px4 tint(Px4 s, Tint4 t) {
    const v128_t lo = div255(wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(s), t));
    const v128_t hi = div255(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(s), t));
    return narrow(lo, hi);
}
// src * a + dst * (1 - a) on all four channels.
inline Px4 over(Px4 s, Px4 d) {
    const Px4 a = alphas(s), ia = wasm_v128_not(a);  // 255 - a
    const v128_t lo = wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(s), wasm_u16x8_extend_low_u8x16(a)),
                                     wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(d), wasm_u16x8_extend_low_u8x16(ia)));
    const v128_t hi = wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(s), wasm_u16x8_extend_high_u8x16(a)),
                                     wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(d), wasm_u16x8_extend_high_u8x16(ia)));
    return narrow(div255(lo), div255(hi));
}
// src * a + dst, clamped, on all four channels.
inline Px4 add(Px4 s, Px4 d) {
    const Px4 a = alphas(s);
    const v128_t lo = div255(wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(s), wasm_u16x8_extend_low_u8x16(a)));
    const v128_t hi = div255(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(s), wasm_u16x8_extend_high_u8x16(a)));
    return wasm_u8x16_add_sat(narrow(lo, hi), d);
}
#else
using Px4 = uint8x16_t;
using Tint4 = uint8x8_t;  // the tint as bytes r g b a r g b a

inline Px4 load(const uint8_t* p) {
    return vld1q_u8(p);
}
inline void store(uint8_t* p, Px4 v) {
    vst1q_u8(p, v);
}
inline Px4 gather(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d) {
    uint8_t bytes[16];
    std::memcpy(bytes, a, 4);
    std::memcpy(bytes + 4, b, 4);
    std::memcpy(bytes + 8, c, 4);
    std::memcpy(bytes + 12, d, 4);
    return vld1q_u8(bytes);
}
inline Tint4 tintOf(const uint8_t t[4]) {
    const uint8_t bytes[8] = {t[0], t[1], t[2], t[3], t[0], t[1], t[2], t[3]};
    return vld1_u8(bytes);
}
// round(x / 255) in every 16-bit lane, for lanes up to 255 * 255, narrowed to bytes.
inline uint8x8_t div255(uint16x8_t x) {
    x = vaddq_u16(x, vdupq_n_u16(128));
    return vshrn_n_u16(vaddq_u16(x, vshrq_n_u16(x, 8)), 8);
}
inline Px4 alphas(Px4 s) {  // each pixel's alpha in its four bytes
    const uint8_t index[16] = {3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
    return vqtbl1q_u8(s, vld1q_u8(index));
}
inline bool allOpaque(Px4 s) {
    return vminvq_u8(alphas(s)) == 255;
}
inline bool allClear(Px4 s) {
    return vmaxvq_u8(alphas(s)) == 0;
}
inline Px4 tint(Px4 s, Tint4 t) {
    return vcombine_u8(div255(vmull_u8(vget_low_u8(s), t)), div255(vmull_u8(vget_high_u8(s), t)));
}
inline Px4 over(Px4 s, Px4 d) {
    const Px4 a = alphas(s), ia = vmvnq_u8(a);  // 255 - a
    const uint16x8_t lo = vmlal_u8(vmull_u8(vget_low_u8(s), vget_low_u8(a)), vget_low_u8(d), vget_low_u8(ia));
    const uint16x8_t hi = vmlal_u8(vmull_u8(vget_high_u8(s), vget_high_u8(a)), vget_high_u8(d), vget_high_u8(ia));
    return vcombine_u8(div255(lo), div255(hi));
}
inline Px4 add(Px4 s, Px4 d) {
    const Px4 a = alphas(s);
    const uint8x8_t lo = div255(vmull_u8(vget_low_u8(s), vget_low_u8(a)));
    const uint8x8_t hi = div255(vmull_u8(vget_high_u8(s), vget_high_u8(a)));
    return vqaddq_u8(vcombine_u8(lo, hi), d);
}
#endif

}  // namespace engine::raster::px4
#endif
