// ObjectTree: a compiled description of scene objects (names, placement, components with decoded field
// values) that can be built into real objects any number of times. Object templates hold one with a
// single root; the scene builder compiles one per scene file with a list of top-level objects.
//
// Compiling checks the whole description once (component types, field values, reference paths,
// nested templates) and logs every error with the file and JSON path. Building then only creates:
// every object of the tree is created under construction, components are added, fields are set and
// references are resolved to the NEW objects, and only then is construction finished, root by root,
// so Awake/OnEnable run once the whole tree is ready, parents first.
//
// The object entry format (see assets/README.md):
//   {"name": "Spawn", "tag": "Untagged", "layer": 0, "active": true,
//    "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//    "components": [{"type": "Painter", "enabled": true, "fields": {...}}],
//    "children": [entry, ...]}
// or a nested template, whose root may be renamed and placed differently:
//   {"template": "player/0", "name": "P1", "position": [..], "rotation": [..], "scale": [..],
//    "active": .., "tag": .., "layer": ..}
// Nodes are stored flat in pre-order, so a node's children follow it and a parent always precedes its
// children. The tree is immutable once compiled and shares its component lists with the trees that
// nest it.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Math.h"

namespace kest {

class Runtime;
class SceneObject;
class Transform;

struct CompiledComponent {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldApply> fields;
};

struct TreeNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    int parent = -1;         // index of the parent node; -1 for a root
    int refBase = 0;         // added to the TreeRefs of this node's fields (where its template was placed)
    int firstComponent = 0;  // index of its first component among all of the tree's components
    std::shared_ptr<std::vector<CompiledComponent>> components;
};

// Where a build puts the tree's roots.
struct Placement {
    enum class Kind {
        Own,    // top-level, at the authored local placement
        World,  // under `parent` (or top-level), at the world position and rotation given
        Local,  // under `parent`, with the authored placement as local coordinates
    };
    Kind kind = Kind::Own;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Transform* parent = nullptr;
};

class ObjectTree {
public:
    // One root entry: the tree of an object template. Paths in references start below the root ("" or
    // "." is the root itself). `defaultName` names a root entry that has no "name".
    bool CompileRoot(const nlohmann::json& entry, DecodeContext& ctx, const std::string& defaultName);
    // A list of top-level entries: a scene. Paths start with the name of a top-level object.
    bool CompileList(const nlohmann::json& entries, DecodeContext& ctx);

    // The node a reference path names, or -1.
    int FindNode(std::string_view path) const;
    const std::vector<TreeNode>& Nodes() const { return nodes; }

    // Creates the objects, sets their fields, resolves references and finishes construction. Answers
    // the roots in order (an entry is null when an Awake destroyed that root at once).
    std::vector<SceneObject*> Build(Runtime& runtime, const Placement& placement) const;

private:
    friend class Resolver;
    struct Pending {
        int node;
        const nlohmann::json* components;
        std::vector<std::string> path;  // JSON path of the components array
    };
    int AddEntry(const nlohmann::json& entry, int parent, DecodeContext& ctx, std::vector<Pending>& pending,
                 const std::string& defaultName);
    bool ReadPlacement(const nlohmann::json& entry, DecodeContext& ctx, TreeNode& node) const;
    void ReadComponentTypes(const nlohmann::json& list, DecodeContext& ctx, TreeNode& node) const;
    bool Finish(DecodeContext& ctx, std::vector<Pending>& pending);
    int ChildNamed(int parent, std::string_view name) const;

    std::vector<TreeNode> nodes;
    int componentCount = 0;
    bool singleRoot = false;
};

}  // namespace kest
