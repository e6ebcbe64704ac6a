// The seed of an object's look (a blob's blinks, confetti, splash and splat): the run's seed mixed
// with a hash of where the object stands (its scene's name and its path of names from the top, such
// as "Level 3/Throwers/Player/Blob"), so the look is the same for the same run, level and object
// however many other objects were made before it. Objects of the same name under one parent are told
// apart by their order among those namesakes only, so adding an object of another name anywhere
// changes no look.
#pragma once

#include <cstdint>
#include <string>

namespace kest {
class SceneObject;
}

// "Scene:Top/Child/Object", with "#K" after a name that is the K-th (K >= 1) of its namesakes under
// the same parent.
std::string LookPath(const kest::SceneObject& object);
// A hash of LookPath (stable across builds and platforms) mixed with `runSeed`.
uint64_t LookSeed(const kest::SceneObject& object, uint64_t runSeed);
