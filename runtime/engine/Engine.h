// Engine: the runtime context a game runs in. It is a Runtime (scenes, objects, clock, random,
// screen, routines, update lists, frame systems) that also owns what sits above the object model:
// the resource store on AssetDir()/resources, the preference store on DataDir(), the tweening
// service (installed as the first frame system, so tweens step right after LateUpdate and before the
// effects, sound and render systems) and the type registrations. It installs the scene builder, so
// LoadScene builds scenes from their files through its resource store.
//
// The resource store is made on first use with every runtime module's types registered
// (RegisterRuntimeTypes); the template and the game add theirs through RegisterTypes before loading.
// At most one Runtime exists at a time; when it is an Engine, Engine::Current() reaches it.
// Destruction: the scene objects and the frame systems go first (their OnDisable/OnDestroy may still
// use the resources, preferences and tweens), then the resource store, then the preference store.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/storage/DataFolderLock.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/tween/TweenService.h"

namespace kest {

class ResourceStore;

// A registration list: adds field layouts, value types and loaders to a resource store.
using TypeRegistration = void (*)(ResourceStore&);

// Every runtime module's registration list, lowest module first: assets, render, physics, UI widgets,
// audio, animation. The Engine runs it on its store before anything else.
void RegisterRuntimeTypes(ResourceStore& store);

class Engine : public Runtime {
public:
    explicit Engine(RuntimeOptions options = {});
    ~Engine() override;

    // The current Runtime, which must be an Engine (asserted).
    static Engine& Current();
    // True when a Runtime exists and it is an Engine.
    static bool HasCurrent();

    PreferenceStore& Preferences() { return *preferences; }
    ResourceStore& Resources();
    // Runs a registration list on the store once (a second call with the same list does nothing).
    void RegisterTypes(TypeRegistration list);
    TweenService& Tweens() { return *tweens; }

    // The lock of the data folder this run owns (taken by BootEngine), held as long as the engine.
    void HoldDataFolderLock(DataFolderLock lock) { dataFolderLock.emplace(std::move(lock)); }

private:
    std::optional<DataFolderLock> dataFolderLock;
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<ResourceStore> resources;
    std::vector<TypeRegistration> registeredLists;
    TweenService* tweens = nullptr;  // owned by the frame systems
};

}  // namespace kest
