// Simulator: `kest-paint simulate`, the balance simulator for level designers. It plays each listed
// level many times headless (seeds S, S+1, ...) in J worker processes that stay alive across runs
// (each run boots and tears down its own runtime, and leaves nothing behind for the next), the
// longest runs handed out first, and writes what a designer tunes by:
//   DIR/results.csv   one row per run (level, seed, player kind, winner, game seconds, the game's own
//                     columns, note; the paint game's: both bars, throws, falls of each side, side colours)
//   DIR/summary.md    a table per player kind (bot, casual, idle, ...): win rate with its 95% interval,
//                     median and 90th percentile time to decision and the game's figures (the paint
//                     game's falls and throws per minute), per level; with several kinds, first a
//                     side-by-side table of their win rates and median times
//   DIR/level-N.png   for a game with an end picture (paint: the drawing texture), the level's median
//                     run's beside a heat map of the share of runs in which each pixel ended the player's
//   DIR/runs/         each run's end picture (what the pictures and `merge` are made from)
// `--game NAME` plays another game of the table through its entry's trial (GameTrial).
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
