/*
 * Compiles JSON object entries into a flat node array and builds live scene objects from it.
 * Compiling takes two passes: AddEntry recursively appends nodes with their component types and
 * notes where their fields are, then Finish numbers the components and decodes those fields
 * against the complete tree. Build follows the same pattern: it creates the objects and
 * components, applies the decoded fields to them, and only then finishes construction. The array
 * is in pre-order, a parent before its children, and Build, nested templates and name lookup all
 * depend on that.
 */
#include "runtime/assets/ObjectTree.h"

#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"

namespace kest {

using nlohmann::json;

namespace {
bool KeyIn(const std::string& key, std::initializer_list<std::string_view> keys) {
    for (auto k : keys)
        if (key == k) return true;
    return false;
}

// Reports keys that the entry kind does not know, so a misspelt key is not silently ignored.
bool OnlyKeys(const json& entry, DecodeContext& ctx, std::initializer_list<std::string_view> keys, std::string_view what) {
    // The loop goes on after a bad key, so one pass reports each unknown key, with the path
    // pointing at that key.
    bool ok = true;
    for (const auto& [key, value] : entry.items()) {
        if (KeyIn(key, keys)) continue;
        std::string names;
        for (auto k : keys) names += Str(names.empty() ? "" : ", ", k);
        PathScope at(ctx, key);
        ctx.Fail(Str("one of the keys of ", what, " (", names, "); '", key, "' is not one"));
        ok = false;
    }
    return ok;
}
}  // namespace

// Overwrites only what the entry mentions; absent keys leave the node as it was. For a template
// entry the node is the inlined root, so an entry giving just "name" renames it and keeps the
// nested position, rotation and scale. The result compares error counts, so errors reported
// earlier do not make it false.
bool ObjectTree::ReadPlacement(const json& entry, DecodeContext& ctx, TreeNode& node) const {
    const int before = ctx.ErrorCount();
    const auto read = [&](const char* key, auto& out) {
        if (!entry.contains(key)) return;
        PathScope at(ctx, key);
        detail::ReadPlain(entry[key], ctx, out);
    };
    read("name", node.name);
    read("tag", node.tag);
    read("active", node.active);
    read("position", node.position);
    read("rotation", node.rotation);
    read("scale", node.scale);
    if (entry.contains("layer")) {
        PathScope at(ctx, "layer");
        int64_t layer = 0;
        // Narrowed to int only once the value is accepted within 0 to 31; otherwise the node keeps
        // the layer it had.
        if (detail::ReadInteger(entry["layer"], ctx, 0, 31, layer)) node.layer = static_cast<int>(layer);
    }
    return ctx.ErrorCount() == before;
}

// First pass over a component list: settles type and enabled flag, and leaves "fields" to Finish.
// Each array entry pushes exactly one component, valid or not, because Finish pairs components
// with JSON entries by index.
void ObjectTree::ReadComponentTypes(const json& list, DecodeContext& ctx, TreeNode& node) const {
    if (!list.is_array()) {
        ctx.Fail("an array of components", list);
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        PathScope at(ctx, i);
        const json& entry = list[i];
        CompiledComponent compiled;  // stays typeless on an error, keeping later indices in place
        if (!entry.is_object()) {
            ctx.Fail("a component {\"type\": \"Name\", \"fields\": {...}}", entry);
        } else if (OnlyKeys(entry, ctx, {"type", "enabled", "fields"}, "a component")) {
            if (entry.contains("enabled")) {
                PathScope e(ctx, "enabled");
                detail::ReadPlain(entry["enabled"], ctx, compiled.enabled);
            }
            PathScope t(ctx, "type");
            // The conditional yields a temporary json, null when the key is absent; binding it to
            // a const reference keeps it alive for the checks below.
            const json& type = entry.contains("type") ? entry["type"] : json();
            const TypeInfo* info = type.is_string() ? ctx.Registry().Find(type.get<std::string>()) : nullptr;
            // Tested before the registry result so that the message can point to the placement
            // keys. Build sets those on the Transform the new object already has.
            if (type.is_string() && type.get<std::string>() == "Transform")
                ctx.Fail("a component type; the Transform is given by position, rotation and scale");
            else if (!info || info->kind != TypeKind::Component)
                ctx.Fail("a registered component type", type);
            else if (!info->makeComponent)
                ctx.Fail(Str("a component type that can be created; ", info->name, " is abstract"));
            else
                compiled.type = info;
        }
        node.components->push_back(std::move(compiled));
    }
}

// Appends the entry and its whole subtree to nodes and returns the index of its top node, or -1 if
// the entry is no object or its template cannot be used. A parent of -1 marks a root.
int ObjectTree::AddEntry(const json& entry, int parent, DecodeContext& ctx, std::vector<Pending>& pending,
                         const std::string& defaultName) {
    if (!entry.is_object()) {
        ctx.Fail("an object entry", entry);
        return -1;
    }
    // Taken before anything is appended, so it is the index the entry's own node will get.
    const int index = static_cast<int>(nodes.size());

    if (entry.contains("template")) {
        OnlyKeys(entry, ctx, {"template", "name", "tag", "layer", "active", "position", "rotation", "scale"},
                 "a template entry");
        const json& name = entry["template"];
        const ObjectTemplate* nested = nullptr;
        {
            PathScope at(ctx, "template");
            Asset* asset = name.is_string() && ctx.Store() ? ctx.Store()->LoadAsset(name.get<std::string>()) : nullptr;
            nested = dynamic_cast<const ObjectTemplate*>(asset);
            if (!asset)
                ctx.Fail("the name of an existing object template", name);
            else if (!nested)
                ctx.Fail(Str("an object template; '", name.get<std::string>(), "' is a ",
                             ctx.Registry().NameOf(typeid(*asset))));
        }
        if (!nested) return -1;
        // Inline the nested tree: its nodes keep their own references, offset by where they land.
        for (size_t k = 0; k < nested->Tree().Nodes().size(); ++k) {
            // Example: with index 5, nested node 0 lands at 5 and takes the entry's parent, while
            // nested node 2 with parent 1 lands at 7 with parent 6. A refBase of 2, left by a
            // deeper nesting, becomes 7. Nothing is added to pending, since the copied nodes bring
            // fields that are already decoded.
            TreeNode copy = nested->Tree().Nodes()[k];
            copy.parent = k == 0 ? parent : copy.parent + index;
            copy.refBase += index;
            nodes.push_back(std::move(copy));
        }
        // Must follow the loop: the overrides go to the inlined root, which has just been
        // appended.
        ReadPlacement(entry, ctx, nodes[static_cast<size_t>(index)]);
        return index;
    }

    OnlyKeys(entry, ctx,
             {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
             "an object entry");
    TreeNode node;
    node.name = defaultName;
    node.parent = parent;
    // Allocated even when the entry has no components, because Finish and Build dereference the
    // list unconditionally.
    node.components = std::make_shared<std::vector<CompiledComponent>>();
    ReadPlacement(entry, ctx, node);
    if (entry.contains("components")) {
        PathScope at(ctx, "components");
        ReadComponentTypes(entry["components"], ctx, node);
        // Holds the node's index, not a reference, as nodes may reallocate while it grows. The
        // path is saved so that errors found in the second pass still name the right place in the
        // file.
        pending.push_back({index, &entry["components"], ctx.Segments()});
    }
    // Pushed before the children are read, which gives the pre-order and makes index valid as
    // their parent.
    nodes.push_back(std::move(node));

    if (entry.contains("children")) {
        PathScope at(ctx, "children");
        const json& children = entry["children"];
        if (!children.is_array()) {
            ctx.Fail("an array of child entries", children);
        } else {
            for (size_t i = 0; i < children.size(); ++i) {
                PathScope c(ctx, i);
                AddEntry(children[i], index, ctx, pending, "Object");
            }
        }
    }
    return index;
}

// Second pass. It also runs after errors in the first one, so field errors show up in the same
// compile.
bool ObjectTree::Finish(DecodeContext& ctx, std::vector<Pending>& pending) {
    componentCount = 0;
    for (auto& n : nodes) {
        // Running total: component lists of 2, 0 and 3 give firstComponent 0, 2 and 2, and a
        // componentCount of 5. Inlined nodes get new numbers too, replacing those from their own
        // tree.
        n.firstComponent = componentCount;
        componentCount += static_cast<int>(n.components->size());
    }
    // Fields are read once every node and its component types are known, so references may point
    // forwards as well as backwards in the file.
    const auto saved = ctx.Segments();
    // Restored at the end, so a context that was already working on another tree continues with
    // that one.
    const ObjectTree* savedTree = ctx.Tree();
    ctx.SetTree(this);
    for (const Pending& p : pending) {
        ctx.SetSegments(p.path);
        auto& comps = *nodes[static_cast<size_t>(p.node)].components;
        // If "components" was not an array, comps is empty and the loop does not run.
        for (size_t i = 0; i < comps.size() && i < p.components->size(); ++i) {
            const json& entry = (*p.components)[i];
            // A typeless component has had its error reported in the first pass and has no type to
            // decode fields with.
            if (!comps[i].type) continue;
            if (!entry.contains("fields")) {
                // Nothing authored: the type's own checks still see the (empty) field list.
                PathScope at(ctx, i);
                PathScope f(ctx, "fields");
                RunFieldChecks(*comps[i].type, nlohmann::json::object(), ctx);
                continue;
            }
            PathScope at(ctx, i);
            PathScope f(ctx, "fields");
            // Decoding stores appliers in the component rather than setting values; Build runs
            // them again for each copy.
            DecodeObjectFields(*comps[i].type, entry["fields"], ctx, comps[i].fields);
        }
    }
    ctx.SetTree(savedTree);
    ctx.SetSegments(saved);
    return !ctx.Failed();
}

bool ObjectTree::CompileRoot(const json& entry, DecodeContext& ctx, const std::string& defaultName) {
    nodes.clear();
    singleRoot = true;
    std::vector<Pending> pending;
    AddEntry(entry, -1, ctx, pending, defaultName);
    // Finish comes first so that it runs in any case; a root that produced no node is still a
    // failure.
    return Finish(ctx, pending) && !nodes.empty();
}

// Unlike CompileRoot, this accepts an empty array, giving a tree without nodes. FindNode then
// starts above the roots, since singleRoot is false.
bool ObjectTree::CompileList(const json& entries, DecodeContext& ctx) {
    nodes.clear();
    singleRoot = false;
    if (!entries.is_array()) {
        ctx.Fail("an array of object entries", entries);
        return false;
    }
    std::vector<Pending> pending;
    for (size_t i = 0; i < entries.size(); ++i) {
        PathScope at(ctx, i);
        AddEntry(entries[i], -1, ctx, pending, "Object");
    }
    return Finish(ctx, pending);
}

// With parent -1 this searches the roots, whose stored parent is -1 as well.
int ObjectTree::ChildNamed(int parent, std::string_view name) const {
    // Children follow their parent in pre-order, so the first match is the first sibling of that name.
    for (size_t i = parent < 0 ? 0 : static_cast<size_t>(parent) + 1; i < nodes.size(); ++i)
        if (nodes[i].parent == parent && nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// In a single-root tree the path starts below the root: "Arm/Hand" looks for Arm among the
// children of node 0. In a list the first segment names a root. Empty and "." segments are
// skipped, so "/Arm//Hand/" finds the same node. An empty path gives the root, or -1 for a list.
int ObjectTree::FindNode(std::string_view path) const {
    if (nodes.empty()) return -1;
    int current = singleRoot ? 0 : -1;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        current = ChildNamed(current, segment);
        if (current < 0) return -1;
    }
    return current;
}

// Needs a tree that compiled without errors, since each component's type is dereferenced. The
// result has one entry per root, in order, and is null where the root was destroyed during
// construction.
std::vector<SceneObject*> ObjectTree::Build(Runtime& runtime, const Placement& placement) const {
    std::vector<SceneObject*> objects(nodes.size(), nullptr);
    std::vector<Component*> components(static_cast<size_t>(componentCount), nullptr);
    std::vector<Ref<SceneObject>> roots;

    for (size_t i = 0; i < nodes.size(); ++i) {
        const TreeNode& n = nodes[i];
        const bool isRoot = n.parent < 0;
        // Pre-order guarantees that the parent's object was created in an earlier round. Kind::Own
        // leaves roots without a parent.
        Transform* parent = !isRoot ? &objects[static_cast<size_t>(n.parent)]->GetTransform()
                            : placement.kind == Placement::Kind::Own ? nullptr
                                                                     : placement.parent;
        SceneObject& object = runtime.CreateObjectUnderConstruction(n.name, parent);
        objects[i] = &object;
        if (n.tag != object.Tag()) object.SetTag(n.tag);
        if (n.layer != object.Layer()) object.SetLayer(n.layer);
        Transform& t = object.GetTransform();
        t.SetLocalScale(n.scale);
        // World placement replaces only position and rotation, and only on roots; the scale still
        // comes from the node.
        if (isRoot && placement.kind == Placement::Kind::World) {
            t.SetPosition(placement.position);
            t.SetRotation(placement.rotation);
        } else {
            t.SetLocalPosition(n.position);
            t.SetLocalRotation(n.rotation);
        }
        if (!n.active) object.SetActive(false);
        for (size_t k = 0; k < n.components->size(); ++k) {
            const CompiledComponent& cc = (*n.components)[k];
            Component& added = object.AddComponentOwned(cc.type->makeComponent());
            // Slot example: the second component of a node with firstComponent 2 goes to slot 3,
            // where the field pass below looks it up.
            components[static_cast<size_t>(n.firstComponent) + k] = &added;
            if (!cc.enabled) added.SetEnabled(false);
        }
        if (isRoot) roots.emplace_back(&object);
    }

    // Every object of the copy exists now: set fields, pointing references at this copy.
    Resolver resolver;
    resolver.tree = this;
    resolver.objects = &objects;
    resolver.components = &components;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TreeNode& n = nodes[i];
        // References in an inlined node count from its own template's root, so the base shifts
        // them to where that template landed.
        resolver.base = n.refBase;
        for (size_t k = 0; k < n.components->size(); ++k) {
            Component& target = *components[static_cast<size_t>(n.firstComponent) + k];
            for (const FieldApply& apply : (*n.components)[k].fields) apply(target, resolver);
        }
    }

    // Awake may create or destroy objects, so roots are held by Ref across it.
    for (auto& root : roots)
        if (SceneObject* o = root.Get()) runtime.FinishConstruction(*o);
    std::vector<SceneObject*> out;
    for (auto& root : roots) out.push_back(root.Get());
    return out;
}

}  // namespace kest
