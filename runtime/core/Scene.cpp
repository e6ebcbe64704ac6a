#include "runtime/core/Scene.h"

#include <algorithm>

namespace kest {

Scene::~Scene() {
    // Children first would not matter for ownership (objects are owned flat), but clear the
    // hierarchy links first so no destructor walks a freed parent.
    for (auto& o : objects) {
        o->GetTransform().parent = nullptr;
        o->GetTransform().children.clear();
    }
    objects.clear();
}

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> roots;
    for (const auto& o : objects)
        if (!o->GetTransform().Parent()) roots.push_back(o.get());
    return roots;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
    object->scene = this;
    object->sceneOrder = nextOrder++;
    objects.push_back(std::move(object));
}

std::unique_ptr<SceneObject> Scene::Release(SceneObject* object) {
    auto it = std::find_if(objects.begin(), objects.end(), [&](const auto& p) { return p.get() == object; });
    if (it == objects.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    objects.erase(it);
    out->scene = nullptr;
    return out;
}

}  // namespace kest
