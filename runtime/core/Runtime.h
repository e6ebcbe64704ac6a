// Runtime: the object model of one run of the game runtime. It owns the scenes and their objects, the
// clock, the random source, the screen record, the timed-routine scheduler, the update lists and the
// frame systems (input, physics, tweens, render) that the host and the runtime layers plug in. The
// resource store, preferences, tweens and type registrations belong to kest::Engine
// (runtime/engine/Engine.h), which derives from this class; core includes nothing outside itself.
//
// One function owns the order of a frame (Frame):
//   time -> input (PollInput) -> physics steps (FixedUpdate, PhysicsStep, trigger events after each
//   step) -> Start of components new this frame -> Update -> timed routines -> LateUpdate
//   -> AfterLateUpdate (tweens in game and real time, then effects and sound) -> PrepareRender (the
//   last chance to turn this frame's state into draw data, such as the UI layout) -> Render
//   -> end of frame: destroy queue flushed, then a requested scene load carried out.
// Frame systems are called in the order they were added.
// Lists walked during a pass are walked by index and tolerate additions and removals.
// At most one Runtime exists at a time; Runtime::Current() reaches it (it is the runtime's own
// context, used by Time::, by Refs' users and by components that need the clock or the scenes).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "runtime/core/Random.h"
#include "runtime/core/RoutineScheduler.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Screen.h"
#include "runtime/core/Time.h"

namespace kest {

class Runtime;

// A runtime layer that takes part in the frame. Every hook does nothing by default; each is named
// after the stage of the frame that calls it.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void PollInput(float /*realDelta*/) {}
    virtual void PhysicsStep(float /*fixedDelta*/) {}
    // After every LateUpdate of the frame: tweens, particle effects, trails and sound run here, so
    // they see where objects ended up this frame.
    virtual void AfterLateUpdate(float /*gameDelta*/, float /*realDelta*/) {}
    // After every change of the frame, just before Render: systems that turn scene state into draw
    // data (the UI layout and its quads) do it here, so what Update set shows in the same frame.
    virtual void PrepareRender() {}
    virtual void Render() {}
    // Called just before every object of the scene is destroyed by a scene load.
    virtual void SceneUnloading(Scene&) {}
    virtual void SceneLoaded(Scene&) {}
};

// Builds a scene's objects from its file. Installed by the engine (over the asset layer); answers
// false (after logging what was wrong) when the file cannot be read.
using SceneBuilder = std::function<bool(Runtime&, const std::filesystem::path& file, Scene& scene)>;
using SceneChangedListener = std::function<void(const SceneInfo& previous, const SceneInfo& next)>;

struct RuntimeOptions {
    uint64_t seed = 12345;
    bool headless = true;
    float headlessStep = 1.0f / 60.0f;  // real seconds a headless frame advances
    std::filesystem::path assetDir;     // holds scenes/ and resources/; empty: the build's default
    // The app's data folder (preferences, save files); empty: a fresh temporary folder that is removed
    // with the runtime, which is what tests want.
    std::filesystem::path dataDir;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    virtual ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    const RuntimeOptions& Options() const { return options; }
    const std::filesystem::path& AssetDir() const { return assetDir; }
    const std::filesystem::path& DataDir() const { return dataDir; }

    TimeState time;
    Random random;
    ScreenState screen;

    // ---- objects ------------------------------------------------------------------------------
    // A new active object in the active scene, top-level or under `parent` (local values zero).
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // An object whose components get no lifecycle call until FinishConstruction on its root: used by
    // the template instantiation so that references can be resolved before any Awake runs.
    SceneObject& CreateObjectUnderConstruction(std::string name, Transform* parent = nullptr);
    void FinishConstruction(SceneObject& root);

    // Deferred to the end of the frame; children go with their parent.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // At once, with OnDisable/OnDestroy. Not for use inside a lifecycle walk of the same object.
    void DestroyImmediate(SceneObject& object);
    // Moves a top-level object (and its subtree) into the kept-alive scene. A child is refused (logged).
    void KeepAlive(SceneObject& object);

    Scene& ActiveScene() { return *activeScene; }
    Scene& KeptAliveScene() { return *keptAlive; }
    // First active object with this name, in the active scene, then the kept-alive one.
    SceneObject* FindObject(std::string_view name);
    template <typename T>
    T* FindComponent(bool includeInactive = false);
    template <typename T>
    std::vector<T*> FindComponents(bool includeInactive = false);

    // ---- scenes -------------------------------------------------------------------------------
    // Reads scenes/build.json; answers false (logged) when it is missing or malformed.
    bool LoadBuildList();
    const std::vector<std::string>& ScenePaths() const { return scenePaths; }
    int SceneCount() const { return static_cast<int>(scenePaths.size()); }
    int BuildIndexOf(std::string_view sceneName) const;
    // The build index of `sceneName`, appending it to the build list when the list does not name it
    // but scenes/NAME.json exists (a game's first scene needs no line in the shared list); -1 (logged)
    // when there is no such scene file.
    int AddToBuildList(std::string_view sceneName);
    // A game's own asset folder (assets/games/NAME), whose scenes/NAME.json are found before the
    // shared folder's; the resource store mounts the same folder for resources. Empty: none.
    void SetGameAssetDir(std::filesystem::path folder) { gameAssetDir = std::move(folder); }
    const std::filesystem::path& GameAssetDir() const { return gameAssetDir; }
    // The file of scene `sceneName`: the game's folder's when it has one, else the shared folder's.
    std::filesystem::path SceneFile(std::string_view sceneName) const;
    // Requests a load, carried out at the end of the frame. Unknown scenes are logged and ignored.
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view sceneName);
    // Carries out a load at once (used by the host at start-up); answers false when it failed or when
    // no scene builder is installed (a bare Runtime has none; the Engine installs one).
    bool LoadSceneNow(int buildIndex);
    void SetSceneBuilder(SceneBuilder builder) { sceneBuilder = std::move(builder); }
    // Returns an id for RemoveSceneChangedListener.
    int AddSceneChangedListener(SceneChangedListener listener);
    void RemoveSceneChangedListener(int id);

    // ---- systems and the frame ----------------------------------------------------------------
    template <typename T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems.push_back(std::move(system));
        systemLookups.clear();
        return ref;
    }
    // The first system that is a T, or nullptr. Components ask for their system many times a frame,
    // so each type's answer is remembered until the list of systems changes.
    template <typename T>
    T* GetSystem() const {
        const std::type_info* type = &typeid(T);
        for (const SystemLookup& l : systemLookups)
            if (l.type == type) return static_cast<T*>(l.system);
        T* found = nullptr;
        for (const auto& s : systems)
            if ((found = dynamic_cast<T*>(s.get()))) break;
        if (!systemsClosing) systemLookups.push_back({type, found});
        return found;
    }

    // Runs one frame that advanced `realDelta` real seconds.
    void Frame(float realDelta);
    // Headless: one frame of the fixed headless step.
    void Step() { Frame(options.headlessStep); }
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    // The frame's last stage; public so tests can flush without a whole frame.
    void EndOfFrame();
    // The Update pass alone, for measuring dispatch cost.
    void UpdatePassOnly() { RunUpdates(&Component::Update); }

    RoutineScheduler& Routines() { return routines; }
    // Trigger calls from the physics layer, made after a step.
    void DispatchTriggerEnter(Component& receiver, Collider& other);
    void DispatchTriggerExit(Component& receiver, Collider& other);

    // Moves on every change to what a scene holds or where it is: an object made, destroyed,
    // activated or deactivated, a component enabled, disabled or added, a scene loaded, a Transform's
    // local values, parent or sibling order written. Equal values mean none of these happened in
    // between (a system can keep what it derived from the scene, as the UI layout does between the
    // end of one frame and the input of the next). Fields written directly are not seen.
    static uint64_t SceneRevision() { return sceneRevision; }
    static void NoteSceneChange() { ++sceneRevision; }

protected:
    // Destroys every object of both scenes with the full lifecycle, then the frame systems. A derived
    // runtime calls it first in its destructor, so components and systems going away can still reach
    // what it owns; the base destructor calls it again, which then finds nothing left.
    void TearDown();

private:
    static uint64_t sceneRevision;
    friend class Component;
    friend class SceneObject;
    friend class Transform;

    void Activate(SceneObject& root);           // subtree became active in the hierarchy
    void Deactivate(SceneObject& root);         // subtree left the active hierarchy
    void RefreshHierarchyState(SceneObject& root);
    void AwakeAndEnable(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void AddToUpdates(Component& c);
    void RemoveFromUpdates(Component& c);
    void RunStarts();
    void RunUpdates(void (Component::*call)());
    void FlushDestroyQueue();
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& c);
    void TearDownComponent(Component& c);
    void CarryOutSceneLoad(int buildIndex);
    SceneObject& NewObject(std::string name, Transform* parent, bool underConstruction);
    void CollectSubtree(SceneObject& root, std::vector<Ref<SceneObject>>& out);
    void MoveSubtree(SceneObject& root, Scene& to);

    // Scratch lists for the hierarchy walks, reused so that activating, deactivating and destroying
    // objects does not allocate in steady state. Walks nest (an Awake may activate another object), so
    // each walk borrows its own list for its duration.
    template <typename T>
    struct ScratchPool {
        std::vector<std::unique_ptr<std::vector<T>>> lists;
        size_t depth = 0;
    };
    template <typename T>
    class Scratch {
    public:
        explicit Scratch(ScratchPool<T>& p) : pool(p) {
            if (pool.depth == pool.lists.size()) pool.lists.push_back(std::make_unique<std::vector<T>>());
            list = pool.lists[pool.depth++].get();
            list->clear();
        }
        ~Scratch() {
            list->clear();
            --pool.depth;
        }
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        std::vector<T>& operator*() { return *list; }
        std::vector<T>* operator->() { return list; }

    private:
        ScratchPool<T>& pool;
        std::vector<T>* list;
    };
    ScratchPool<Ref<SceneObject>> objectScratch;
    ScratchPool<Ref<Component>> componentScratch;

    RuntimeOptions options;
    std::filesystem::path assetDir;
    std::filesystem::path gameAssetDir;
    std::filesystem::path dataDir;
    bool ownsDataDir = false;
    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> keptAlive;
    std::vector<std::string> scenePaths;
    SceneBuilder sceneBuilder;
    std::vector<std::pair<int, SceneChangedListener>> sceneListeners;
    int nextListenerId = 1;
    int requestedScene = -1;

    std::vector<Component*> updateList;  // started, enabled, active components; null = removed
    size_t updateHoles = 0;
    std::vector<Ref<Component>> pendingStarts;
    std::vector<Ref<SceneObject>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;
    RoutineScheduler routines;
    std::vector<std::unique_ptr<FrameSystem>> systems;
    // GetSystem's answers: a type and the system found for it (as that type, null when none).
    struct SystemLookup {
        const std::type_info* type = nullptr;
        void* system = nullptr;
    };
    mutable std::vector<SystemLookup> systemLookups;
    bool systemsClosing = false;  // while TearDown destroys the systems
    bool inUpdateWalk = false;
};

template <typename T>
T* Runtime::FindComponent(bool includeInactive) {
    for (Scene* s : {activeScene.get(), keptAlive.get()})
        for (const auto& o : s->Objects())
            if (includeInactive || o->ActiveInHierarchy())
                if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> Runtime::FindComponents(bool includeInactive) {
    std::vector<T*> out;
    for (Scene* s : {activeScene.get(), keptAlive.get()})
        for (const auto& o : s->Objects())
            if (includeInactive || o->ActiveInHierarchy())
                for (T* t : o->GetComponents<T>()) out.push_back(t);
    return out;
}

}  // namespace kest
