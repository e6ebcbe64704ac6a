#include "root/LevelLoader.h"

#include "gallery/GalleryModule.h"
#include "root/KestTemplate.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/engine/Engine.h"

int LevelLoader::ActiveLevelNumber(const char* who) {
    const KestTemplateNamespace::GalleryModule* gallery = KestTemplate::Gallery.Get();
    if (!gallery) kest::Log::Warning(kest::Str(who, ": no gallery module; loading the first level"));
    return (gallery ? gallery->ActiveLevelIndex() : 0) + 1;
}

kest::SceneObject* LevelLoader::Build(const std::string& name, std::string& problem) {
    kest::ResourceStore& store = kest::Engine::Current().Resources();
    if (auto* source = store.Load<kest::ObjectTemplate>(name)) return source->Instantiate();
    // A malformed file has been logged with its path and JSON path by the store already.
    const char* what = store.Exists(name) ? "is malformed (see the error above)" : "is missing";
    problem = kest::Str("the level template \"", name, "\" ", what, "; no level is built");
    return nullptr;
}

void LevelLoader::Start() {
    int number = level;
    if (number <= 0) {
        number = ActiveLevelNumber("LevelLoader");
        if (levelCount > 0) number = (number - 1) % levelCount + 1;
    }
    std::string problem;
    if (Build(levelTemplate + std::to_string(number), problem)) return;
    const std::string message = kest::Str("LevelLoader on '", GetSceneObject().Name(), "': ", problem);
    kest::Log::Error(message);
    kest::RecordContentRefusal(message);
}

void LevelLoader::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<LevelLoader>("LevelLoader")
        .Field("levelTemplate", &LevelLoader::levelTemplate)
        .Field("levelCount", &LevelLoader::levelCount);
}
