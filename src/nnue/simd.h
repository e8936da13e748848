// The network's inner loops in each instruction set: the first layer's
// update of an accumulator half and the output layer's sum.  The vector
// paths wrap around exactly as the plain one does (16-bit accumulators,
// 32-bit sums), so every path gives the same numbers for the same inputs.
// The path is chosen once from what the processor offers; the tests may
// pick another to compare them.
#ifndef TREVLIN_NNUE_SIMD_H
#define TREVLIN_NNUE_SIMD_H

#include <cstdint>

namespace nnue {

enum class Simd_Path { PLAIN, SSE2, AVX2, WASM128 };

const char* path_name(Simd_Path p);
// The path in use, and whether this build and processor can run `p`.
Simd_Path simd_path();
bool path_supported(Simd_Path p);
// Takes `p` (when supported); false and no change otherwise.
bool set_simd_path(Simd_Path p);

// The most inputs one move adds or removes in one perspective: a capture
// that promotes removes two and adds one; castling moves two pieces.
constexpr int MAX_CHANGES = 4;

// dst = src + the rows `add` - the rows `sub` of the first layer's
// weights (HIDDEN values each); src may be dst.
void update_half(int16_t* dst, const int16_t* src, const int* add, int adds, const int* sub,
                 int subs);
// The output layer's sum over both halves: the squared clipped values of
// us and them times the bucket's weights (2 * HIDDEN), wrapped to 32 bits.
int32_t output_sum(const int16_t* us, const int16_t* them, const int16_t* weights);

}  // namespace nnue

#endif
