// The runner game: a small runner built only from the template and the kit, on the template's level
// flow. Its game scene ("Runner") holds the template's GameManager (with the runner's names, scene,
// level list, a HUD that stays up while it plays and the finish's one-second menu delay), the menu
// title, the camera (RunnerCamera) and a LevelLoader that copies "runner/level-N" for the gallery's
// active level. A level template is self-contained: its input (a swipe detector and an
// InputManager), its HUD (crowd label, power-up labels, the one-time steering tutorial), the player
// (a swipe-steered runner with a crowd counter, a power-up user, a target scanner and a gun), and the
// track with coins, hazards, multiplier gates, a speed power-up, a target, a blinking swinging sign
// and the finish line, rooted at a RunnerLevel.
//
// The pieces, one a file: RunnerLevel (the level root), RunnerCrowd, RunnerPowerUps (the speed
// boost and its pickup), RunnerCombat (the gunner and its target), RunnerLabelLifetime, RunnerShape,
// RunnerCamera; RunnerBot drives the player for --bot and batch play.
#pragma once

namespace kest {
class ResourceStore;
}  // namespace kest

namespace RunnerGame {
// The runner's game scene, loaded by name.
constexpr const char* SCENE_NAME = "Runner";
}  // namespace RunnerGame

// Registers every runner component with the store's field registry; the app runs it after the
// template's list.
void RegisterRunnerTypes(kest::ResourceStore& store);
