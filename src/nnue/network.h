// The Modern style's neural-network evaluation: a first layer from the 768
// piece-square inputs to HIDDEN neurons, computed once for each side's
// perspective (the accumulators, kept up to date move by move, see
// accumulator.h), then the squared clipped ReLU of both halves, side to
// move first, into one output chosen by the number of pieces.
//
// Integer arithmetic throughout: the first layer's weights and the
// accumulators are 16-bit (scale QA), the output's weights 16-bit (scale
// QB), its bias 32-bit (scale QA * QB).  Every vector path (simd.h) gives
// the same sums as the plain one, so every build scores alike.
//
// The network file (doc/nnue.md), little-endian:
//   "TRVLNNUE", uint32 version, inputs, hidden, output buckets, QA, QB,
//   SCALE; int16 first-layer weights [768][hidden] and biases [hidden];
//   int16 output weights [buckets][2 * hidden]; int32 output biases
//   [buckets]; uint32 FNV-1a checksum of every byte before it.
#ifndef TREVLIN_NNUE_NETWORK_H
#define TREVLIN_NNUE_NETWORK_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "board.h"
#include "common.h"

namespace nnue {

constexpr int INPUTS = 768;
constexpr int HIDDEN = 256;
constexpr int OUTPUT_BUCKETS = 1;
constexpr int QA = 255;
constexpr int QB = 64;
// Output units per centipawn: the trainer's sigmoid scale.
constexpr int SCALE = 400;
constexpr uint32_t FILE_VERSION = 1;

struct Network {
  alignas(64) int16_t ft_weights[INPUTS * HIDDEN];
  alignas(64) int16_t ft_bias[HIDDEN];
  alignas(64) int16_t out_weights[OUTPUT_BUCKETS][2 * HIDDEN];
  int32_t out_bias[OUTPUT_BUCKETS];
};

// The size of a network file of this build's architecture.
constexpr size_t FILE_SIZE = 8 + 7 * 4 + sizeof(int16_t) * (INPUTS * HIDDEN + HIDDEN) +
                             sizeof(int16_t) * OUTPUT_BUCKETS * 2 * HIDDEN +
                             sizeof(int32_t) * OUTPUT_BUCKETS + 4;

// The input of a piece of colour c and kind k on square s, seen from
// `perspective`: its own pieces first, the board turned for Black.
inline int feature(Color perspective, Color c, Kind k, Coord s) {
  const int own = c == perspective ? 0 : 1;
  const int sq = perspective == WHITE ? s : s ^ 56;
  return own * 384 + int(k) * 64 + sq;
}

// The output bucket of a position with `pieces` pieces on the board.
inline int output_bucket(int pieces) {
  const int b = (pieces - 2) * OUTPUT_BUCKETS / 31;
  return b < 0 ? 0 : b >= OUTPUT_BUCKETS ? OUTPUT_BUCKETS - 1 : b;
}

// The network in use: the one built into the program, or the last one
// loaded.  Only between searches may it change.
const Network& active();
// Whether a network is in use (a build without one built in has none
// until a file is loaded); the Modern style then evaluates with it.
bool available();
// What the network in use is: "built in <name>", or the loaded file's path,
// or "none".
std::string description();
// The name of the built-in network, "none" in a build without one.
std::string embedded_description();

// Reads a network file into the network in use; false, keeping the one
// in use, with `error` naming the fault (missing, truncated, oversized,
// another version or architecture, a bad checksum).
bool load_network_file(const std::string& path, std::string& error);
// The same from bytes in memory; `name` is what description() then says.
bool load_network(const uint8_t* data, size_t size, const std::string& name, std::string& error);
// Back to the built-in network (or none).
void use_embedded();

// The output for the side to move from the two accumulators (us: the side
// to move's perspective), before any draw scaling: centipawns.
int output(const int16_t* us, const int16_t* them, int bucket);

}  // namespace nnue

#endif
