/*
 * Computes a run's fingerprint by calling stored part functions, each writing into a hash of its
 * own. AddPart fills two parallel vectors, one of names and one of functions, and Compute walks
 * the functions, so its results line up with the names by index. The runtime's own parts are
 * ordinary entries that read a Runtime when called.
 */
#include "runtime/engine/StateHash.h"

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SoftBody.h"

namespace kest {

void StateHasher::AddPart(std::string name, Part part) {
    for (const auto& n : names)
        if (n == name) {
            Log::Error(Str("StateHasher::AddPart: a part named \"", name, "\" exists already; skipped"));
            return;
        }
    names.push_back(std::move(name));
    parts.push_back(std::move(part));
}

void StateHasher::AddRuntimeParts(Runtime& rt) {
    // The runtime is captured by reference and read at each Compute, so it must outlive the use of
    // this hasher.
    AddPart("bodies", [&rt](Hash64& h) { HashBodies(rt, h); });
    AddPart("scene", [&rt](Hash64& h) { HashActiveScene(rt, h); });
}

std::vector<uint64_t> StateHasher::Compute() const {
    std::vector<uint64_t> out;
    out.reserve(parts.size());
    for (const auto& part : parts) {
        // A fresh hash for each part keeps a difference in one from spreading to the parts after
        // it.
        Hash64 h;
        part(h);
        out.push_back(h.Value());
    }
    return out;
}

void HashBodies(Runtime& rt, Hash64& h) {
    for (Rigidbody* body : rt.FindComponents<Rigidbody>()) {
        const Transform& t = body->GetTransform();
        h.V3(t.Position());
        const Quat q = t.Rotation();
        h.F32(q.x);
        h.F32(q.y);
        h.F32(q.z);
        h.F32(q.w);
        h.V3(body->Velocity());
        h.V3(body->AngularVelocity());
    }
    for (SoftBody* body : rt.FindComponents<SoftBody>()) {
        h.V3(body->CenterOfMass());
        h.V3(body->Velocity());
    }
}

void HashActiveScene(Runtime& rt, Hash64& h) {
    // Text folds in the length before the characters, so the boundary between name and index
    // counts too.
    h.Text(rt.ActiveScene().Name());
    h.I64(rt.ActiveScene().BuildIndex());
}

}  // namespace kest
