#include "games/paint/LookSeed.h"

#include <vector>

#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/StateHash.h"

namespace {

// The K-th namesake among the object's earlier siblings (0 for the first of its name).
int NamesakesBefore(const kest::Transform& t) {
    const kest::Transform* parent = t.Parent();
    if (!parent) return 0;
    int count = 0;
    for (const kest::Transform* sibling : parent->Children()) {
        if (sibling == &t) break;
        if (sibling->GetSceneObject().Name() == t.GetSceneObject().Name()) ++count;
    }
    return count;
}

}  // namespace

std::string LookPath(const kest::SceneObject& object) {
    std::vector<const kest::Transform*> chain;
    for (const kest::Transform* t = &object.GetTransform(); t; t = t->Parent()) chain.push_back(t);
    std::string path;
    if (const kest::Scene* scene = object.GetScene()) path = scene->Name();
    path += ':';
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) path += '/';
        path += (*it)->GetSceneObject().Name();
        if (const int k = NamesakesBefore(**it); k > 0) path += "#" + std::to_string(k);
    }
    return path;
}

uint64_t LookSeed(const kest::SceneObject& object, uint64_t runSeed) {
    // FNV-1a over the path (the state hash's own), then a SplitMix64 finish so that nearby paths give
    // unrelated seeds.
    const std::string path = LookPath(object);
    kest::Hash64 fnv;
    fnv.Bytes(path.data(), path.size());
    uint64_t h = fnv.Value() + 0x9e3779b97f4a7c15ull;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    return runSeed ^ (h ^ (h >> 31));
}
