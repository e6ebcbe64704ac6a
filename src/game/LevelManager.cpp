#include "game/LevelManager.h"

#include <string>

#include "core/KestTemplate.h"
#include "gallery/GalleryModule.h"
#include "game/Level.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"

void LevelManager::Start() { Construct(); }

kest::SceneObject* LevelManager::Construct() {
    if (currentLevel == -1) {
        const KestTemplateNamespace::GalleryModule* gallery = KestTemplate::Gallery.Get();
        if (!gallery) kest::Log::Warning("LevelManager: no gallery module; loading the first level");
        currentLevel = (gallery ? gallery->ActiveLevelIndex() : 0) + 1;
    }
    const std::string name = "level-" + std::to_string(currentLevel);
    auto* source = kest::Engine::Current().Resources().Load<kest::ObjectTemplate>(name);
    if (!source) {
        kest::Log::Error(kest::Str("LevelManager: the level template \"", name, "\" is missing"));
        return nullptr;
    }
    return source->Instantiate();
}

void LevelManager::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<LevelManager>("LevelManager").Field("currentLevel", &LevelManager::currentLevel);
}
