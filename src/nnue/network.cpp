/*
 * Owns the one network in use with its flag and description, checks and decodes network bytes into
 * it, and computes the output layer. Files and the built-in network both go through load_network,
 * which writes the shared state only after its checks pass, so a refused file leaves the old
 * network working. Nothing here locks that state, so loading must not overlap evaluation.
 */
#include "nnue/network.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "nnue/simd.h"

// The network built into the program (made by the build from the file
// nets/DEFAULT names; size 0 in a build without one).
extern const unsigned char trevlin_embedded_network[];
extern const size_t trevlin_embedded_network_size;
extern const char trevlin_embedded_network_name[];

namespace nnue {

namespace {

Network the_network;
bool have_network = false;
std::string the_description = "none";

uint32_t fnv1a(const uint8_t* p, size_t n) {
  // Each byte is xored in before the multiplication, which wraps modulo 2^32; the reverse order
  // would be another hash and refuse valid files.
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

uint32_t read_u32(const uint8_t* p) {
  // Assembling the value from bytes makes it independent of the host's byte order and of
  // alignment: 01 02 00 00 reads as 513.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// p is advanced past what was read, so successive calls walk through the file's sections. The
// bytes FF FF give -1.
void read_i16(const uint8_t*& p, int16_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i, p += 2) out[i] = int16_t(uint16_t(p[0] | p[1] << 8));
}

// Loads the network embedded at start-up, before the first search.
struct Embedded_Loader {
  // Objects of one file are initialised in the order of their definitions, so the loader has to
  // stay below the_description, which it assigns to.
  Embedded_Loader() { use_embedded(); }
} embedded_loader;

}  // namespace

// The reference stays valid across loads while the contents change. It is returned even when
// available() is false.
const Network& active() { return the_network; }
bool available() { return have_network; }
std::string description() { return the_description; }

std::string embedded_description() {
  return trevlin_embedded_network_size ? std::string(trevlin_embedded_network_name) : "none";
}

bool load_network(const uint8_t* data, size_t size, const std::string& name, std::string& error) {
  const size_t header = 8 + 7 * 4;
  // The size test comes first so that neither the comparison nor the header reads below can run
  // past the data.
  if (size < header || std::memcmp(data, "TRVLNNUE", 8) != 0) {
    error = size < 8 ? "too short to be a network file" : "not a network file (no TRVLNNUE mark)";
    return false;
  }
  const uint32_t version = read_u32(data + 8);
  if (version != FILE_VERSION) {
    error = "network file version " + std::to_string(version) + ", this program reads version " +
            std::to_string(FILE_VERSION);
    return false;
  }
  const uint32_t inputs = read_u32(data + 12), hidden = read_u32(data + 16),
                 buckets = read_u32(data + 20), qa = read_u32(data + 24), qb = read_u32(data + 28),
                 scale = read_u32(data + 32);
  if (inputs != uint32_t(INPUTS) || hidden != uint32_t(HIDDEN) ||
      buckets != uint32_t(OUTPUT_BUCKETS) || qa != uint32_t(QA) || qb != uint32_t(QB) ||
      scale != uint32_t(SCALE)) {
    error = "network of another architecture (" + std::to_string(inputs) + " inputs, " +
            std::to_string(hidden) + " hidden, " + std::to_string(buckets) + " outputs, scales " +
            std::to_string(qa) + "/" + std::to_string(qb) + "/" + std::to_string(scale) +
            "); this program takes " + std::to_string(INPUTS) + ", " + std::to_string(HIDDEN) +
            ", " + std::to_string(OUTPUT_BUCKETS) + ", " + std::to_string(QA) + "/" +
            std::to_string(QB) + "/" + std::to_string(SCALE);
    return false;
  }
  // With the present constants the size is 36 + 393728 + 1024 + 4 + 4 = 394796 bytes. The exact
  // match is what keeps all the reads below within the data, as they test no bounds themselves.
  if (size != FILE_SIZE) {
    error = size < FILE_SIZE ? "truncated network file (" + std::to_string(size) +
                                   " bytes, expected " + std::to_string(FILE_SIZE) + ")"
                             : "oversized network file (more than the " +
                                   std::to_string(FILE_SIZE) + " bytes expected)";
    return false;
  }
  if (fnv1a(data, size - 4) != read_u32(data + size - 4)) {
    error = "network file damaged (bad checksum)";
    return false;
  }
  // A Network takes several hundred kilobytes, so the temporary is put on the heap rather than the
  // stack.
  std::unique_ptr<Network> n(new Network);
  const uint8_t* p = data + header;
  // The sections must be read in file order, since each read starts where the last one ended.
  read_i16(p, n->ft_weights, size_t(INPUTS) * HIDDEN);
  read_i16(p, n->ft_bias, HIDDEN);
  for (int b = 0; b < OUTPUT_BUCKETS; ++b) read_i16(p, n->out_weights[b], 2 * HIDDEN);
  for (int b = 0; b < OUTPUT_BUCKETS; ++b, p += 4) n->out_bias[b] = int32_t(read_u32(p));
  the_network = *n;
  have_network = true;
  the_description = name;
  return true;
}

bool load_network_file(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open network file " + path;
    return false;
  }
  // Read at most one byte beyond the expected size, so that a huge file is
  // refused without being read whole.
  std::vector<uint8_t> bytes(FILE_SIZE + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  // A short read is no error at this point: the vector shrinks to what was read, and load_network
  // reports the file as truncated.
  bytes.resize(size_t(in.gcount()));
  if (!load_network(bytes.data(), bytes.size(), path, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

void use_embedded() {
  std::string error;
  if (trevlin_embedded_network_size == 0 ||
      !load_network(trevlin_embedded_network, trevlin_embedded_network_size,
                    "built in " + embedded_description(), error)) {
    // The old weights stay in memory after a failure; only this flag tells callers that they are
    // not to be used.
    have_network = false;
    the_description = "none";
  }
}

int output(const int16_t* us, const int16_t* them, int bucket) {
  const int32_t sum = output_sum(us, them, the_network.out_weights[bucket]);
  // Dividing by QA brings the squared activations down to the bias's scale, QA * QB = 16320. A
  // total of 8160 then gives 8160 * 400 / 16320 = 200. The total is widened to 64 bits before the
  // multiplication, which could overflow 32.
  const int64_t v = int64_t(sum / QA + the_network.out_bias[bucket]) * SCALE / (QA * QB);
  return int(v);
}

}  // namespace nnue
