/*
 * Computes first-layer accumulator updates and output-layer sums through interchangeable pairs of
 * functions, one pair per instruction set. During static initialisation best_kernels() asks
 * path_supported() about each vector path and stores the chosen pair in `kernels`, the one piece
 * of shared mutable state. From then on update_half() and output_sum() forward through its
 * function pointers, and set_simd_path() replaces the whole set. The updates fetch the first
 * layer's weights from active() on each call, while the output weights come from the caller. A
 * change to one path's arithmetic has to be made in the others too, or their results part.
 */
#include "nnue/simd.h"

#include "nnue/network.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TREVLIN_X86 1
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace nnue {

namespace {

// No loop here has a tail for leftover values. With 24 values, for instance, the AVX2 block
// starting at 16 would read and write up to index 31.
static_assert(HIDDEN % 16 == 0, "the vector paths take 16 values at a time");

// The plain path: int16 sums wrap as the vector instructions' do, the
// output's products are those of a 16-bit multiply (low half) and a 16 x 16
// -> 32-bit multiply-add, summed modulo 2^32.
void update_plain(int16_t* dst, const int16_t* src, const int* add, int adds, const int* sub,
                  int subs) {
  const int16_t* w = active().ft_weights;
  for (int j = 0; j < HIDDEN; ++j) {
    int v = src[j];
    // Wrapping midway does no harm when the final value fits: 30000 + 5000 becomes -30536, and
    // subtracting 4000 then gives 31000.
    for (int i = 0; i < adds; ++i) v = int16_t(v + w[add[i] * HIDDEN + j]);
    for (int i = 0; i < subs; ++i) v = int16_t(v - w[sub[i] * HIDDEN + j]);
    dst[j] = int16_t(v);
  }
}

// Clipping comes first, then the product with the weight is cut to 16 bits before the second
// multiply. If QA admits v = 100, a weight of 400 gives 40000, which is kept as -25536 and adds
// -2553600. The sum is unsigned because signed overflow would be undefined.
uint32_t half_sum_plain(const int16_t* acc, const int16_t* w) {
  uint32_t sum = 0;
  for (int j = 0; j < HIDDEN; ++j) {
    const int v = acc[j] < 0 ? 0 : acc[j] > QA ? QA : acc[j];
    const int t = int16_t(v * w[j]);
    sum += uint32_t(t * v);
  }
  return sum;
}

int32_t output_plain(const int16_t* us, const int16_t* them, const int16_t* w) {
  // The first HIDDEN weights belong to `us` and the next HIDDEN to `them`, so swapping the
  // arguments changes the result.
  return int32_t(half_sum_plain(us, w) + half_sum_plain(them, w + HIDDEN));
}

#ifdef TREVLIN_X86
#if defined(__i386__) && !defined(__SSE2__)
// Lets these functions use SSE2 in a 32-bit build whose baseline lacks it, so they may run only
// after cpu_has_sse2() has said yes.
#define TREVLIN_SSE2_TARGET __attribute__((target("sse2")))
#else
#define TREVLIN_SSE2_TARGET
#endif

TREVLIN_SSE2_TARGET void update_sse2(int16_t* dst, const int16_t* src, const int* add, int adds,
                                     const int* sub, int subs) {
  const int16_t* w = active().ft_weights;
  for (int j = 0; j < HIDDEN; j += 8) {
    // The block is read in full before its store and no later block reads it again, which is what
    // lets src equal dst.
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j));
    for (int i = 0; i < adds; ++i)
      v = _mm_add_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + add[i] * HIDDEN + j)));
    for (int i = 0; i < subs; ++i)
      v = _mm_sub_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + sub[i] * HIDDEN + j)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + j), v);
  }
}

TREVLIN_SSE2_TARGET __m128i half_sum_sse2(const int16_t* acc, const int16_t* w, __m128i sum) {
  const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(QA);
  for (int j = 0; j < HIDDEN; j += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + j));
    v = _mm_min_epi16(_mm_max_epi16(v, zero), top);
    const __m128i t = _mm_mullo_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j)));
    // The multiply-add joins neighbouring products, turning eight 16-bit lanes into four 32-bit
    // ones. As v is never negative a pair cannot overflow; only the running lanes may wrap.
    sum = _mm_add_epi32(sum, _mm_madd_epi16(t, v));
  }
  return sum;
}

TREVLIN_SSE2_TARGET int32_t output_sse2(const int16_t* us, const int16_t* them, const int16_t* w) {
  __m128i sum = half_sum_sse2(us, w, _mm_setzero_si128());
  sum = half_sum_sse2(them, w + HIDDEN, sum);
  // Folds four lanes into one: 0x4E swaps the 64-bit halves, 0xB1 swaps neighbours. Lanes 1, 2, 3,
  // 4 become 4, 6, 4, 6 and then 10 in each.
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  return _mm_cvtsi128_si32(sum);
}

// The target attribute enables AVX2 for this function alone, leaving the rest of the build at its
// baseline. Calling it on a processor without AVX2 would fault.
__attribute__((target("avx2"))) void update_avx2(int16_t* dst, const int16_t* src, const int* add,
                                                 int adds, const int* sub, int subs) {
  const int16_t* w = active().ft_weights;
  for (int j = 0; j < HIDDEN; j += 16) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + j));
    for (int i = 0; i < adds; ++i)
      v = _mm256_add_epi16(
          v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + add[i] * HIDDEN + j)));
    for (int i = 0; i < subs; ++i)
      v = _mm256_sub_epi16(
          v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + sub[i] * HIDDEN + j)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j), v);
  }
}

__attribute__((target("avx2"))) __m256i half_sum_avx2(const int16_t* acc, const int16_t* w,
                                                      __m256i sum) {
  const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(QA);
  for (int j = 0; j < HIDDEN; j += 16) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + j));
    v = _mm256_min_epi16(_mm256_max_epi16(v, zero), top);
    const __m256i t =
        _mm256_mullo_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + j)));
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(t, v));
  }
  return sum;
}

__attribute__((target("avx2"))) int32_t output_avx2(const int16_t* us, const int16_t* them,
                                                    const int16_t* w) {
  __m256i sum = half_sum_avx2(us, w, _mm256_setzero_si256());
  sum = half_sum_avx2(them, w + HIDDEN, sum);
  // Adds the upper four lanes to the lower four, after which the fold is the SSE2 one.
  __m128i s = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
  return _mm_cvtsi128_si32(s);
}

bool cpu_has_avx2() {
  // Must precede the feature query, since this runs during static initialisation, before main.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

bool cpu_has_sse2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2");
}
#endif

#ifdef __wasm_simd128__
void update_wasm(int16_t* dst, const int16_t* src, const int* add, int adds, const int* sub,
                 int subs) {
  const int16_t* w = active().ft_weights;
  for (int j = 0; j < HIDDEN; j += 8) {
    v128_t v = wasm_v128_load(src + j);
    for (int i = 0; i < adds; ++i) v = wasm_i16x8_add(v, wasm_v128_load(w + add[i] * HIDDEN + j));
    for (int i = 0; i < subs; ++i) v = wasm_i16x8_sub(v, wasm_v128_load(w + sub[i] * HIDDEN + j));
    wasm_v128_store(dst + j, v);
  }
}

v128_t half_sum_wasm(const int16_t* acc, const int16_t* w, v128_t sum) {
  const v128_t zero = wasm_i16x8_splat(0), top = wasm_i16x8_splat(QA);
  for (int j = 0; j < HIDDEN; j += 8) {
    v128_t v = wasm_i16x8_min(wasm_i16x8_max(wasm_v128_load(acc + j), zero), top);
    const v128_t t = wasm_i16x8_mul(v, wasm_v128_load(w + j));
    sum = wasm_i32x4_add(sum, wasm_i32x4_dot_i16x8(t, v));
  }
  return sum;
}

int32_t output_wasm(const int16_t* us, const int16_t* them, const int16_t* w) {
  v128_t sum = half_sum_wasm(us, w, wasm_i32x4_splat(0));
  sum = half_sum_wasm(them, w + HIDDEN, sum);
  // The lanes are added as unsigned so that this last step wraps as the vector additions do.
  return int32_t(uint32_t(wasm_i32x4_extract_lane(sum, 0)) + uint32_t(wasm_i32x4_extract_lane(sum, 1)) +
                 uint32_t(wasm_i32x4_extract_lane(sum, 2)) + uint32_t(wasm_i32x4_extract_lane(sum, 3)));
}
#endif

typedef void (*Update_Fn)(int16_t*, const int16_t*, const int*, int, const int*, int);
typedef int32_t (*Output_Fn)(const int16_t*, const int16_t*, const int16_t*);

struct Kernels {
  Simd_Path path;
  Update_Fn update;
  Output_Fn output;
};

// Does not ask the processor, so callers check path_supported() first. A path not compiled in
// yields the plain set, with `path` saying PLAIN to match the functions returned.
Kernels kernels_of(Simd_Path p) {
  switch (p) {
#ifdef TREVLIN_X86
    case Simd_Path::AVX2: return {p, update_avx2, output_avx2};
    case Simd_Path::SSE2: return {p, update_sse2, output_sse2};
#endif
#ifdef __wasm_simd128__
    case Simd_Path::WASM128: return {p, update_wasm, output_wasm};
#endif
    default: return {Simd_Path::PLAIN, update_plain, output_plain};
  }
}

Kernels best_kernels() {
  // Widest first, as the first supported path wins: a processor with both AVX2 and SSE2 gets AVX2.
  for (Simd_Path p : {Simd_Path::AVX2, Simd_Path::SSE2, Simd_Path::WASM128})
    if (path_supported(p)) return kernels_of(p);
  return kernels_of(Simd_Path::PLAIN);
}

// Its pointers are null until this initialiser has run, so static initialisers in other files must
// not rely on it.
Kernels kernels = best_kernels();

}  // namespace

const char* path_name(Simd_Path p) {
  switch (p) {
    case Simd_Path::AVX2: return "avx2";
    case Simd_Path::SSE2: return "sse2";
    case Simd_Path::WASM128: return "simd128";
    default: return "plain";
  }
}

Simd_Path simd_path() { return kernels.path; }

bool path_supported(Simd_Path p) {
  switch (p) {
    case Simd_Path::PLAIN: return true;
#ifdef TREVLIN_X86
    case Simd_Path::AVX2: return cpu_has_avx2();
    case Simd_Path::SSE2: return cpu_has_sse2();
#endif
#ifdef __wasm_simd128__
    // Needs no run-time test: an engine without SIMD rejects the module when loading it.
    case Simd_Path::WASM128: return true;
#endif
    default: return false;
  }
}

// Replaces `kernels` without any locking, so switch only while no other thread is updating or
// evaluating.
bool set_simd_path(Simd_Path p) {
  if (!path_supported(p)) return false;
  kernels = kernels_of(p);
  return true;
}

void update_half(int16_t* dst, const int16_t* src, const int* add, int adds, const int* sub,
                 int subs) {
  // One indirect call covers a whole half, which keeps the choice of path out of the inner loops.
  kernels.update(dst, src, add, adds, sub, subs);
}

int32_t output_sum(const int16_t* us, const int16_t* them, const int16_t* weights) {
  return kernels.output(us, them, weights);
}

}  // namespace nnue
