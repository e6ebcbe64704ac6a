/*
 * Makes live copies of a loaded template in the current Runtime. The Instantiate overloads differ
 * only in the Placement they hand to Build, which logs and returns nullptr without a Runtime or
 * nodes, and otherwise leaves object creation to ObjectTree::Build. While that runs, a scope
 * object keeps the template's name on a shared stack, whose top Building() reports.
 */
#include "runtime/assets/ObjectTemplate.h"

#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"

namespace kest {
namespace {

std::vector<std::string>& BuildStack() {
    static std::vector<std::string> names;
    return names;
}

// Names the template for Building() while its copy is made, also when an Awake throws.
class BuildingScope {
public:
    explicit BuildingScope(const std::string& name) { BuildStack().push_back(name); }
    ~BuildingScope() { BuildStack().pop_back(); }
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;
};

}  // namespace

// The reference points into the stack, so it holds only until the next template build starts or
// ends; copy the string to keep it.
const std::string& ObjectTemplate::Building() {
    static const std::string none;
    return BuildStack().empty() ? none : BuildStack().back();
}

SceneObject* ObjectTemplate::Build(const Placement& placement) const {
    if (!Runtime::HasCurrent()) {
        Log::Error(Str("Cannot instantiate template '", ResourceName(), "': there is no Runtime"));
        return nullptr;
    }
    if (tree.Nodes().empty()) {
        Log::Error(Str("Cannot instantiate template '", ResourceName(), "': it holds no objects"));
        return nullptr;
    }
    const BuildingScope scope(ResourceName());
    const auto roots = tree.Build(Runtime::Current(), placement);
    SceneObject* root = roots.empty() ? nullptr : roots.front();
    if (!root) Log::Error(Str("The copy of template '", ResourceName(), "' was destroyed while it was being created"));
    return root;
}

SceneObject* ObjectTemplate::Instantiate() const { return Build({}); }

SceneObject* ObjectTemplate::Instantiate(Vec3 position, Quat rotation, Transform* parent) const {
    return Build({Placement::Kind::World, position, rotation, parent});
}

SceneObject* ObjectTemplate::Instantiate(Transform* parent) const {
    // Position and rotation are mere fillers here: for Kind::Local, ObjectTree::Build reads only
    // the parent.
    return Build({Placement::Kind::Local, Vec3(0), Quat(1, 0, 0, 0), parent});
}

}  // namespace kest
