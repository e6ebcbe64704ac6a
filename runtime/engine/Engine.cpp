#include "runtime/engine/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/anim/AnimTypes.h"
#include "runtime/assets/AssetTypes.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/assets/SceneBuilder.h"
#include "runtime/audio/AudioTypes.h"
#include "runtime/physics/PhysicsTypes.h"
#include "runtime/render/RenderTypes.h"
#include "runtime/ui/UiWidgetTypes.h"

namespace kest {
namespace {
Engine* currentEngine = nullptr;
}  // namespace

void RegisterRuntimeTypes(ResourceStore& store) {
    RegisterAssetTypes(store);
    RegisterRenderTypes(store);
    RegisterPhysicsTypes(store);
    RegisterUiWidgetTypes(store);
    RegisterAudioTypes(store);
    RegisterAnimTypes(store);
}

Engine::Engine(RuntimeOptions opts) : Runtime(std::move(opts)) {
    currentEngine = this;
    // Refused content is per run: a new engine starts from none.
    ClearContentRefusals();
    preferences = std::make_unique<PreferenceStore>(DataDir());
    // First system: tweens step before the effects and sound systems in the AfterLateUpdate stage.
    tweens = &AddSystem(std::make_unique<TweenService>());
    SetSceneBuilder([this](Runtime& rt, const std::filesystem::path& file, Scene&) {
        return BuildSceneFromFile(Resources(), rt, file);
    });
}

Engine::~Engine() {
    // Objects and systems first, while the stores they may reach still exist.
    TearDown();
    // The frame systems owned the service, so this pointer must not outlive TearDown.
    tweens = nullptr;
    resources.reset();
    preferences.reset();
    currentEngine = nullptr;
}

Engine& Engine::Current() {
    // Checked in every build: going on would dereference nothing.
    if (!HasCurrent()) {
        std::fputs(Runtime::HasCurrent()
                       ? "Engine::Current(): the current Runtime is not an Engine; resources, preferences and "
                         "tweens need an Engine (make kest::Engine instead of kest::Runtime)\n"
                       : "Engine::Current(): no Engine exists; make a kest::Engine first\n",
                   stderr);
        std::abort();
    }
    return *currentEngine;
}

// HasCurrent() is tested before Current() is called, and a plain Runtime fails the address
// comparison.
bool Engine::HasCurrent() { return currentEngine && Runtime::HasCurrent() && &Runtime::Current() == currentEngine; }

ResourceStore& Engine::Resources() {
    if (!resources) {
        resources = std::make_unique<ResourceStore>(AssetDir() / "resources");
        // The store must be assigned before this call: RegisterTypes calls Resources() again, and
        // a pointer still null would recurse without end.
        RegisterTypes(&RegisterRuntimeTypes);
    }
    return *resources;
}

void Engine::RegisterTypes(TypeRegistration list) {
    ResourceStore& store = Resources();
    if (std::find(registeredLists.begin(), registeredLists.end(), list) != registeredLists.end()) return;
    // Recorded before it runs, so a list that leads back to itself returns at the check above.
    // Lists are told apart by function address.
    registeredLists.push_back(list);
    list(store);
}

}  // namespace kest
