// Component and asset types the asset tests read files into, their registration, and a fixture with a
// Runtime and a store over tests/data/assets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Runtime.h"

namespace assettest {

// The gap before 7 shows up code that takes an enum's position in the list for its value.
enum class Kind { Left = 0, Right = 1, Sideways = 7 };

struct Range {
    int min = 1;
    int max = 5;
};

// A value type with its own reader, the way custom types (curves) plug in.
struct Pair {
    float a = 0, b = 0;
};

// One field for each kind of value the loader is tested with: numbers, text, vectors, lists,
// nested records, references and a type with its own reader. The initial values matter, since a
// field missing from a file should keep them.
struct Mover : kest::Component {
    float speed = 1;
    int32_t count = 0;
    int64_t big = 0;
    bool flag = false;
    std::string label = "default";
    kest::Color tint = kest::Color::White();
    kest::Vec3 offset{0};
    kest::Quat turn{1, 0, 0, 0};
    std::vector<int> numbers;
    std::array<float, 2> pair{0, 0};
    Kind kind = Kind::Left;
    Range range;
    std::vector<Range> ranges;
    Pair custom;
    kest::Ref<kest::Transform> target;
    kest::Ref<kest::SceneObject> other;
    kest::Ref<Mover> peer;
    std::vector<kest::Ref<kest::Transform>> points;
    kest::Ref<kest::ObjectTemplate> spawn;
    kest::Ref<kest::Object> anything;
};

// Records what its Awake could see.
struct Probe : kest::Component {
    // Set from the template; Awake reads through it, so it shows whether references are resolved
    // before Awake runs.
    kest::Ref<Mover> mover;
    kest::Ref<kest::Transform> child;
    std::string id;
    // seen in Awake
    int childCountAtAwake = -1;
    // The starting values here are what a test sees if Awake did not run or found no mover.
    bool moverResolvedAtAwake = false;
    float moverSpeedAtAwake = 0;
    // Shared by all probes, so entries from several objects land in one list in the order they
    // woke.
    static std::vector<std::string>* journal;
    void Awake() override;
};

// Abstract, so it can serve as a base or the target of a lookup but cannot be created from a file
// itself.
struct Weapon : kest::Component {
    float damage = 1;
    virtual void Fire() = 0;
};
// The concrete type for Weapon: loading one fills damage from the base and rounds from here.
struct Gun : Weapon {
    int rounds = 6;
    void Fire() override {}
};

// An asset that refers to a template and to another asset of its own type, which lets tests cover
// references between files.
struct TestConfig : kest::Asset {
    int levels = 3;
    std::string title = "untitled";
    Kind mode = Kind::Left;
    std::vector<std::string> names;
    kest::Ref<kest::ObjectTemplate> level;
    kest::Ref<TestConfig> fallback;
};

struct OtherConfig : kest::Asset {
    float volume = 1;
};

void RegisterTestTypes(kest::FieldRegistry& r);

inline std::string DataDir() { return std::string(KEST_TEST_DATA_DIR) + "/assets"; }
inline std::string ResourceFile(const std::string& name) { return DataDir() + "/resources/" + name + ".json"; }

// Gives each test its own runtime and store, so loaded assets and live objects do not carry over
// between tests.
class AssetTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the store's registry exists, and before the test body
    // loads anything.
    AssetTest() { RegisterTestTypes(store.Registry()); }
    // Loads a template that the test takes for granted and records a failure with its name if it
    // does not load.
    kest::ObjectTemplate& Template(const std::string& name) {
        auto* t = store.Load<kest::ObjectTemplate>(name);
        EXPECT_NE(t, nullptr) << name;
        return *t;
    }
    // Declared before the store, so it is built first and destroyed last, and outlives the store.
    kest::Runtime rt{kest::RuntimeOptions{.assetDir = DataDir(), .dataDir = {}}};
    kest::ResourceStore store{DataDir() + "/resources"};
};

}  // namespace assettest
