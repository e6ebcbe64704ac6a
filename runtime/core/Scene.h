// Scene: a named collection of scene objects, owned flat (each object once, parents and children
// alike). The runtime has the active scene, loaded from the build list, and the kept-alive scene that
// holds objects marked to survive scene loads. Scenes are created and replaced only by the Runtime.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/SceneObject.h"

namespace kest {

struct SceneInfo {
    std::string name;
    int buildIndex = -1;  // -1: not from the build list (the kept-alive scene, an empty start scene)
    friend bool operator==(const SceneInfo&, const SceneInfo&) = default;
};

class Scene {
public:
    explicit Scene(SceneInfo info) : info(std::move(info)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const SceneInfo& Info() const { return info; }
    const std::string& Name() const { return info.name; }
    int BuildIndex() const { return info.buildIndex; }

    // Top-level objects in creation order.
    std::vector<SceneObject*> RootObjects() const;
    size_t ObjectCount() const { return objects.size(); }
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects; }

private:
    friend class Runtime;
    friend class Transform;
    void Adopt(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> Release(SceneObject* object);

    SceneInfo info;
    std::vector<std::unique_ptr<SceneObject>> objects;
    uint64_t nextOrder = 1;  // SceneObject::SceneOrder of the next object adopted
};

}  // namespace kest
