#include "runtime/core/Runtime.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <fstream>
#include <random>
#include <typeinfo>
#include <nlohmann/json.hpp>

#include "runtime/core/Log.h"

namespace kest {

uint64_t Runtime::sceneRevision = 0;
namespace {
Runtime* current = nullptr;

// The readable C++ type name of a component, for messages ("Spinner", "kest::Camera").
std::string TypeNameOf(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && readable ? readable : mangled;
    std::free(readable);
    return out;
}

// Calls one lifecycle hook, keeping an exception from one component from ending the frame. The
// message names the hook, the component's type and its object.
template <typename F>
void Guarded(Component& c, const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(Str("Exception in ", what, " of ", TypeNameOf(c), " on '", c.Name(), "': ", e.what()));
    } catch (...) {
        Log::Error(Str("Unknown exception in ", what, " of ", TypeNameOf(c), " on '", c.Name(), "'"));
    }
}
}  // namespace

Runtime::Runtime(RuntimeOptions opts) : random(opts.seed), options(std::move(opts)) {
    assert(!current && "Only one Runtime may exist at a time");
    current = this;
    assetDir = options.assetDir.empty() ? std::filesystem::path(KEST_DEFAULT_ASSET_DIR) : options.assetDir;
    dataDir = options.dataDir;
    if (dataDir.empty()) {
        std::random_device rd;
        dataDir = std::filesystem::temp_directory_path() /
                  Str("kest-run-", std::hex, rd(), rd());
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        // Only a directory made up here is deleted by the destructor; one given in the options is
        // left alone.
        ownsDataDir = true;
    }
    activeScene = std::make_unique<Scene>(SceneInfo{"", -1});
    keptAlive = std::make_unique<Scene>(SceneInfo{"KeptAlive", -1});
}

Runtime::~Runtime() {
    // The hooks run in here may call Current(), so the pointer is cleared last.
    TearDown();
    activeScene.reset();
    keptAlive.reset();
    if (ownsDataDir) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    current = nullptr;
}

Runtime& Runtime::Current() {
    assert(current && "No Runtime exists");
    return *current;
}
bool Runtime::HasCurrent() { return current != nullptr; }

void Runtime::TearDown() {
    routines.Clear();
    // Tear down with the full lifecycle so OnDisable/OnDestroy run, scene objects first.
    for (Scene* s : {activeScene.get(), keptAlive.get()}) {
        if (!s) continue;
        for (SceneObject* root : s->RootObjects()) DestroyNow(*root);
    }
    // A system's destructor may still look another one up: it walks the list, nothing is remembered.
    systemLookups.clear();
    systemsClosing = true;
    systems.clear();
    systemsClosing = false;
}

// ---- objects --------------------------------------------------------------------------------------

SceneObject& Runtime::NewObject(std::string name, Transform* parent, bool underConstruction) {
    NoteSceneChange();
    auto owned = std::make_unique<SceneObject>(std::move(name));
    SceneObject& obj = *owned;
    obj.constructing = underConstruction;
    Scene& scene = parent && parent->GetSceneObject().GetScene() ? *parent->GetSceneObject().GetScene() : *activeScene;
    scene.Adopt(std::move(owned));
    if (parent) {
        obj.transform->parent = parent;
        parent->children.push_back(obj.transform);
        if (parent->GetSceneObject().constructing) obj.constructing = true;
    }
    obj.activeInHierarchy = obj.activeSelf && (!parent || parent->GetSceneObject().ActiveInHierarchy());
    return obj;
}

SceneObject& Runtime::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

SceneObject& Runtime::CreateObjectUnderConstruction(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, true);
}

// Lists parents before their children, so a reverse walk meets children first; DestroyNow relies
// on both directions. Refs let callers notice objects that a hook has destroyed.
void Runtime::CollectSubtree(SceneObject& root, std::vector<Ref<SceneObject>>& out) {
    out.emplace_back(&root);
    for (Transform* child : root.transform->children) CollectSubtree(child->GetSceneObject(), out);
}

// Ends the phase in which Activate ignores the subtree. The construction flags are cleared
// throughout before the first Awake runs, and the active flags are then reset because Activate
// awakens components only where that flag goes from false to true.
void Runtime::FinishConstruction(SceneObject& root) {
    Scratch<Ref<SceneObject>> scratch(objectScratch);
    std::vector<Ref<SceneObject>>& all = *scratch;
    CollectSubtree(root, all);
    for (auto& r : all) r->constructing = false;
    RefreshHierarchyState(root);
    if (root.activeInHierarchy) {
        // Active flags are already right; run the lifecycle that activation would have run.
        for (auto& r : all) r->activeInHierarchy = false;
        Activate(root);
    }
}

// Goes from the top down because each object reads its parent's fresh flag: an inactive parent
// makes its whole subtree inactive. Runs no hooks.
void Runtime::RefreshHierarchyState(SceneObject& root) {
    const Transform* p = root.transform->parent;
    root.activeInHierarchy = root.activeSelf && (!p || p->GetSceneObject().activeInHierarchy);
    for (Transform* child : root.transform->children) RefreshHierarchyState(child->GetSceneObject());
}

void Runtime::Activate(SceneObject& root) {
    NoteSceneChange();
    // Parents first. An object's children are read after its components have awoken, so objects that an
    // Awake creates or re-parents under it are activated in the same walk; destroyed ones are skipped.
    SceneObject* o = &root;
    if (o->destroying || o->constructing) return;
    const Transform* p = o->transform->parent;
    if (!o->activeSelf || (p && !p->GetSceneObject().activeInHierarchy)) return;
    Ref<SceneObject> self(o);
    if (!o->activeInHierarchy) {
        o->activeInHierarchy = true;
        Scratch<Ref<Component>> compScratch(componentScratch);
        std::vector<Ref<Component>>& comps = *compScratch;
        for (const auto& c : o->components) comps.emplace_back(c.get());
        for (auto& cref : comps)
            if (Component* c = cref.Get(); c && o->activeInHierarchy) AwakeAndEnable(*c);
        if (!self || !o->activeInHierarchy) return;  // an Awake deactivated or destroyed it
    }
    Scratch<Ref<SceneObject>> scratch(objectScratch);
    std::vector<Ref<SceneObject>>& children = *scratch;
    for (Transform* child : o->transform->children) children.emplace_back(&child->GetSceneObject());
    for (auto& child : children)
        if (SceneObject* c = child.Get(); c && c->transform->parent == o->transform) Activate(*c);
}

void Runtime::Deactivate(SceneObject& root) {
    NoteSceneChange();
    Scratch<Ref<SceneObject>> scratch(objectScratch);
    std::vector<Ref<SceneObject>>& all = *scratch;
    CollectSubtree(root, all);
    for (auto& ref : all) {
        SceneObject* o = ref.Get();
        if (!o || !o->activeInHierarchy) continue;
        o->activeInHierarchy = false;
        for (const auto& c : o->components) {
            routines.StopAllOf(*c);
            DisableComponent(*c);
        }
    }
}

// Awake runs once per component, even for one that is disabled; OnEnable then waits until it is
// enabled. The flag is set before the call, so an Awake that triggers activation again doesn't
// re-enter itself.
void Runtime::AwakeAndEnable(Component& c) {
    if (!c.TakesLifecycle() || c.destroying) return;
    if (!c.awoken) {
        c.awoken = true;
        Guarded(c, "Awake", [&] { c.Awake(); });
    }
    if (c.enabled && !c.destroying && c.owner->activeInHierarchy) EnableComponent(c);
}

void Runtime::EnableComponent(Component& c) {
    NoteSceneChange();
    if (c.enabledState || c.destroying || !c.TakesLifecycle()) return;
    c.enabledState = true;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.enabledState) return;  // disabled from inside OnEnable
    if (c.started)
        AddToUpdates(c);
    else if (!c.startPending) {
        c.startPending = true;
        pendingStarts.emplace_back(&c);
    }
}

void Runtime::DisableComponent(Component& c) {
    NoteSceneChange();
    if (!c.enabledState) return;
    c.enabledState = false;
    RemoveFromUpdates(c);
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void Runtime::AddToUpdates(Component& c) {
    if (c.updateSlot >= 0) return;
    c.updateSlot = static_cast<int32_t>(updateList.size());
    updateList.push_back(&c);
}

// Leaves a hole instead of erasing, since RunUpdates may be walking the list by index and erasing
// would shift later components. An updateSlot of -1 means not listed.
void Runtime::RemoveFromUpdates(Component& c) {
    if (c.updateSlot < 0) return;
    updateList[static_cast<size_t>(c.updateSlot)] = nullptr;
    c.updateSlot = -1;
    ++updateHoles;
}

// Marks the whole subtree but queues only its top, because DestroyNow collects the subtree again.
// OnDisable and OnDestroy wait until the queue is flushed, at the end of the frame or during a
// scene load.
void Runtime::Destroy(SceneObject& object) {
    if (object.destroying) return;
    Scratch<Ref<SceneObject>> scratch(objectScratch);
    std::vector<Ref<SceneObject>>& all = *scratch;
    CollectSubtree(object, all);
    for (auto& r : all) r->destroying = true;
    // Stop callbacks at once: a destroyed object takes no further updates this frame.
    for (auto& r : all)
        for (const auto& c : r->components) RemoveFromUpdates(*c);
    destroyObjects.emplace_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (component.destroying) return;
    if (!component.TakesLifecycle()) {
        Log::Error(Str("Cannot destroy the Transform of '", component.Name(), "'; destroy the object instead"));
        return;
    }
    component.destroying = true;
    RemoveFromUpdates(component);
    destroyComponents.emplace_back(&component);
}

// Fixed order: routines stop, then OnDisable, then OnDestroy. A component that never awoke gets no
// OnDestroy, and the destroyed flag keeps a second call from repeating it.
void Runtime::TearDownComponent(Component& c) {
    routines.StopAllOf(c);
    DisableComponent(c);
    if (c.awoken && !c.destroyed) {
        c.destroyed = true;
        Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
}

void Runtime::DestroyComponentNow(Component& c) {
    NoteSceneChange();
    c.destroying = true;
    TearDownComponent(c);
    SceneObject& o = *c.owner;
    auto it = std::find_if(o.components.begin(), o.components.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != o.components.end()) o.components.erase(it);
}

void Runtime::DestroyNow(SceneObject& object) {
    NoteSceneChange();
    Scratch<Ref<SceneObject>> scratch(objectScratch);
    std::vector<Ref<SceneObject>>& all = *scratch;
    CollectSubtree(object, all);
    for (auto& r : all) r->destroying = true;
    // Lifecycle first, parents before children, while the whole subtree is still intact.
    for (auto& r : all) {
        SceneObject* o = r.Get();
        if (!o) continue;
        for (size_t i = 0; i < o->components.size(); ++i) TearDownComponent(*o->components[i]);
        o->activeInHierarchy = false;
    }
    if (Transform* p = object.transform->parent) {
        auto& list = p->children;
        list.erase(std::find(list.begin(), list.end(), object.transform));
        object.transform->parent = nullptr;
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        SceneObject* o = it->Get();
        if (!o) continue;
        o->transform->children.clear();
        o->transform->parent = nullptr;
        if (Scene* s = o->scene) s->Release(o).reset();
    }
}

void Runtime::DestroyImmediate(SceneObject& object) { DestroyNow(object); }

void Runtime::MoveSubtree(SceneObject& root, Scene& to) {
    NoteSceneChange();
    Scratch<Ref<SceneObject>> scratch(objectScratch);
    std::vector<Ref<SceneObject>>& all = *scratch;
    CollectSubtree(root, all);
    for (auto& r : all)
        if (Scene* from = r->scene; from && from != &to) to.Adopt(from->Release(r.Get()));
}

void Runtime::KeepAlive(SceneObject& object) {
    if (object.transform->parent) {
        Log::Warning(Str("KeepAlive only works for top-level objects; '", object.Name(), "' has a parent"));
        return;
    }
    MoveSubtree(object, *keptAlive);
}

// Scans linearly, the active scene before the kept-alive one, and returns the first match or null;
// inactive objects and those marked for destruction are passed over.
SceneObject* Runtime::FindObject(std::string_view name) {
    for (Scene* s : {activeScene.get(), keptAlive.get()})
        for (const auto& o : s->Objects())
            if (o->ActiveInHierarchy() && !o->destroying && o->Name() == name) return o.get();
    return nullptr;
}

void Runtime::FlushDestroyQueue() {
    // Destroy calls made from OnDestroy land in the queues again; loop until both are empty.
    while (!destroyObjects.empty() || !destroyComponents.empty()) {
        // Moved to a local list so that new Destroy calls append to the emptied member, not to the
        // vector being walked. A Ref whose target is already gone reads null and is skipped.
        auto comps = std::move(destroyComponents);
        destroyComponents.clear();
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(*c);
        auto objs = std::move(destroyObjects);
        destroyObjects.clear();
        for (auto& r : objs)
            if (SceneObject* o = r.Get()) DestroyNow(*o);
    }
}

// ---- scenes ---------------------------------------------------------------------------------------

bool Runtime::LoadBuildList() {
    const auto file = assetDir / "scenes" / "build.json";
    std::ifstream in(file);
    if (!in) {
        Log::Error(Str("Cannot open the scene build list ", file.string()));
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        Log::Error(Str(file.string(), ": not valid JSON"));
        return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        Log::Error(Str(file.string(), " at /scenes: expected an array of scene names"));
        return false;
    }
    std::vector<std::string> names;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const auto& e = j["scenes"][i];
        if (!e.is_string()) {
            Log::Error(Str(file.string(), " at /scenes/", i, ": expected a scene name (text)"));
            return false;
        }
        names.push_back(e.get<std::string>());
    }
    // Replaced only after every entry has passed, so a bad file leaves the previous list in force.
    // With ["Menu", "Level1"], Menu has index 0 and Level1 index 1.
    scenePaths = std::move(names);
    return true;
}

std::filesystem::path Runtime::SceneFile(std::string_view sceneName) const {
    const std::string file = std::string(sceneName) + ".json";
    if (!gameAssetDir.empty()) {
        std::error_code ec;
        auto own = gameAssetDir / "scenes" / file;
        if (std::filesystem::is_regular_file(own, ec)) return own;
    }
    return assetDir / "scenes" / file;
}

int Runtime::BuildIndexOf(std::string_view sceneName) const {
    for (size_t i = 0; i < scenePaths.size(); ++i)
        if (scenePaths[i] == sceneName) return static_cast<int>(i);
    return -1;
}

int Runtime::AddToBuildList(std::string_view sceneName) {
    if (const int index = BuildIndexOf(sceneName); index >= 0) return index;
    const auto file = SceneFile(sceneName);
    std::error_code ec;
    if (sceneName.empty() || sceneName.find('/') != std::string_view::npos ||
        !std::filesystem::is_regular_file(file, ec)) {
        Log::Error(Str("Scene '", sceneName, "' is neither in the build list nor a file ", file.string()));
        return -1;
    }
    scenePaths.emplace_back(sceneName);
    return static_cast<int>(scenePaths.size()) - 1;
}

void Runtime::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error(Str("Scene with build index ", buildIndex, " is not in the build list (", SceneCount(), " scenes)"));
        return;
    }
    // Only noted here; EndOfFrame carries it out. A later valid request in the same frame replaces
    // this one.
    requestedScene = buildIndex;
}

void Runtime::LoadScene(std::string_view sceneName) {
    const int index = BuildIndexOf(sceneName);
    if (index < 0) {
        Log::Error(Str("Scene '", sceneName, "' is not in the build list"));
        return;
    }
    requestedScene = index;
}

bool Runtime::LoadSceneNow(int buildIndex) {
    NoteSceneChange();
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error(Str("Scene with build index ", buildIndex, " is not in the build list (", SceneCount(), " scenes)"));
        return false;
    }
    const SceneInfo previous = activeScene->Info();
    for (auto& s : systems) s->SceneUnloading(*activeScene);
    // Kept-alive objects are in their own scene and are not touched.
    for (SceneObject* root : activeScene->RootObjects())
        if (root->scene == activeScene.get()) DestroyNow(*root);
    FlushDestroyQueue();
    pendingStarts.erase(std::remove_if(pendingStarts.begin(), pendingStarts.end(), [](auto& r) { return !r; }),
                        pendingStarts.end());
    activeScene = std::make_unique<Scene>(SceneInfo{scenePaths[static_cast<size_t>(buildIndex)], buildIndex});
    bool ok = false;
    const auto file = SceneFile(scenePaths[static_cast<size_t>(buildIndex)]);
    if (sceneBuilder)
        ok = sceneBuilder(*this, file, *activeScene);
    else
        Log::Error(Str("Cannot build scene ", file.string(), ": no scene builder is installed (make an Engine)"));
    for (auto& s : systems) s->SceneLoaded(*activeScene);
    const SceneInfo next = activeScene->Info();
    // Listeners may unsubscribe while being called: walk a copy.
    auto listeners = sceneListeners;
    for (auto& [id, fn] : listeners) {
        try {
            fn(previous, next);
        } catch (const std::exception& e) {
            Log::Error(Str("Exception in a scene-changed listener: ", e.what()));
        }
    }
    return ok;
}

void Runtime::CarryOutSceneLoad(int buildIndex) { LoadSceneNow(buildIndex); }

int Runtime::AddSceneChangedListener(SceneChangedListener listener) {
    sceneListeners.emplace_back(nextListenerId, std::move(listener));
    return nextListenerId++;
}

void Runtime::RemoveSceneChangedListener(int id) {
    std::erase_if(sceneListeners, [id](const auto& p) { return p.first == id; });
}

// ---- the frame ------------------------------------------------------------------------------------

void Runtime::RunStarts() {
    // Starts may enable further components; those join this pass.
    for (size_t i = 0; i < pendingStarts.size(); ++i) {
        Component* c = pendingStarts[i].Get();
        if (!c) continue;
        // Cleared first, so a component skipped below as disabled can be queued again by
        // EnableComponent.
        c->startPending = false;
        if (c->started || c->destroying) continue;
        if (!c->enabledState) continue;  // disabled before its first frame: Start waits for OnEnable
        // Set before the call: a Start that throws isn't repeated, and the component still gets
        // its updates.
        c->started = true;
        Guarded(*c, "Start", [&] { c->Start(); });
        if (c->enabledState && !c->destroying) AddToUpdates(*c);
    }
    pendingStarts.clear();
}

void Runtime::RunUpdates(void (Component::*call)()) {
    const char* what = call == &Component::Update ? "Update" : call == &Component::LateUpdate ? "LateUpdate" : "FixedUpdate";
    // Walk by index; entries removed during the walk read as null, entries added are called too. An
    // exception from one component is logged and the pass goes on, as for every other lifecycle call.
    for (size_t i = 0; i < updateList.size(); ++i) {
        Component* c = updateList[i];
        if (!c) continue;
        Guarded(*c, what, [&] { (c->*call)(); });
    }
    // Compacts only when holes are many: with 100 entries the limit is 100 / 4 + 16 = 41, so 42
    // holes trigger it. Done after the walk because it changes positions; the call order is kept.
    if (updateHoles > updateList.size() / 4 + 16) {
        size_t w = 0;
        for (size_t r = 0; r < updateList.size(); ++r)
            if (Component* c = updateList[r]) {
                c->updateSlot = static_cast<int32_t>(w);
                updateList[w++] = c;
            }
        updateList.resize(w);
        updateHoles = 0;
    }
}

void Runtime::Frame(float realDelta) {
    if (realDelta < 0) realDelta = 0;
    // Time.
    time.unscaledDeltaTime = realDelta;
    time.unscaledTime += realDelta;
    time.deltaTime = std::min(realDelta, time.maximumDeltaTime) * time.timeScale;
    const float frameDelta = time.deltaTime;

    // Input.
    for (auto& s : systems) s->PollInput(realDelta);

    // Physics steps at the fixed step of game time.
    time.fixedAccumulator += frameDelta;
    while (time.timeScale > 0 && time.fixedAccumulator >= time.fixedDeltaTime - 1e-9) {
        time.fixedAccumulator -= time.fixedDeltaTime;
        time.fixedTime += time.fixedDeltaTime;
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        RunUpdates(&Component::FixedUpdate);
        for (auto& s : systems) s->PhysicsStep(time.fixedDeltaTime);
        time.inFixedStep = false;
    }
    time.deltaTime = frameDelta;
    time.time += frameDelta;

    RunStarts();
    RunUpdates(&Component::Update);
    routines.ResumeAll(time.time, time.unscaledTime);
    RunUpdates(&Component::LateUpdate);
    for (auto& s : systems) s->AfterLateUpdate(frameDelta, realDelta);
    for (auto& s : systems) s->PrepareRender();
    for (auto& s : systems) s->Render();
    EndOfFrame();
    ++time.frameCount;
}

void Runtime::EndOfFrame() {
    FlushDestroyQueue();
    if (requestedScene >= 0) {
        const int index = requestedScene;
        // Reset before the load, so a LoadScene call made by a hook or listener during it stands
        // for the next frame's end.
        requestedScene = -1;
        CarryOutSceneLoad(index);
    }
}

void Runtime::DispatchTriggerEnter(Component& receiver, Collider& other) {
    if (!receiver.IsActiveAndEnabled()) return;
    Guarded(receiver, "OnTriggerEnter", [&] { receiver.OnTriggerEnter(other); });
}

void Runtime::DispatchTriggerExit(Component& receiver, Collider& other) {
    // An inactive receiver gets no exit call either, so enter and exit calls need not pair up.
    if (!receiver.IsActiveAndEnabled()) return;
    Guarded(receiver, "OnTriggerExit", [&] { receiver.OnTriggerExit(other); });
}

}  // namespace kest
