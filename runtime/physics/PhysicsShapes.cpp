// Shape building: the key a collider's shape is built from, the check of its fields, and the Bullet
// shape with the dimensions the exact ray tests use.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SoftBody.h"

namespace kest {

using detail::ColliderBullet;
using detail::ColliderOf;
using detail::FromBt;
using detail::ToBt;

namespace detail {

const char* KindName(Collider::Kind kind) {
    switch (kind) {
        case Collider::Kind::Box: return "BoxCollider";
        case Collider::Kind::Sphere: return "SphereCollider";
        case Collider::Kind::Capsule: return "CapsuleCollider";
        case Collider::Kind::Mesh: return "MeshCollider";
        case Collider::Kind::Soft: return "SoftBody";
    }
    return "Collider";
}

// Slot 0 holds the kind, 1 to 3 the scale and 4 onwards the fields of that kind; a box of size (1,
// 2, 3) fills slots 7 to 9 with 1, 2 and 3. Unused slots stay 0, so they cannot make two keys
// differ. A new field that BuildShape reads must be added here too, or changing it would leave the
// key the same.
ShapeKey MakeKey(const Collider& c, Vec3 scale) {
    ShapeKey k{};
    k[0] = static_cast<float>(c.GetKind());
    k[1] = scale.x, k[2] = scale.y, k[3] = scale.z;
    switch (c.GetKind()) {
        case Collider::Kind::Box: {
            const auto& b = static_cast<const BoxCollider&>(c);
            k[4] = b.center.x, k[5] = b.center.y, k[6] = b.center.z, k[7] = b.size.x, k[8] = b.size.y, k[9] = b.size.z;
            break;
        }
        case Collider::Kind::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(c);
            k[4] = s.center.x, k[5] = s.center.y, k[6] = s.center.z, k[7] = s.radius;
            break;
        }
        case Collider::Kind::Capsule: {
            const auto& s = static_cast<const CapsuleCollider&>(c);
            k[4] = s.center.x, k[5] = s.center.y, k[6] = s.center.z, k[7] = s.radius, k[8] = s.height;
            k[9] = static_cast<float>(s.direction);
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            // The contents of the arrays are not in the key. Moving a vertex in place changes none
            // of the counts, so only the mesh version can show it.
            k[4] = static_cast<float>(m.MeshVersion()), k[5] = static_cast<float>(m.vertices.size());
            k[6] = static_cast<float>(m.triangles.size()), k[7] = static_cast<float>(m.uvs.size());
            break;
        }
        case Collider::Kind::Soft: {
            const auto& s = static_cast<const SoftBody&>(c);
            k[4] = static_cast<float>(s.nodeCount), k[5] = s.radii.x, k[6] = s.radii.y, k[7] = s.radii.z;
            k[8] = s.totalMass;
            break;
        }
    }
    return k;
}

// What is wrong with a collider's fields, or empty.
std::string Problem(const Collider& c) {
    // The first problem found is the one returned. The later steps index and divide on the
    // strength of these checks.
    switch (c.GetKind()) {
        case Collider::Kind::Box: {
            const Vec3 s = static_cast<const BoxCollider&>(c).size;
            if (s.x < 0 || s.y < 0 || s.z < 0) return Str("size has a negative component (", s.x, ", ", s.y, ", ", s.z, ")");
            return {};
        }
        case Collider::Kind::Sphere: {
            const float r = static_cast<const SphereCollider&>(c).radius;
            if (r < 0) return Str("radius is negative (", r, ")");
            return {};
        }
        case Collider::Kind::Capsule: {
            const auto& s = static_cast<const CapsuleCollider&>(c);
            if (s.radius < 0) return Str("radius is negative (", s.radius, ")");
            if (s.height < 0) return Str("height is negative (", s.height, ")");
            // BuildShape uses direction to index the scale, so anything outside 0 to 2 would read
            // past the vector.
            if (s.direction < 0 || s.direction > 2) return Str("direction must be 0, 1 or 2 (got ", s.direction, ")");
            return {};
        }
        case Collider::Kind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            if (m.vertices.empty()) return "vertices is empty";
            if (m.triangles.empty() || m.triangles.size() % 3 != 0)
                return Str("triangles must hold three vertex indices per triangle (got ", m.triangles.size(), ")");
            if (m.triangles.size() / 3 > MeshCollider::MAX_TRIANGLES)
                return Str("has ", m.triangles.size() / 3, " triangles, more than ", MeshCollider::MAX_TRIANGLES);
            // With four vertices the valid indices are 0 to 3. The indices go to Bullet as they
            // are and IntersectRay looks up uvs with them, so one past the end would read outside
            // those arrays.
            for (uint32_t i : m.triangles)
                if (i >= m.vertices.size()) return Str("triangles refers to vertex ", i, " of ", m.vertices.size());
            if (!m.uvs.empty() && m.uvs.size() != m.vertices.size())
                return Str("uvs has ", m.uvs.size(), " entries for ", m.vertices.size(), " vertices");
            return {};
        }
        case Collider::Kind::Soft: {
            const auto& s = static_cast<const SoftBody&>(c);
            // BuildEllipsoid takes 3 off this count, so the smallest allowed value asks the helper
            // for 5.
            if (s.nodeCount < 8) return Str("nodeCount must be at least 8 (got ", s.nodeCount, ")");
            // The negated form turns away NaN along with zero and negative mass; the radii below
            // are tested the same way.
            if (!(s.totalMass > 0)) return Str("totalMass must be above 0 (got ", s.totalMass, ")");
            if (!(s.radii.x > 0 && s.radii.y > 0 && s.radii.z > 0))
                return Str("radii must be above 0 (got ", s.radii.x, ", ", s.radii.y, ", ", s.radii.z, ")");
            return {};
        }
    }
    return {};
}

// Builds the shape anew from fields that must already have passed Problem. Scale goes into the
// dimensions and the offset, and the dimensions left in b are those IntersectRay tests against, so
// both must come from the same numbers.
void BuildShape(const Collider& c, Vec3 scale, ColliderBullet& b) {
    // The shape goes first because a mesh shape points into meshArray, which must outlive it.
    b.shape.reset();
    b.meshArray.reset();
    b.offset = Vec3(0);
    switch (c.GetKind()) {
        case Collider::Kind::Box: {
            const auto& box = static_cast<const BoxCollider&>(c);
            // Size (2, 4, 6) at scale (1, 2, 1) gives half extents (1, 4, 3).
            b.halfExtents = box.size * 0.5f * scale;
            b.offset = box.center * scale;
            b.shape = std::make_unique<btBoxShape>(ToBt(b.halfExtents));
            break;
        }
        case Collider::Kind::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(c);
            // A sphere cannot stretch, so the largest scale wins: radius 0.5 at scale (1, 3, 2)
            // becomes 1.5.
            b.radius = s.radius * std::max({scale.x, scale.y, scale.z});
            b.offset = s.center * scale;
            b.shape = std::make_unique<btSphereShape>(b.radius);
            break;
        }
        case Collider::Kind::Capsule: {
            const auto& s = static_cast<const CapsuleCollider&>(c);
            b.axis = s.direction;
            // The two axes across the capsule: for axis 1 they are 2 and 0. The radius follows the
            // larger of their scales, and the length follows the scale of the axis itself.
            const int i1 = (b.axis + 1) % 3, i2 = (b.axis + 2) % 3;
            b.radius = s.radius * std::max(scale[i1], scale[i2]);
            // Height includes both caps. Height 2 and radius 0.5 at scale 1 leave 1 - 0.5 = 0.5;
            // height 0.5 would give -0.25, so it is held at 0 and the capsule becomes a sphere.
            b.halfSegment = std::max(0.0f, s.height * scale[b.axis] * 0.5f - b.radius);
            b.offset = s.center * scale;
            // Bullet has a capsule class for each axis, the plain one standing along y, and takes
            // the length between the cap centres, not the full height.
            if (b.axis == 0) b.shape = std::make_unique<btCapsuleShapeX>(b.radius, 2 * b.halfSegment);
            else if (b.axis == 2) b.shape = std::make_unique<btCapsuleShapeZ>(b.radius, 2 * b.halfSegment);
            else b.shape = std::make_unique<btCapsuleShape>(b.radius, 2 * b.halfSegment);
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            b.meshVertices.clear();
            for (const Vec3& v : m.vertices) b.meshVertices.insert(b.meshVertices.end(), {v.x * scale.x, v.y * scale.y, v.z * scale.z});
            b.meshIndices.assign(m.triangles.begin(), m.triangles.end());
            // Bullet keeps pointers to these arrays and does not copy them, so meshVertices and
            // meshIndices must stay alive and unchanged for as long as the shape is used. The
            // strides are the bytes of one triangle and one vertex, three values each.
            b.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(b.meshIndices.size() / 3), b.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(m.vertices.size()), b.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
            b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshArray.get(), true);
            break;
        }
        // A soft body gets no shape here, so b.shape stays null; BuildEllipsoid makes a body with
        // its own nodes.
        case Collider::Kind::Soft: break;
    }
}


namespace {

// Turns Bullet's node pointers into indices, which stay meaningful after this body is gone: a link
// between the third and eighth nodes is kept as {2, 7}. The body needs at least one node, since
// the first one's address is the base.
BlobShape ReadShape(const btSoftBody& sb) {
    BlobShape shape;
    const btSoftBody::Node* first = &sb.m_nodes[0];
    for (int i = 0; i < sb.m_nodes.size(); ++i) shape.nodes.push_back(sb.m_nodes[i].m_x);
    for (int i = 0; i < sb.m_links.size(); ++i)
        shape.links.push_back({static_cast<int>(sb.m_links[i].m_n[0] - first), static_cast<int>(sb.m_links[i].m_n[1] - first)});
    for (int i = 0; i < sb.m_faces.size(); ++i) {
        const btSoftBody::Face& f = sb.m_faces[i];
        shape.faces.push_back({static_cast<int>(f.m_n[0] - first), static_cast<int>(f.m_n[1] - first), static_cast<int>(f.m_n[2] - first)});
    }
    return shape;
}

}  // namespace

// The values are compared exactly, so a blob of the same size in another place has another key.
// The key is filled in even when the answer is false, but must not be used then.
bool MakeBlobKey(Vec3 centre, Vec3 radii, int nodeCount, BlobKey& key) {
    key = {static_cast<float>(nodeCount), radii.x, radii.y, radii.z, centre.x, centre.y, centre.z};
    // A place that is not a number is never a key (it would not compare); such a blob is built afresh.
    return std::all_of(key.begin(), key.end(), [](float v) { return std::isfinite(v); });
}

// The first blob of a key is made by Bullet's helper and its layout kept; later ones are put
// together from that copy. Either way the caller receives a new body and owns it.
btSoftBody* BuildEllipsoid(WorldBullet& world, Vec3 centre, Vec3 radii, int nodeCount) {
    btSoftBodyWorldInfo& info = world.world.getWorldInfo();
    BlobKey key;
    const bool keyable = MakeBlobKey(centre, radii, nodeCount, key);
    const auto it = keyable ? world.blobShapes.find(key) : world.blobShapes.end();
    if (it == world.blobShapes.end()) {
        // The helper adds three points to the resolution it is given.
        btSoftBody* sb = btSoftBodyHelpers::CreateEllipsoid(info, ToBt(centre), ToBt(radii), nodeCount - 3);
        if (!keyable) return sb;
        // A full cache is emptied whole, together with the trees kept beside each layout. This
        // happens before the new entry goes in, so that entry survives.
        if (world.blobShapes.size() >= BlobShapesKept) world.blobShapes.clear();
        world.blobShapes.emplace(key, ReadShape(*sb));
        return sb;
    }
    // The body the helper makes from its hull: the vertices as nodes (no masses yet), then the links
    // and faces, here already in their final order.
    const BlobShape& shape = it->second;
    ++world.blobsFromCache;
    auto* sb = new btSoftBody(&info, static_cast<int>(shape.nodes.size()), shape.nodes.data(), nullptr);
    // Appending in the kept order gives every link and face the index it had in the first body.
    // The kept trees name faces and nodes by index, so a different order would tie leaves to the
    // wrong items.
    for (const auto& l : shape.links) sb->appendLink(l[0], l[1]);
    for (const auto& f : shape.faces) sb->appendFace(f[0], f[1], f[2]);
    return sb;
}

// ---- the collision trees of a new blob ------------------------------------------------------------

namespace {

// `items` is the array a leaf's data points into (the faces or the nodes). Answers false when the
// tree is not one a copy can repeat (a parent link that is not the node it hangs from).
template <typename Item>
bool ReadTree(const btDbvt& tree, const Item* items, BlobTree& out) {
    // Walks the tree depth first and numbers nodes as it meets them, so a parent always has a
    // lower index than its children. A root with two leaves becomes 0, 1 and 2. ReadCones and
    // WriteTree rely on this order.
    out.nodes.clear();
    out.lookahead = tree.m_lkhd;
    out.leaves = tree.m_leaves;
    out.path = tree.m_opath;
    // An empty tree counts as read. It returns before items is used, so KeepTrees may pass null
    // for an empty array.
    if (!tree.m_root) return true;
    std::vector<const btDbvtNode*> read;
    std::vector<std::pair<const btDbvtNode*, int>> stack{{tree.m_root, -1}};  // node, its parent's index
    while (!stack.empty()) {
        const auto [n, parent] = stack.back();
        stack.pop_back();
        const btDbvtNode* parentNode = parent >= 0 ? read[static_cast<size_t>(parent)] : nullptr;
        if (n->parent != parentNode) return false;
        const int index = static_cast<int>(out.nodes.size());
        // This list runs in step with out.nodes, so a parent's index finds both the original node
        // and its copy.
        read.push_back(n);
        BlobTreeNode& r = out.nodes.emplace_back();
        r.volume = n->volume;
        r.parent = parent;
        if (parent >= 0) {
            BlobTreeNode& p = out.nodes[static_cast<size_t>(parent)];
            // A negative child means the slot is free, so the first child read takes slot 0. A
            // node whose child[0] is still negative at the end is a leaf, and the other functions
            // test for exactly that.
            p.child[p.child[0] < 0 ? 0 : 1] = index;
        }
        if (n->isleaf()) {
            // The distance from the start of the array gives the item's index, which holds for any
            // body with the same layout.
            r.item = static_cast<int>(static_cast<const Item*>(n->data) - items);
        } else {
            // The second child is pushed first so the first is read first and takes slot 0.
            stack.push_back({n->childs[1], index});
            stack.push_back({n->childs[0], index});
        }
    }
    return true;
}

// Makes `tree` the copy of `kept`, its leaves pointing into `items`; answers the new nodes in order.
template <typename Item>
std::vector<btDbvtNode*> WriteTree(const BlobTree& kept, btDbvt& tree, Item* items) {
    std::vector<btDbvtNode*> made(kept.nodes.size());
    // Every node is allocated before any is linked, because children come later in the array than
    // their parents. Bullet releases tree nodes with its aligned free, so they must come from the
    // matching allocator.
    for (size_t i = 0; i < made.size(); ++i)
        made[i] = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    for (size_t i = 0; i < made.size(); ++i) {
        const BlobTreeNode& k = kept.nodes[i];
        btDbvtNode& n = *made[i];
        n.volume = k.volume;
        n.parent = k.parent >= 0 ? made[static_cast<size_t>(k.parent)] : nullptr;
        if (k.child[0] < 0) {
            // A null second child is how Bullet knows a leaf. The data pointer shares its storage
            // with the first child, so a leaf sets data and leaves childs[0] alone.
            n.childs[1] = nullptr;
            n.data = &items[k.item];
            // The link back from the item lets Bullet find and update this leaf when the item
            // moves.
            items[k.item].m_leaf = &n;
        } else {
            n.childs[0] = made[static_cast<size_t>(k.child[0])];
            n.childs[1] = made[static_cast<size_t>(k.child[1])];
        }
    }
    // The old root is overwritten, not released, so the caller must clear the tree beforehand.
    tree.m_root = made.empty() ? nullptr : made[0];
    tree.m_lkhd = kept.lookahead;
    tree.m_leaves = kept.leaves;
    tree.m_opath = kept.path;
    return made;
}

// Answers false unless the cone tree mirrors the kept faces tree leaf for leaf.
bool ReadCones(const btDbvntNode* root, const btSoftBody::Face* faces, BlobTrees& out) {
    // Visits nodes in the same order as ReadTree, so cone node i is matched with
    // out.faces.nodes[i]; the faces tree must have been read first. After a false answer the three
    // arrays may be partly filled.
    out.coneNormals.clear();
    out.coneAngles.clear();
    out.coneVolumes.clear();
    std::vector<const btDbvntNode*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const btDbvntNode* n = stack.back();
        stack.pop_back();
        const size_t i = out.coneVolumes.size();
        // The cone tree has more nodes than the faces tree.
        if (i >= out.faces.nodes.size()) return false;
        const BlobTreeNode& twin = out.faces.nodes[i];
        if (n->isleaf() != (twin.child[0] < 0)) return false;
        // The same shape is not enough: each leaf must also stand for the same face.
        if (n->isleaf() && static_cast<const btSoftBody::Face*>(n->data) - faces != twin.item) return false;
        out.coneNormals.push_back(n->normal);
        out.coneAngles.push_back(n->angle);
        out.coneVolumes.push_back(n->volume);
        if (n->isinternal()) {
            stack.push_back(n->childs[1]);
            stack.push_back(n->childs[0]);
        }
    }
    // Catches a cone tree that has too few nodes, such as a null root beside a filled faces tree.
    return out.coneVolumes.size() == out.faces.nodes.size();
}

// The cone tree mirrors the faces tree as Bullet copies it: each node takes its twin's volume and
// data word (a face for a leaf), then its own kept fields.
btDbvntNode* WriteCones(const BlobTrees& kept, const std::vector<btDbvtNode*>& faces) {
    // The new face nodes must be in kept order, as WriteTree answers them, because the cone arrays
    // are read with the same index. The caller takes over the tree through its root.
    if (faces.empty()) return nullptr;
    std::vector<btDbvntNode*> made(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        made[i] = new btDbvntNode(faces[i]);
        made[i]->volume = kept.coneVolumes[i];
        made[i]->normal = kept.coneNormals[i];
        made[i]->angle = kept.coneAngles[i];
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        const BlobTreeNode& k = kept.faces.nodes[i];
        // A leaf keeps the face pointer taken from its twin; writing children would overwrite it,
        // since they share storage.
        if (k.child[0] < 0) continue;
        made[i]->childs[0] = made[static_cast<size_t>(k.child[0])];
        made[i]->childs[1] = made[static_cast<size_t>(k.child[1])];
    }
    return made[0];
}

// Decides whether kept trees fit this body. Their boxes were worked out from the node positions,
// so the positions must be equal to the last bit, not merely close.
bool SameLayout(const BlobTrees& kept, const btSoftBody& sb) {
    if (kept.positions.size() != static_cast<size_t>(sb.m_nodes.size())) return false;
    // A tree with two children at every inner node has 2n - 1 nodes for n leaves, one leaf per
    // face: 39 nodes give (39 + 1) / 2 = 20 faces.
    if ((kept.faces.nodes.size() + 1) / 2 != static_cast<size_t>(sb.m_faces.size())) return false;
    if (kept.coneVolumes.size() != kept.faces.nodes.size()) return false;
    for (size_t i = 0; i < kept.positions.size(); ++i) {
        const btVector3& a = kept.positions[i];
        const btVector3& b = sb.m_nodes[static_cast<int>(i)].m_x;
        if (a.x() != b.x() || a.y() != b.y() || a.z() != b.z()) return false;
    }
    return true;
}

// Positions are stored even if the trees turn out not to be copyable. Positions without built is
// the mark of a failed attempt, which PrepareBlobTrees reads so as not to try again.
void KeepTrees(const btSoftBody& sb, BlobTrees& out) {
    out.positions.clear();
    for (int i = 0; i < sb.m_nodes.size(); ++i) out.positions.push_back(sb.m_nodes[i].m_x);
    const bool faces = ReadTree(sb.m_fdbvt, sb.m_faces.size() ? &sb.m_faces[0] : nullptr, out.faces);
    const bool nodes = ReadTree(sb.m_ndbvt, sb.m_nodes.size() ? &sb.m_nodes[0] : nullptr, out.nodes);
    // The cones are checked against out.faces, so they are read only once that tree is known to be
    // good.
    const bool cones = faces && ReadCones(sb.m_fdbvnt, sb.m_faces.size() ? &sb.m_faces[0] : nullptr, out);
    // An empty faces tree does not count as built, so the copying path can take the address of the
    // first face.
    out.built = cones && nodes && !out.faces.nodes.empty();
}

}  // namespace

// The first blob of a key has its trees built by Bullet and kept, and later blobs with the same
// layout get copies. In all other cases the body is left as it was. The key must be the one its
// layout was stored under in BuildEllipsoid.
void PrepareBlobTrees(WorldBullet& world, btSoftBody& sb, const BlobKey& key) {
    // Nothing to do if the preparation has already been done, or if the body does not use vertex
    // against face collision between soft bodies, which is what needs the faces tree.
    if (!sb.m_bUpdateRtCst || !(sb.m_cfg.collisions & btSoftBody::fCollision::VF_SS)) return;
    const auto it = world.blobShapes.find(key);
    if (it == world.blobShapes.end()) return;  // not kept: Bullet builds them in the step
    BlobTrees& kept = it->second.trees;
    // This test and the next come before anything in the body changes, so returning here leaves
    // Bullet's own preparation still due.
    if (kept.built && !SameLayout(kept, sb)) return;  // moved since it was built: Bullet builds them
    if (!kept.built && !kept.positions.empty()) return;  // kept once and found not copyable
    // Bullet's own first-step preparation, in its order, only earlier.
    sb.m_bUpdateRtCst = false;
    // With the flag above already cleared, Bullet will not repeat this work in the step and
    // replace the trees made here.
    sb.updateConstants();
    sb.m_fdbvt.clear();
    if (!kept.built) {
        sb.initializeFaceTree();
        // Read straight after building, while the node positions still match the boxes in the
        // trees.
        KeepTrees(sb, kept);
        return;
    }
    // What initializeFaceTree leaves, copied: the faces tree, its cone twin, the rebuilt nodes tree.
    const std::vector<btDbvtNode*> faces = WriteTree(kept.faces, sb.m_fdbvt, &sb.m_faces[0]);
    // Clearing the faces tree does not release its cone twin, so the old one is deleted before its
    // pointer is replaced.
    if (sb.m_fdbvnt) delete sb.m_fdbvnt;
    sb.m_fdbvnt = WriteCones(kept, faces);
    // The nodes tree was filled when the body was made. It is cleared first because WriteTree
    // would lose the old nodes, and WriteTree then points each node at its new leaf.
    sb.m_ndbvt.clear();
    WriteTree(kept.nodes, sb.m_ndbvt, &sb.m_nodes[0]);
    ++world.blobTreesCopied;
}

}  // namespace detail
}  // namespace kest
