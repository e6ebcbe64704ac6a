#include "games/paint/LevelManager.h"

#include <string>

#include "gallery/GalleryModule.h"
#include "games/paint/Level.h"
#include "games/paint/LevelContent.h"
#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"

void LevelManager::Start() { Construct(); }

std::string LevelManager::TemplateName(int levelNumber) { return "level-" + std::to_string(levelNumber); }

kest::SceneObject* LevelManager::Construct() {
    LevelContent::Clear();
    if (currentLevel == -1) {
        const KestTemplateNamespace::GalleryModule* gallery = KestTemplate::Gallery.Get();
        if (!gallery) kest::Log::Warning("LevelManager: no gallery module; loading the first level");
        currentLevel = (gallery ? gallery->ActiveLevelIndex() : 0) + 1;
    }
    const std::string name = TemplateName(currentLevel);
    auto* source = kest::Engine::Current().Resources().Load<kest::ObjectTemplate>(name);
    if (!source) {
        // A malformed file has been logged with its path and JSON path by the store already.
        kest::ResourceStore& store = kest::Engine::Current().Resources();
        const char* what = store.Exists(name) ? "is malformed (see the error above)" : "is missing";
        LevelContent::Refuse("the game scene",
                             {"", kest::Str("the level template \"", name, "\" ", what, "; no level is built")});
        return nullptr;
    }
    return source->Instantiate();
}

void LevelManager::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<LevelManager>("LevelManager").Field("currentLevel", &LevelManager::currentLevel);
}
