// LevelLoader: builds the level of a game scene from an object template named after the gallery's
// active level, for games on the template's level flow. Before its first frame it makes a top-level
// copy of levelTemplate + n, n = the gallery's active index + 1 (wrapped to levelCount when that is
// above 0); the copy's root does the rest. A template that is missing or malformed is logged and
// recorded as refused content (runtime/assets/ContentRefusal.h), so a headless run stops on it
// instead of playing an empty scene. The paint game's LevelManager builds through Build as well.
// Lifetime: lives with the game scene; one level per scene load.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/Component.h"

namespace kest {
class FieldRegistry;
class SceneObject;
}  // namespace kest

class LevelLoader : public kest::Component {
public:
    // The templates' common name before the number: "runner/level-" builds "runner/level-1", ...
    std::string levelTemplate = "level-";
    // Above 0: the number of level templates, the active index wraps to it; 0 or below follows the
    // gallery alone.
    int32_t levelCount = 0;
    // Above 0: build this level number instead of the gallery's, unwrapped (set before the first
    // frame by a run that plays one chosen level, such as the simulator's trials; not read from files).
    int32_t level = 0;

    void Start() override;
    // The level number to build, counted from 1: the gallery's active index + 1 (1 without a gallery,
    // warned with `who`).
    static int ActiveLevelNumber(const char* who);
    // Makes a top-level copy of the object template `name` and answers its root; null when it cannot
    // be loaded, with `problem` saying why ("the level template "X" is missing; no level is built").
    static kest::SceneObject* Build(const std::string& name, std::string& problem);

    static void RegisterFields(kest::FieldRegistry& r);
};
