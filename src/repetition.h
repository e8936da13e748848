// The repetition map: how often each position occurs in the game record
// (pushed by the session after every move) and on the line being searched
// (pushed and popped by the search at every node).  From the counts come
// the game's threefold repetition, the search's draw score for a position
// that occurs a second time, and the rule that keeps table results out of
// repeated positions.
#ifndef TREVLIN_REPETITION_H
#define TREVLIN_REPETITION_H

#include <boost/unordered_map.hpp>
#include <cstddef>
#include <functional>
#include <new>
#include <utility>

#include "board.h"
#include "common.h"

// The repetition map hashes the Zobrist key as it is: it is random already.
struct Identity_Hash {
  size_t operator()(hash_t h) const { return size_t(h); }
};

// Map nodes are taken from and given back to a free list of the table
// that owns the map, so that pushing and popping positions during the search
// does not go to the heap once the list holds as many nodes as the longest
// line needed.  Each search thread has its own table, map and list; a list
// is only ever used by its table's thread.
struct Node_Pool {
  struct Free_Node {
    Free_Node* next;
  };
  Free_Node* free_list = nullptr;
  size_t node_size = 0;  // the size of the blocks on the list, 0 before the first

  Node_Pool() = default;
  Node_Pool(const Node_Pool&) = delete;
  Node_Pool& operator=(const Node_Pool&) = delete;
  ~Node_Pool() {
    while (free_list) {
      Free_Node* f = free_list;
      free_list = f->next;
      ::operator delete(f);
    }
  }
};

template <class T>
struct Recycling_Allocator {
  typedef T value_type;
  Node_Pool* pool = nullptr;  // none: every block comes from the heap

  Recycling_Allocator() = default;
  explicit Recycling_Allocator(Node_Pool* p) : pool(p) {}
  template <class U>
  Recycling_Allocator(const Recycling_Allocator<U>& o) : pool(o.pool) {}

  T* allocate(size_t n) {
    if (recycles(n) && pool->free_list) {
      Node_Pool::Free_Node* f = pool->free_list;
      pool->free_list = f->next;
      return reinterpret_cast<T*>(f);
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (recycles(n)) {
      Node_Pool::Free_Node* f = reinterpret_cast<Node_Pool::Free_Node*>(p);
      f->next = pool->free_list;
      pool->free_list = f;
      return;
    }
    ::operator delete(p);
  }

 private:
  // Single blocks of the one size the pool keeps (the first that came).
  bool recycles(size_t n) const {
    if (!pool || n != 1 || sizeof(T) < sizeof(Node_Pool::Free_Node) ||
        alignof(T) > alignof(std::max_align_t))
      return false;
    if (pool->node_size == 0) pool->node_size = sizeof(T);
    return pool->node_size == sizeof(T);
  }
};
template <class T, class U>
bool operator==(const Recycling_Allocator<T>& a, const Recycling_Allocator<U>& b) {
  return a.pool == b.pool;
}
template <class T, class U>
bool operator!=(const Recycling_Allocator<T>& a, const Recycling_Allocator<U>& b) {
  return a.pool != b.pool;
}

typedef boost::unordered_map<hash_t, int, Identity_Hash, std::equal_to<hash_t>,
                             Recycling_Allocator<std::pair<const hash_t, int>>>
    Repetition_Map;

// Each search thread's engine has one.  The game record is kept in the map;
// the line being searched, whose positions come and go at every node, in an
// array beside it.
class Repetition_Table {
 public:
  Repetition_Table() { map.reserve(1024); }
  Repetition_Table(const Repetition_Table&) = delete;
  // The counts of the game record (a helper thread starts from the main
  // thread's); the line is not copied.
  Repetition_Table& operator=(const Repetition_Table& o) {
    map = o.map;
    return *this;
  }

  // One occurrence of b more, one less (b must be present), its count.
  void rt_push(const Board& b);
  void rt_pop(const Board& b);
  int rt_count(const Board& b) const {
    auto i = map.find(b.hash);
    return i == map.end() ? 0 : i->second;
  }
  // A fourth or later occurrence (play went on after the draw) is still a
  // repetition.
  bool is_triple_rep(const Board& b) const { return rt_count(b) >= 3; }
  // rt_count of b plus its occurrences on the line being searched.
  int repetitions(const Board& b) const {
    int n = map.empty() ? 0 : rt_count(b);
    for (int i = 0; i < line_length; ++i) n += line_keys[i] == b.hash;
    return n;
  }

  // The line being searched: a node's key goes on before its moves are
  // searched and comes off after; false (nothing pushed) on a line longer
  // than the array, whose deepest keys are then left out.
  bool push_line(hash_t key) {
    if (line_length >= int(sizeof line_keys / sizeof line_keys[0])) return false;
    line_keys[line_length++] = key;
    return true;
  }
  void pop_line() { --line_length; }
  // An interrupted search leaves its line behind.
  void clear_line() { line_length = 0; }

  // Empties the game record and the line.
  void clear() {
    map.clear();
    line_length = 0;
  }
  bool empty() const { return map.empty(); }
  // The game record's counts (the search saves and restores them).
  const Repetition_Map& counts() const { return map; }
  void set_counts(const Repetition_Map& m) { map = m; }

 private:
  Node_Pool pool;
  Repetition_Map map{0, Identity_Hash(), std::equal_to<hash_t>(),
                     Recycling_Allocator<std::pair<const hash_t, int>>(&pool)};
  // The keys of the positions on the line being searched (a null move's
  // child adds one at the same ply).
  hash_t line_keys[2 * MAX_PLY + 2];
  int line_length = 0;
};

#endif
