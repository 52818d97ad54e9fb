#pragma once
// `strike --headless --bot --level N [--runs K] [--seed S] [--dt T] [--seconds X]`: the
// autopilot plays K battles of level N (1-based over all 180 levels) through
// the input record, printing one progress line per second of game time and
// one JSON summary line per battle, then a totals line. --seconds cuts each
// battle short after that much game time (outcome "stopped"). Without --user-dir
// it plays on a throwaway profile. Exit code 0, or 1 when a battle broke a
// rule (more alive than the level allows, more created than its total) or
// the profile's lifetime totals differ from the sum of the battles.
#include "app/options.h"

namespace app {

int runBot(const Options& o);

}  // namespace app
