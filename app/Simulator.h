// Simulator: `kest-paint simulate`, the balance simulator for level designers. It plays each listed
// level many times headless (seeds S, S+1, ...) in J worker processes that stay alive across runs
// (each run boots and tears down its own runtime, and leaves nothing behind for the next), the
// longest runs handed out first, and writes what a designer tunes by:
//   DIR/results.csv   one row per run (level, seed, player kind, winner, game seconds, both bars,
//                     throws, falls of each side, side colours, note)
//   DIR/summary.md    a table per player kind (bot, casual, idle): win rate with its 95% interval,
//                     median and 90th percentile time to decision, falls per minute, per level; with
//                     several kinds, first a side-by-side table of their win rates and median times
//   DIR/level-N.png   the final drawing texture of the level's median run beside a heat map of the share
//                     of runs in which each pixel ended the player's
//   DIR/runs/         each run's final drawing texture (what the pictures and `merge` are made from)
// `--shard K/N` runs only every N-th run starting at the K-th, so a large study can be spread over
// machines; `simulate merge DIR...` joins such folders into one set of results, summary and pictures.
// A worker that crashes, or hangs for twice the level cap in wall time, is reported in its row and the
// run goes on; Ctrl-C stops the workers and still writes what finished.
#pragma once

namespace kest {

// argv[0] is "simulate". Answers the process exit code.
int RunSimulate(int argc, char** argv);

// The cores this process may run on (its CPU affinity mask): the default number of workers.
int UsableCores();

}  // namespace kest
