// The coin counters and the flying coins of the authored UI module, and the integer label writer.
#include <gtest/gtest.h>

#include "runtime/assets/ResourceStore.h"
#include "runtime/engine/Engine.h"
#include "ui/IntegerTextLabel.h"
#include "ui/SpawnedCoin.h"
#include "UIModuleFixture.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

class CoinDisplayTest : public test::UIModuleFixture {
protected:
    // Every test starts with the total text already shown, with no fade, delay or auto-hide, and
    // one frame already run.
    CoinDisplayTest() {
        ui = LoadShippedUIModule();
        ui->Show(UIElementType::TotalCoinsText, 0, 0, 0);
        rt.Step();
    }
    // The shares the coins in flight carry, in the order they were sent.
    std::vector<int> Shares() const {
        // Read this right after spawning: coins leave the active list as they land, so a later
        // call returns fewer shares.
        std::vector<int> out;
        for (const auto& c : ui->ActiveSpawnedCoins()) out.push_back(c->rewardAmount);
        return out;
    }
    bool ContainerActive() const { return ui->spawnedCoinParent->GetSceneObject().ActiveSelf(); }

    UIModule* ui = nullptr;
};

TEST_F(CoinDisplayTest, SharesAddUpToTheGainAndTheLastCoinCarriesTheRest) {
    struct Case {
        int coins, gained;
        std::vector<int> shares;
    };
    // Each share is the gain divided by the coin count, truncated towards zero, and the last coin
    // takes what is left. For 95 over 10 coins, nine carry 9 (81 in all) and the last 14. For 2
    // over 3, the first two carry 0. For -10 over 4, truncation gives -2 three times and -4 at the
    // end.
    for (const Case& c : {Case{10, 95, {9, 9, 9, 9, 9, 9, 9, 9, 9, 14}}, Case{3, 2, {0, 0, 2}},
                          Case{4, -10, {-2, -2, -2, -4}}}) {
        ui->SetTotalCoins(100, false);
        ui->SpawnCollectedCoins({540, 960}, c.coins, c.gained, 1, 30);
        EXPECT_EQ(Shares(), c.shares) << c.coins << " coins carrying " << c.gained;
        // 1.4 s outlasts the slowest flight of about 1.28 s. The cases share one module, so no
        // coin may still be in the air when the next case resets the total to 100.
        RunSeconds(1.4f);
        EXPECT_EQ(ui->DisplayedTotalCoins(), 100 + c.gained);
        EXPECT_TRUE(ui->ActiveSpawnedCoins().empty());
    }
}

TEST_F(CoinDisplayTest, CoinsLandWithinTheirFlightTimeAndTheContainerGoesOffWithTheLast) {
    ui->SetTotalCoins(0, false);
    EXPECT_FALSE(ContainerActive());
    rt.time.timeScale = 0;  // coins fly in real time
    ui->SpawnCollectedCoins({540, 960}, 10, 50, 1, 30);
    EXPECT_TRUE(ContainerActive());
    // Speeds are drawn from 0.78 to 1: nothing lands before 1 s, everything by 1 / 0.78 = 1.28 s.
    RunSeconds(0.95f);
    EXPECT_EQ(ui->DisplayedTotalCoins(), 0);
    // At 1.2 s some coins may have landed and others not, depending on the drawn speeds. Only the
    // rule that holds either way is checked: while a coin is in flight, the container is on.
    RunSeconds(0.25f);
    EXPECT_TRUE(ContainerActive() || ui->ActiveSpawnedCoins().empty());
    // This brings the time to 1.35 s, past the slowest possible landing.
    RunSeconds(0.15f);
    EXPECT_EQ(ui->DisplayedTotalCoins(), 50);
    EXPECT_FALSE(ContainerActive());
    EXPECT_EQ(ui->totalCoinsText->GetText(), "50");
}

TEST_F(CoinDisplayTest, TotalsWithoutCoinsAndTheSameTotalTwice) {
    ui->SetTotalCoins(7, false);
    EXPECT_EQ(ui->mainMenuCoinsText->GetText(), "7");
    ui->SpawnCollectedCoins({0, 0}, 0, 50, 1, 30);  // no coins: added at once, with a pulse
    EXPECT_EQ(ui->DisplayedTotalCoins(), 57);
    rt.Step();
    rt.Step();
    EXPECT_GT(ui->totalCoinsTextAnim->GetTransform().LocalScale().x, 1.0f);
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(ui->totalCoinsTextAnim->GetTransform().LocalScale().x, 1.0f);
    // The two frames below match those after which the earlier change had visibly grown the scale,
    // so a scale of exactly 1 means that no pulse began.
    ui->SetTotalCoins(57, true);  // the value shown already: no pulse
    rt.Step();
    rt.Step();
    EXPECT_FLOAT_EQ(ui->totalCoinsTextAnim->GetTransform().LocalScale().x, 1.0f);
    ui->SpawnCollectedCoins({0, 0}, 0, 0, 1, 30);
    EXPECT_EQ(ui->DisplayedTotalCoins(), 57);
    ui->SpawnCollectedCoins({0, 0}, 0, -100, 1, 30);  // a sum below 0 shows 0
    EXPECT_EQ(ui->DisplayedTotalCoins(), 0);
}

TEST(IntegerTextLabel, WritesSignPrefixAndPostfixAndCutsAtTheBuffersEnd) {
    Engine rt;
    Text& label = rt.CreateObject("Label").AddComponent<Text>();
    struct Case {
        int64_t number;
        const char* prefix;
        const char* postfix;
        std::string expected;
    };
    for (const Case& c : {Case{0, "", "", "0"}, Case{-45, "", "", "-45"}, Case{1234, "x", " coins", "x1234 coins"},
                          Case{INT64_MIN, "", "", "-9223372036854775808"}}) {
        // INT64_MIN must take the 64-bit overload, as the cast would lose its value. It also has
        // no positive counterpart in int64_t, so a writer that simply negated the number would
        // overflow.
        if (c.prefix[0] || c.postfix[0])
            IntegerTextLabel::SetText(label, static_cast<int32_t>(c.number), c.prefix, c.postfix);
        else
            IntegerTextLabel::SetText(label, c.number);
        EXPECT_EQ(label.GetText(), c.expected);
    }
    LogCapture cap;
    // The label keeps 128 characters: the 126 of the prefix and the first two digits. "345" and
    // the postfix are dropped.
    const std::string longPrefix(126, 'p');
    IntegerTextLabel::SetText(label, 12345, longPrefix, "!");
    EXPECT_EQ(label.GetText(), longPrefix + "12");
    IntegerTextLabel::SetText(label, 12345, longPrefix, "!");
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);  // the cut is reported once
    IntegerTextLabel::SetText(label, 5);
    EXPECT_EQ(label.GetText(), "5");
}

}  // namespace
