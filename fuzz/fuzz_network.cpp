// Network files and training records from outside.  A network file as
// given is either taken or refused with a reason, the network in use kept;
// the same bytes as the weights of a well-formed file are taken, and any
// weights evaluate every position alike move by move and from nothing.
// Every 32 bytes as a training record either read as a sound position that
// writes back the same or are refused with a reason.
#include <vector>

#include "fuzz_support.h"
#include "nnue/accumulator.h"
#include "nnue/network.h"
#include "nnue/packed.h"

namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A file of this build's architecture whose weights are the bytes given,
// repeated to fill it, with its checksum made good.
std::vector<uint8_t> well_formed(const uint8_t* data, size_t size) {
  std::vector<uint8_t> f{'T', 'R', 'V', 'L', 'N', 'N', 'U', 'E'};
  for (uint32_t v : {nnue::FILE_VERSION, uint32_t(nnue::INPUTS), uint32_t(nnue::HIDDEN),
                     uint32_t(nnue::OUTPUT_BUCKETS), uint32_t(nnue::QA), uint32_t(nnue::QB),
                     uint32_t(nnue::SCALE)})
    put_u32(f, v);
  for (size_t i = 0; f.size() < nnue::FILE_SIZE - 4; ++i) f.push_back(size ? data[i % size] : 0);
  uint32_t h = 2166136261u;
  for (uint8_t byte : f) h = (h ^ byte) * 16777619u;
  put_u32(f, h);
  return f;
}

void exercise_network(const std::string& context) {
  static const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
  };
  static nnue::Accumulator_Stack stack;
  for (const char* fen : fens) {
    Board line[3];
    line[0] = Board::from_fen(std::string(fen), false);
    stack.enter(0, line[0]);
    Move_Vector moves;
    line[0].gen_moves(moves);
    for (unsigned i = 0; i < moves.count && i < 8; ++i) {
      line[1] = line[0];
      if (!line[1].apply(moves.move[i])) continue;
      stack.enter(1, line[1]);
      fuzz::require(stack.evaluate(1) == nnue::evaluate(line[1]),
                    "a move's update differs from a refresh", context);
    }
  }
}

void exercise_record(const uint8_t* bytes, const std::string& context) {
  Packed_Position p;
  for (int i = 0; i < 32; ++i) p.bytes[i] = bytes[i];
  Board b;
  int score = 0;
  Packed_Result result = DRAWN;
  std::string error;
  if (!unpack_position(p, b, score, result, error)) {
    fuzz::require(!error.empty(), "a refused record without a reason", context);
    return;
  }
  fuzz::check_position(b, context);
  Board again;
  int score2 = 0;
  Packed_Result result2 = DRAWN;
  fuzz::require(unpack_position(pack_position(b, score, result), again, score2, result2, error),
                "a record written from a board it read is refused: " + error, context);
  fuzz::require(again.to_fen() == b.to_fen() && score2 == score && result2 == result,
                "a record does not read back as written", context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_up();
  if (size > 8192) return 0;
  const std::string context = fuzz::as_text(data, size < 64 ? size : 64);
  nnue::use_embedded();
  const std::string before = nnue::description();
  std::string error;
  if (nnue::load_network(data, size, "fuzzed", error)) {
    exercise_network(context);
  } else {
    fuzz::require(!error.empty(), "a refused network file without a reason", context);
    fuzz::require(nnue::description() == before, "a refused file changed the network", context);
  }
  const std::vector<uint8_t> file = well_formed(data, size);
  fuzz::require(nnue::load_network(file.data(), file.size(), "fuzzed", error),
                "a well-formed file is refused: " + error, context);
  exercise_network(context);
  for (size_t at = 0; at + 32 <= size; at += 32) exercise_record(data + at, context);
  nnue::use_embedded();
  return 0;
}
