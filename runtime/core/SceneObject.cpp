#include "runtime/core/SceneObject.h"

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Scene.h"

namespace kest {

SceneObject::SceneObject(std::string name_) : name(std::move(name_)) {
    auto t = std::make_unique<Transform>();
    t->owner = this;
    // Moving the unique_ptr into the list leaves the Transform at the same address, so this raw
    // pointer stays valid.
    transform = t.get();
    components.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Components go in reverse order so the Transform, which others may read, is last.
    while (!components.empty()) components.pop_back();
}

void SceneObject::SetLayer(int value) {
    if (value < 0 || value > 31) {
        Log::Error(Str("Layer ", value, " of object '", name, "' is outside 0..31; the layer stays ", layer));
        return;
    }
    layer = value;
}

bool SceneObject::IsKeptAlive() const {
    return scene && Runtime::HasCurrent() && scene == &Runtime::Current().KeptAliveScene();
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    // With no scene, or once destruction has begun, only the flag changes.
    if (destroying || !scene) return;
    const Transform* p = transform->Parent();
    const bool parentActive = !p || p->GetSceneObject().ActiveInHierarchy();
    if (!parentActive) return;  // still inactive in the hierarchy either way
    Runtime& rt = Runtime::Current();
    if (value)
        rt.Activate(*this);
    else
        rt.Deactivate(*this);
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner = this;
    components.push_back(std::move(component));
    Runtime::NoteSceneChange();
    if (!constructing && activeInHierarchy && !destroying && Runtime::HasCurrent())
        Runtime::Current().AwakeAndEnable(c);
    return c;
}

}  // namespace kest
