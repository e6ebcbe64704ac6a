#include "game/LevelManager.h"

#include <string>

#include "core/LevelLoader.h"
#include "game/LevelContent.h"
#include "runtime/assets/FieldRegistry.h"

void LevelManager::Start() { Construct(); }

std::string LevelManager::TemplateName(int levelNumber) { return "level-" + std::to_string(levelNumber); }

kest::SceneObject* LevelManager::Construct() {
    LevelContent::Clear();
    if (currentLevel == -1) currentLevel = LevelLoader::ActiveLevelNumber("LevelManager");
    std::string problem;
    kest::SceneObject* level = LevelLoader::Build(TemplateName(currentLevel), problem);
    if (!level) LevelContent::Refuse("the game scene", {"", problem});
    return level;
}

void LevelManager::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<LevelManager>("LevelManager").Field("currentLevel", &LevelManager::currentLevel);
}
