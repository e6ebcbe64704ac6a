#include "games/paint/LevelManager.h"

#include <string>

#include "games/paint/LevelContent.h"
#include "root/LevelLoader.h"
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
