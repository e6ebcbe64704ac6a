/*
 * Instantiates one template whose components carry values of many field kinds and compares the
 * copy with the expected values, then drives a FieldRegistry by hand to see which registration
 * mistakes it logs. The first test goes through the store of the AssetTest fixture; the second
 * builds its own registry and captures the log. The steps of the second build on one another,
 * because each registration changes what later calls and CheckComplete report.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "AssetTestTypes.h"
#include "runtime/core/Log.h"

using namespace kest;
using namespace assettest;

namespace {
using FieldRegistryTest = AssetTest;

// Compares each component within 1e-4, since positions and directions that went through a rotation
// are rarely exact in floats.
bool Near(Vec3 a, Vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }
}  // namespace

TEST_F(FieldRegistryTest, EveryFieldKindReadsIntoTheCopy) {
    SceneObject* root = Template("sample/kinds").Instantiate();
    ASSERT_NE(root, nullptr);
    auto movers = root->GetComponents<Mover>();
    ASSERT_EQ(movers.size(), 2u);
    const Mover& m = *movers[0];
    EXPECT_EQ(m.speed, 2.0f);
    EXPECT_EQ(m.count, -7);
    // Nine billion does not fit in 32 bits, so a reader that narrowed the number on its way would
    // fail here.
    EXPECT_EQ(m.big, 9000000000LL);
    EXPECT_TRUE(m.flag);
    EXPECT_EQ(m.label, "hello world");
    EXPECT_EQ(m.tint, Color(0.5f, 0.25f, 1, 1));
    EXPECT_TRUE(Near(m.offset, Vec3(1, 0, 3)));
    // Turning a vector tests the rotation itself; comparing quaternions would also have to accept
    // the negated one, which is the same turn.
    EXPECT_TRUE(Near(m.turn * Vec3(0, 0, 1), Vec3(1, 0, 0))) << "Euler degrees: 90 about Y turns +Z to +X";
    EXPECT_EQ(m.numbers, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(m.pair, (std::array<float, 2>{0.5f, 1.5f}));
    EXPECT_EQ(m.kind, Kind::Right);
    EXPECT_EQ(m.range.min, 1) << "a record keeps the defaults of keys it does not name";
    EXPECT_EQ(m.range.max, 9);
    ASSERT_EQ(m.ranges.size(), 2u);
    EXPECT_EQ(m.ranges[0].min, 2);
    EXPECT_EQ(m.ranges[0].max, 5);
    EXPECT_EQ(m.ranges[1].max, 4);
    EXPECT_EQ(m.custom.a, 1.5f);
    EXPECT_EQ(m.custom.b, 2.5f);
    EXPECT_EQ(m.spawn.Get(), store.Load<ObjectTemplate>("player/0"));
    EXPECT_EQ(m.anything.Get(), store.Load<TestConfig>("Default Gallery Config"));

    const Mover& second = *movers[1];
    EXPECT_FALSE(second.Enabled());
    EXPECT_EQ(second.kind, Kind::Sideways) << "an enumeration by number";
    EXPECT_EQ(second.tint, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(second.label, "default");

    const Gun* gun = root->GetComponent<Gun>();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->damage, 4.0f) << "a field inherited from a registered base";
    EXPECT_EQ(gun->rounds, 2);
}

TEST(FieldRegistryCheckTest, UnregisteredValueTypesAndDuplicatesAreReported) {
    struct Loose {
        int x = 0;
    };
    struct Holder : Component {
        Loose loose;
        std::vector<Loose> many;
    };
    FieldRegistry r;
    LogCapture cap;
    // The repeated name is reported during registration, but the unknown value type waits for
    // CheckComplete, so a record type may be registered after the component that holds it.
    r.AddComponentType<Holder>("Holder").Field("loose", &Holder::loose).Field("many", &Holder::many).Field("loose", &Holder::loose);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "Field 'loose' of type 'Holder' is registered twice"));
    EXPECT_FALSE(r.CheckComplete());
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "Field 'loose' of type 'Holder' holds a "));
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "Field 'many' of type 'Holder' holds a "));

    r.AddComponentType<Holder>("Holder2");
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "is already registered as 'Holder'"));
    // The name belongs to Holder, so this call leaves Loose unregistered and free to be added
    // under its own name below.
    r.AddRecordType<Loose>("Holder");
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Type name 'Holder' is registered twice; the second registration is ignored"));
    r.AddRecordType<Loose>("Loose").Field("x", &Loose::x);
    // Registering Loose satisfies both the plain field and the vector of it; the duplicates logged
    // earlier do not count against completeness.
    EXPECT_TRUE(r.CheckComplete());
}
