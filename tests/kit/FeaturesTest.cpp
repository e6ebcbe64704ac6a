// Power-ups, multiplier gates and idle upgrades: re-adding an active effect, expiry after the whole
// frame's ticking, gate arithmetic (division by 0 gives 0), a gate firing once for the player only,
// cost lists and the upgrade panel; object pools and gates authored in templates with their checks.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/ObjectPool.h"
#include "kit/features/IdleUpgradeMonitor.h"
#include "kit/features/PowerUps.h"
#include "root/KestTemplate.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/ui/Text.h"
#include "shop/ShopModule.h"

using namespace kest;

namespace {

// Appends one letter per call to a shared string, so a test can compare the exact order of load,
// restart, tick and unload. The string is borrowed and has to outlive the effect.
struct Effect : IPowerUp {
    std::string* trace;
    Timer timer;
    // The timer runs from construction, not from OnLoad.
    Effect(std::string* t, float seconds) : trace(t), timer(seconds) { timer.Start(); }
    std::string EffectText() const override { return "X"; }
    void OnLoad() override { *trace += 'L'; }
    void OnUnload() override { *trace += 'U'; }
    bool Stopped() const override { return timer.Stopped(); }
    void Tick(float dt) override {
        timer.Tick(dt);
        *trace += 't';
    }
    void Restart() override {
        timer.Restart();
        *trace += 'R';
    }
};

// Ticks after the user in every frame: sees whether the expired effect is still listed.
struct Watcher : Component {
    // Has to be set before the first frame, since Update uses it without a check.
    PowerUpUser* user = nullptr;
    std::vector<size_t> counts;
    void Update() override { counts.push_back(user->TimedEffects().size()); }
};

TEST(PowerUpUserTest, ReAddRestartsAndExpiryFollowsTheWholeFramesTicking) {
    Engine rt;  // 1/60 s frames
    auto& user = rt.CreateObject("User").AddComponent<PowerUpUser>();
    auto& watcher = rt.CreateObject("Watcher").AddComponent<Watcher>();
    watcher.user = &user;
    std::string trace;
    int added = 0, removed = 0;
    user.OnPowerUpAdd.AddListener([&](const PowerUpPtr&) { ++added; });
    user.OnPowerUpRemove.AddListener([&](const PowerUpPtr&) { ++removed; });
    auto effect = std::make_shared<Effect>(&trace, 0.05f);
    user.Add(effect);
    user.Add(effect);
    // The first Add gives L. The second Add of the same effect gives L and then R: it is loaded
    // again and its timer restarted, but the list still holds one entry, while the add event fires
    // both times.
    EXPECT_EQ(trace, "LLR");
    EXPECT_EQ(added, 2);
    EXPECT_EQ(user.TimedEffects().size(), 1u);
    rt.RunFrames(3);  // 0.05 s runs out in frame 3
    EXPECT_EQ(removed, 1);
    // Three ticks and then a single U: the effect was loaded twice but is unloaded once, when it
    // expires.
    EXPECT_EQ(trace, "LLRtttU");
    EXPECT_EQ(watcher.counts, (std::vector<size_t>{1, 1, 1})) << "still listed during the frame it stops";
    EXPECT_TRUE(user.TimedEffects().empty());
}

TEST(MultiplierTest, ArithmeticAndLabels) {
    struct Case {
        int32_t base, value;
        MathOperation op;
        int32_t result;
    };
    // Division drops the fraction toward zero, so -7 / 2 is -3 and not -4, and a division by 0
    // gives 0. The last two rows go past the range of int32_t, which plain signed arithmetic in
    // C++ leaves undefined; here the result has to wrap to INT32_MIN.
    const Case cases[] = {
        {7, 2, MathOperation::Divide, 3},
        {-7, 2, MathOperation::Divide, -3},
        {7, 0, MathOperation::Divide, 0},
        {4, 5, MathOperation::Add, 9},
        {4, 5, MathOperation::Subtract, -1},
        {4, 3, MathOperation::Multiply, 12},
        {INT32_MAX, 1, MathOperation::Add, INT32_MIN},  // wraps
        {INT32_MIN, -1, MathOperation::Divide, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultiplierHelpers::ApplyMultiplier(c.base, c.value, c.op), c.result)
            << c.base << " op " << static_cast<int>(c.op) << " " << c.value;
    Engine rt;
    auto& m = rt.CreateObject("Gate").AddComponent<Multiplier>();
    const std::pair<MathOperation, const char*> labels[] = {{MathOperation::Add, "+3"},
                                                            {MathOperation::Subtract, "-3"},
                                                            {MathOperation::Multiply, "3x"},
                                                            {MathOperation::Divide, "%3"}};
    // The value stays at 3 while the operation changes, so each label has to be built from the
    // current fields when Text is called.
    m.value = 3;
    for (const auto& [op, label] : labels) {
        m.operation = op;
        EXPECT_EQ(m.Text(), label);
    }
}

// Stands in for whatever a gate acts on. It starts at 2, passes its own value through the gate's
// GetValue and counts the calls, so a gate that fired twice would show in both numbers.
struct Carrier : Component, IMultipliable {
    int32_t value = 2;
    int applied = 0;
    void ApplyMultiplier(const Multiplier& m) override {
        value = m.GetValue(value);
        ++applied;
    }
};

class GateTest : public test::KitFixture {};

TEST_F(GateTest, AGateFiresOnceForThePlayerAndADivisionByZeroGivesZero) {
    Write("gates", R"({"type": "ObjectTemplate", "root": {"name": "Gates", "children": [
        {"name": "Times3", "components": [
            {"type": "Multiplier", "fields": {"operation": "Multiply", "value": 3}},
            {"type": "ApplyMultiplier"}]},
        {"name": "ByZero", "components": [
            {"type": "Multiplier", "fields": {"operation": "Divide", "value": 0}},
            {"type": "ApplyMultiplier"}]}
    ]}})");
    SceneObject* gates = Spawn("gates");
    ASSERT_NE(gates, nullptr);
    EXPECT_TRUE(
        log.ContainsFragment(LogLevel::Warning,
                             "gates.json' at /root/children/1/components/0/fields/value: field value: a "
                             "Divide gate by 0 gives 0 for whatever the player carries"));
    auto& player = rt.CreateObject("Player");
    player.SetTag("Player");
    auto& body = player.AddComponent<SphereCollider>();
    auto& carrier = player.AddComponent<Carrier>();
    auto& other = rt.CreateObject("Bystander").AddComponent<SphereCollider>();
    auto* times3 = gates->GetTransform().Children()[0]->GetSceneObject().GetComponent<ApplyMultiplier>();
    auto* byZero = gates->GetTransform().Children()[1]->GetSceneObject().GetComponent<ApplyMultiplier>();
    times3->OnTriggerEnter(other);
    EXPECT_FALSE(times3->executed) << "a non-player does not spend the gate";
    times3->OnTriggerEnter(body);
    times3->OnTriggerEnter(body);
    EXPECT_EQ(carrier.applied, 1);
    EXPECT_EQ(carrier.value, 6);
    byZero->OnTriggerEnter(body);  // warned about at load, and applied all the same
    EXPECT_TRUE(byZero->executed);
    EXPECT_EQ(carrier.applied, 2);
    EXPECT_EQ(carrier.value, 0);
}

TEST_F(GateTest, PoolsAreAuthoredInTemplatesAndBadItemsReported) {
    Write("coin", R"({"type": "ObjectTemplate", "root": {"name": "Coin"}})");
    Write("pool", R"({"type": "ObjectTemplate", "root": {"name": "Pool", "components": [
        {"type": "ObjectPool", "fields": {"ObjectPoolItems": [
            {"Object": {"resource": "coin"}, "Count": 3},
            {"Count": 2}]}}]}})");
    // An item without its object is reported as a warning and the pool is still made.
    SceneObject* pool = Spawn("pool");
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(log.ContainsFragment(LogLevel::Warning,
                                     "pool.json' at /root/components/0/fields/ObjectPoolItems/1: "
                                     "field Object: missing object template"));
    // The items are reached through the class, without the component that made them.
    const auto* items = ObjectPool::SpawnedObjectPoolItems();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].poolObjects.size(), 3u);
    EXPECT_EQ((*items)[0].poolObjects.back()->Name(), "Coin(Pooling)");
    // The bad item keeps its place in the list with no objects, so the indices of the other items
    // do not shift.
    EXPECT_TRUE((*items)[1].poolObjects.empty());
}

TEST(IdleUpgradeTest, CostListsFromRemoteText) {
    struct Case {
        const char* text;
        std::vector<int32_t> prices;
    };
    // Spaces and a leading sign are accepted. An entry that cannot be read, such as a, becomes 100
    // while its neighbours keep their values, and a number too large for int32_t also ends up as
    // 100.
    const Case cases[] = {{"[100,200,400,600]", {100, 200, 400, 600}},
                          {"[50, 75]", {50, 75}},
                          {"[a,200]", {100, 200}},
                          {"", {100}},
                          {"[ -5 , +7 ]", {-5, 7}},
                          {"[99999999999]", {100}}};
    for (const Case& c : cases) EXPECT_EQ(IdleUpgradeMonitor::ParseCostOrder(c.text), c.prices) << c.text;
}

TEST(IdleUpgradeTest, ThePanelFollowsTheCoinBalanceAndLevelsAreKeptPerType) {
    Engine rt;
    auto& modules = rt.CreateObject("Modules");
    auto& shop = modules.AddComponent<KestTemplateNamespace::ShopModule>();
    // The shop is reached through a static pointer, which has to be set before the panel is
    // finished because the monitor compares its price with the balance.
    KestTemplate::Shop = &shop;
    // Adds the difference to 99, so the balance is one coin short of the first price whatever the
    // shop started with.
    shop.IncrementCoins(99 - shop.Coins(), false);
    // The texts and the icon are assigned while the panel is under construction, so the first
    // refresh already has somewhere to write.
    auto& panel = rt.CreateObjectUnderConstruction("Panel");
    auto& level = rt.CreateObject("Level", &panel.GetTransform()).AddComponent<Text>();
    auto& cost = rt.CreateObject("Cost", &panel.GetTransform()).AddComponent<Text>();
    auto& caption = rt.CreateObject("Caption", &panel.GetTransform()).AddComponent<Text>();
    auto& icon = rt.CreateObject("Icon", &panel.GetTransform());
    auto& monitor = panel.AddComponent<IdleUpgradeMonitor>();
    monitor.Text_Level = &level;
    monitor.Text_Cost = &cost;
    monitor.Text_UpgradeButton = &caption;
    monitor.Image_UpgradeAdIcon = &icon;
    rt.FinishConstruction(panel);
    // The label counts from 1 while the stored level counts from 0. With 99 coins against a price
    // of 100, the button offers GET and shows the ad icon.
    EXPECT_EQ(level.GetText(), "LEVEL 1");
    EXPECT_EQ(cost.GetText(), "100");
    EXPECT_EQ(caption.GetText(), "GET");
    EXPECT_TRUE(icon.ActiveSelf());
    // The balance is now exactly the price, which is enough. No frame runs in between, so the
    // panel has to react to the change of coins itself.
    shop.IncrementCoins(1, false);
    EXPECT_EQ(caption.GetText(), "UPGRADE");
    EXPECT_FALSE(icon.ActiveSelf());
    // Spends the 100 coins, raises the level and shows the next price, 200.
    monitor.ButtonUpgrade();
    EXPECT_EQ(shop.Coins(), 0);
    EXPECT_EQ(level.GetText(), "LEVEL 2");
    EXPECT_EQ(cost.GetText(), "200");
    // The stored level is one below the label, and each upgrade type has a key of its own, so type
    // 1 is still at 0.
    EXPECT_EQ(rt.Preferences().GetInt("IdleUpgradeMonitor_0"), 1);
    EXPECT_EQ(rt.Preferences().GetInt("IdleUpgradeMonitor_1"), 0);
    // The shop dies with the engine at the end of this test, so the static pointer is cleared to
    // keep later tests from following it.
    KestTemplate::Shop = nullptr;
}

}  // namespace
