#pragma once
// `strike --headless --bot --level N [--runs K] [--repeat] [--skill novice|expert] [--seed S] [--dt T]
// [--seconds X] [--state-hash N]`:
// the autopilot plays K battles through the game's own screens, starting at
// level N (1-based over all 180 levels): each battle loads behind the loading
// panel, the autopilot fights through the input record, takes the revive
// offer when it has an extra life, waits out the results screen's
// interstitial and taps "next level" (or "restart" after a loss, or always
// with --repeat), which starts the next battle. It prints one progress line
// per second of game time, one JSON summary line per battle and a totals
// line (--state-hash N: also a hash of the battle state every N frames, so
// that two runs that part show the frame). --seconds cuts each battle short after that much game time (outcome
// "stopped"; the same level is then started again as from the home screen).
// Without --user-dir it plays on a throwaway profile. Exit code 0, or 1 when
// a battle broke a rule (more alive than the level allows, more created than
// its total) or the profile's lifetime totals differ from the sum of the
// battles that reached their results.
#include "app/options.h"

namespace app {

int runBot(const Options& o);

}  // namespace app
