// LevelManager: the game scene's level loader. Before its first frame it creates the level object
// template "level-" + currentLevel as a top-level object; currentLevel -1 (the scene's default) means
// the gallery's active level + 1. The copy's root carries the Level component, which does the rest.
// A template that cannot be loaded is refused through LevelContent (logged and recorded), so the
// headless host can stop instead of playing an empty level.
// Lifetime: lives with the game scene; one level per scene load.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/Component.h"

namespace kest {
class FieldRegistry;
class SceneObject;
}  // namespace kest

class LevelManager : public kest::Component {
public:
    // -1: follow the gallery. Overwritten with the number actually loaded.
    int32_t currentLevel = -1;

    void Start() override;
    // Creates the level; answers its root, or null (logged) when the template is missing.
    kest::SceneObject* Construct();
    // The level template of a level number counted from 1: "level-" + n.
    static std::string TemplateName(int levelNumber);

    static void RegisterFields(kest::FieldRegistry& r);
};
