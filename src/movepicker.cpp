/*
 * Hands out a node's moves one at a time through a state machine, generating and scoring captures
 * and quiet moves only when a stage needs them. start or start_quiescence resets the state and
 * must come before next, which resumes from the stored stage and list positions. Scores sit in
 * arrays parallel to the lists and the best remaining move is selected on demand, so a node that
 * stops early pays for no full sort. Moves given by the table, killer and counter stages stay in
 * their lists and are filtered out when a later stage meets them again.
 */
#include "movepicker.h"

#include "ordering.h"
#include "search_params.h"

namespace {

// A move the capture stages give: a capture or a queen promotion.
inline bool is_noisy(const Move& m) { return m.is_capture() || m.promote == QUEEN; }

}  // namespace

void Move_Picker::start(const Board& b, const Move& tt, const Histories& h, int ply,
                        const int16_t* const c[2], const Move& counter_move) {
  // Only pointers to the board, the histories and the continuation rows are kept, and later stages
  // read through them, so these must stay alive and the board unchanged until the picking ends.
  board = &b;
  hist = &h;
  cont[0] = c[0];
  cont[1] = c[1];
  quiescence = evasions = false;
  table_move = tt;
  killers[0] = h.killers[ply][0];
  killers[1] = h.killers[ply][1];
  counter = counter_move;
  noisy_made = quiet_made = false;
  noisy.clear();
  quiet.clear();
  bad.clear();
  noisy_at = quiet_at = bad_at = 0;
  stage = TABLE;
}

void Move_Picker::start_quiescence(const Board& b, const Move& tt, const Histories& h,
                                   bool in_check) {
  const int16_t* const none[2] = {nullptr, nullptr};
  start(b, tt, h, 0, none, NULL_MOVE);
  quiescence = true;
  evasions = in_check;
  // start loaded the killers of ply 0, which do not belong to this node. If they stayed,
  // given_before would drop an equal quiet evasion that was never given.
  killers[0] = killers[1] = NULL_MOVE;
}

void Move_Picker::make_noisy() {
  noisy_made = true;
  board->gen_captures(noisy);
  board->gen_promotions(noisy);
  for (unsigned i = 0; i < noisy.count; ++i) {
    const Move& m = noisy.move[i];
    const int victim = m.is_capture() ? value(Kind(m.capture)) : 0;
    const int promotion = m.promote == QUEEN ? value(QUEEN) : 0;
    const int history =
        m.is_capture() ? hist->capture[piece_square(m.color, Kind(m.kind), m.to)][m.capture] : 0;
    // The victim and the promotion add up, so a capture that also queens ranks above either alone.
    // A promotion without a victim takes no capture history.
    noisy_scores[i] = (victim + promotion) * modern::MVV_WEIGHT + history;
  }
}

void Move_Picker::make_quiet() {
  quiet_made = true;
  Move_Vector all;
  board->gen_moves(all);
  for (unsigned i = 0; i < all.count; ++i) {
    const Move& m = all.move[i];
    // Moves that belong to the noisy list are left out here, or they would be given twice.
    if (is_noisy(m)) continue;
    const int ps = piece_square(m.color, Kind(m.kind), m.to);
    int s = hist->main[m.color][m.from][m.to];
    if (cont[0]) s += cont[0][ps];
    if (cont[1]) s += cont[1][ps];
    // The score goes in at quiet.count before push raises it, which keeps the two arrays parallel
    // although some moves are skipped.
    quiet_scores[quiet.count] = s;
    quiet.push(m);
  }
}

Move Move_Picker::find(const Move_Vector& list, const Move& m) {
  for (unsigned i = 0; i < list.count; ++i)
    if (list.move[i] == m) return list.move[i];
  return NULL_MOVE;
}

// One step of a selection sort: the move at `at` fills the hole left by the chosen one. With
// scores 5, 9, 9 and at 0, the first 9 is given, since ties keep the earlier move, and 5, 9
// remain. Slots before `at` may hold stale moves, so find has to run on a list before picking from
// it starts.
Move Move_Picker::pick_best(Move_Vector& list, int* scores, unsigned& at) {
  unsigned best = at;
  for (unsigned i = at + 1; i < list.count; ++i)
    if (scores[i] > scores[best]) best = i;
  const Move m = list.move[best];
  list.move[best] = list.move[at];
  scores[best] = scores[at];
  ++at;
  return m;
}

// The comparisons rely on the order of Stage: a killer counts as given once its stage is past. For
// KILLER_2 this also catches a second killer equal to the first.
bool Move_Picker::given_before(const Move& m, Stage before) const {
  if (m == table_move) return true;
  if (before > KILLER_1 && m == killers[0]) return true;
  if (before > KILLER_2 && m == killers[1]) return true;
  return before > COUNTER && m == counter;
}

Move Move_Picker::next(bool skip_quiets) {
  // A break leaves the switch, not the loop, so a stage with nothing to give falls through to the
  // next within the same call.
  for (;;) {
    switch (stage) {
      case TABLE:
        stage = GEN_NOISY;
        if (table_move == NULL_MOVE) break;
        // The table's move as generated here (a move of another position
        // under the same slot, or a corrupted one, is found in no list).
        // (Out of check, the quiescence search takes it only if it is a
        // capture or a queen promotion.)
        make_noisy();
        // The list's copy is returned because equality ignores the capture and en-passant fields,
        // which may differ in the stored move.
        if (find(noisy, table_move) != NULL_MOVE) return table_move = find(noisy, table_move);
        if (!quiescence || evasions) {
          make_quiet();
          if (find(quiet, table_move) != NULL_MOVE) return table_move = find(quiet, table_move);
        }
        table_move = NULL_MOVE;
        break;
      case GEN_NOISY:
        if (!noisy_made) make_noisy();
        stage = GOOD_NOISY;
        break;
      case GOOD_NOISY:
        while (noisy_at < noisy.count) {
          const Move m = pick_best(noisy, noisy_scores, noisy_at);
          if (m == table_move) continue;
          // A promotion without a capture is not put aside, whatever the exchange would give.
          if (m.is_capture() && Move_Ordering::see_legal(*board, m) < modern::GOOD_CAPTURE_SEE) {
            bad.push(m);
            continue;
          }
          return m;
        }
        stage = quiescence ? (evasions ? GEN_QUIET : DONE) : KILLER_1;
        break;
      case KILLER_1:
      case KILLER_2:
      case COUNTER: {
        const Stage s = stage;
        stage = Stage(stage + 1);
        if (skip_quiets) break;
        const Move wanted = s == KILLER_1 ? killers[0] : s == KILLER_2 ? killers[1] : counter;
        if (wanted == NULL_MOVE || given_before(wanted, s)) break;
        if (!quiet_made) make_quiet();
        // A killer comes from another position, so it is given only if this one generates it as a
        // quiet move. One that captures here is not in this list.
        const Move m = find(quiet, wanted);
        if (m != NULL_MOVE) return m;
        break;
      }
      case GEN_QUIET:
        if (!quiet_made) make_quiet();
        stage = QUIET;
        break;
      case QUIET:
        // A call with skip_quiets that gets this far moves on for good; a later call without it
        // brings no quiet moves back.
        while (!skip_quiets && quiet_at < quiet.count) {
          const Move m = pick_best(quiet, quiet_scores, quiet_at);
          if (given_before(m, QUIET)) continue;
          return m;
        }
        stage = BAD_NOISY;
        break;
      case BAD_NOISY:
        if (quiescence && !evasions) {
          // Of the losing captures, quiescence plays those that check (a
          // sacrifice that mates); apply refuses an illegal one.
          while (bad_at < bad.count) {
            const Move m = bad.move[bad_at++];
            Board child = *board;
            // The move is tried on a copy, so the picker's board stays as it was.
            if (child.apply(m) && child.in_check(child.to_move)) return m;
          }
          stage = DONE;
          break;
        }
        if (bad_at < bad.count) return bad.move[bad_at++];
        stage = DONE;
        break;
      case DONE:
        return NULL_MOVE;
    }
  }
}
