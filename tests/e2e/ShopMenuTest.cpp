// The shipped shop menu, headless, through pointer events only: open it from the main menu, switch
// tabs, preview, buy, close. Afterwards configuration.dat holds the purchase and the lower balance and
// the level's blob wears the item. A second run renders the open shop with OpenGL at the phone sizes
// the menus are authored for and checks that every label fits its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "TempDir.h"
#include "WholeGame.h"
#include "app/CommandLine.h"
#include "app/Host.h"
#include "games/paint/Level.h"
#include "games/paint/Thrower.h"
#include "games/paint/ThrowerLook.h"
#include "games/paint/WornItems.h"
#include "persistence/SaveCodec.h"
#include "render/gl/LeakCheck.h"
#include "root/KestTemplate.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/gl/GlContext.h"
#include "runtime/render/gl/GlRenderBackend.h"
#include "runtime/services/AnalyticsService.h"
#include "runtime/storage/FileIo.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/GlyphAtlas.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIEventSystem.h"
#include "shop/CustomizationKinds.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

struct ShopRun {
    TempDir dir;
    std::unique_ptr<Engine> rt;

    bool Boot(HostBackends backends = {}) {
        AppOptions o;
        o.dataDir = dir.path;
        int exitCode = 0;
        rt = BootRuntime(o, std::move(backends), exitCode);
        if (!rt) return false;
        rt->RunFrames(3);
        return true;
    }
    ~ShopRun() {
        rt.reset();
        KestTemplate::ResetAccessors();
    }

    void Tap(const Component& target) { test::TapCentre(*rt, target, 0); }
    void WaitSeconds(float seconds) { rt->RunFrames(static_cast<int>(seconds * 60) + 2); }
    // The cell showing the item with that ID in the open tab.
    ShopItem* Cell(const std::string& id) const {
        for (const auto& cell : KestTemplate::Shop->ShopItems())
            if (cell && cell->GetSceneObject().ActiveSelf() && cell->CustomizationItem() &&
                cell->CustomizationItem()->ID() == id)
                return cell.Get();
        return nullptr;
    }
    WornItems* PlayerBlob() const {
        Level* level = Level::instance.Get();
        Thrower* player = level ? level->player.Get() : nullptr;
        return player ? player->GetSceneObject().GetComponent<WornItems>() : nullptr;
    }
};

// Every label of the open shop lies inside the rectangle of the object that holds it, and every
// part of the menu lies on the screen.
void ExpectMenuFits(const SceneObject& menu, const Rect& screen) {
    std::vector<Text*> labels;
    menu.GetComponentsInChildren(labels, false);
    ASSERT_FALSE(labels.empty());
    GlyphAtlas font;
    std::string error;
    ASSERT_TRUE(font.Load(GlyphAtlas::FindFont({}), &error)) << error;
    for (Text* label : labels) {
        if (label->GetText().empty()) continue;
        const auto* rect = RectTransform::Of(label->GetSceneObject());
        ASSERT_NE(rect, nullptr);
        const Rect local = rect->LocalRect();
        EXPECT_LE(font.LineWidth(label->GetText(), label->fontSize), local.width)
            << label->GetSceneObject().Name() << " \"" << label->GetText() << "\"";
        EXPECT_LE(label->fontSize, local.height) << label->GetSceneObject().Name();
        const Rect box = rect->ScreenRect();
        EXPECT_GE(box.x, screen.x - 1) << label->GetSceneObject().Name();
        EXPECT_LE(box.xMax(), screen.xMax() + 1) << label->GetSceneObject().Name();
    }
}

TEST(ShopMenu, OpenSwitchTabsPreviewBuyAndCloseThroughPointerEvents) {
    ShopRun run;
    ASSERT_TRUE(run.Boot());
    UIModule& ui = *KestTemplate::UI;
    ShopModule& shop = *KestTemplate::Shop;
    shop.IncrementCoins(450);  // what a few won levels grant
    ASSERT_TRUE(ui.IsVisible(UIElementType::MainMenu));
    WornItems* blob = run.PlayerBlob();
    ASSERT_NE(blob, nullptr);
    Renderer* body = blob->GetSceneObject().GetComponent<Renderer>();
    ASSERT_NE(body, nullptr);
    const Color authoredColor = body->SharedMaterial()->color;
    // The default skin is a plain body: it shows the side's colour (a bought skin keeps its own).
    Color sideTint = LerpUnclamped(Color::White(), Level::instance->playerColor, ThrowerLook::BODY_TINT);
    sideTint.a = 1;
    EXPECT_EQ(authoredColor, sideTint);

    run.Tap(*ui.shopButton);
    run.WaitSeconds(0.6f);
    ASSERT_TRUE(ui.IsVisible(UIElementType::ShopMenu));
    EXPECT_FALSE(ui.IsVisible(UIElementType::MainMenu));
    ASSERT_EQ(shop.ShopTabs().size(), 3u);
    EXPECT_EQ(shop.coinsText->GetText(), "450");
    ExpectMenuFits(
        ui.Find(UIElementType::ShopMenu)->NavigationHandler()->GetSceneObject(),
        Rect{0, 0, static_cast<float>(run.rt->screen.width), static_cast<float>(run.rt->screen.height)});

    // The hat tab: previewing a locked hat puts it on the blob at once.
    run.Tap(*shop.ShopTabs()[1]->m_button);
    EXPECT_EQ(shop.SelectedTab(), 1);
    ASSERT_NE(run.Cell("hat_top"), nullptr);
    run.Tap(*run.Cell("hat_top"));
    ASSERT_EQ(blob->Accessories().size(), 1u);
    EXPECT_EQ(blob->Accessories()[0]->Name(), "TopHat");

    // The skin tab: buy the cherry skin (200 of the 450 coins).
    run.Tap(*shop.ShopTabs()[0]->m_button);
    run.Tap(*run.Cell("skin_cherry"));
    ASSERT_TRUE(shop.buyButton->GetSceneObject().ActiveSelf());
    EXPECT_EQ(shop.buyButtonPriceText->GetText(), "200");
    auto* cherry = dynamic_cast<CustomizationMaterial*>(shop.GetCustomizationByID("skin_cherry"));
    ASSERT_NE(cherry, nullptr);
    // The worn skin: the cherry material, or the blob's own instance of it carrying the pattern.
    const auto wearsCherry = [&] {
        const Material* worn = body->SharedMaterial().Get();
        return worn && (worn == cherry->Material() ||
                        (body->OwnsInstance(worn) && worn->color == cherry->Material()->color));
    };
    EXPECT_TRUE(wearsCherry());  // the preview
    run.Tap(*shop.buyButton);
    EXPECT_EQ(shop.Coins(), 250);
    EXPECT_TRUE(shop.IsCustomizationUnlocked("skin_cherry"));
    EXPECT_TRUE(run.Cell("skin_cherry")->IsUnlocked());
    EXPECT_FALSE(shop.buyButton->GetSceneObject().ActiveSelf());
    const auto& recent = AnalyticsService::For(*run.rt).Recent();
    EXPECT_TRUE(std::any_of(recent.begin(), recent.end(), [](const AnalyticsRecord& r) {
        return r.id == "shop:buy_BlobSkin:coin:CherrySkin";
    }));

    // Close: the unbought hat comes off, the bought skin stays, the record is on disk.
    run.WaitSeconds(2);  // the rank bar's step and its pause
    run.Tap(*shop.closeButton);
    run.WaitSeconds(0.6f);
    EXPECT_FALSE(ui.IsVisible(UIElementType::ShopMenu));
    EXPECT_TRUE(ui.IsVisible(UIElementType::MainMenu));
    EXPECT_EQ(ui.mainMenuCoinsText->GetText(), "250");  // the main menu shows the balance after the purchase
    EXPECT_TRUE(blob->Accessories().empty());
    EXPECT_TRUE(wearsCherry());
    EXPECT_NE(body->SharedMaterial()->color, authoredColor);

    const auto decoded = DecodeShop(ReadFile(ShopModule::SavePath()).value_or(std::vector<uint8_t>{}));
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    const ShopSaveData& saved = *decoded.record;
    EXPECT_EQ(saved.coins, 250);
    EXPECT_NE(std::find(saved.unlockedItems.begin(), saved.unlockedItems.end(), "skin_cherry"),
              saved.unlockedItems.end());
    EXPECT_NE(std::find(saved.equippedItems.begin(), saved.equippedItems.end(), "skin_cherry"),
              saved.equippedItems.end());
    EXPECT_EQ(std::find(saved.equippedItems.begin(), saved.equippedItems.end(), "hat_top"),
              saved.equippedItems.end());
}

TEST(ShopMenu, RespawnedBlobWearsTheSameItems) {
    ShopRun run;
    ASSERT_TRUE(run.Boot());
    ShopModule& shop = *KestTemplate::Shop;
    auto* hat = shop.GetCustomizationByID("hat_party");
    ASSERT_NE(hat, nullptr);
    shop.UnlockCustomizationItem(hat);
    shop.EquipCustomizationItem(hat);
    shop.RefreshCustomization();
    run.rt->Step();
    ASSERT_NE(run.PlayerBlob(), nullptr);
    EXPECT_EQ(run.PlayerBlob()->Accessories().size(), 1u);

    auto* dots = dynamic_cast<CustomizationTexture*>(shop.GetCustomizationByID("pattern_dots"));
    ASSERT_NE(dots, nullptr);
    shop.UnlockCustomizationItem(dots);
    shop.EquipCustomizationItem(dots);
    shop.RefreshCustomization();

    Level::instance->player->ReSpawn();
    run.rt->RunFrames(2);
    ASSERT_NE(run.PlayerBlob(), nullptr);
    ASSERT_EQ(run.PlayerBlob()->Accessories().size(), 1u);
    EXPECT_EQ(run.PlayerBlob()->Accessories()[0]->Name(), "PartyHat");
    // The pattern lands in the slot the blob's Lit skin draws.
    const Renderer* body = run.PlayerBlob()->GetSceneObject().GetComponent<Renderer>();
    EXPECT_EQ(body->SharedMaterial()->GetTexture("_BaseMap").Get(), dots->Texture());
}

TEST(ShopMenu, LooksFinishedAtBothPhoneSizes) {
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        GlContextOptions probe;
        probe.offscreen = true;
        probe.width = w;
        probe.height = h;
        std::string error;
        auto context = GlContext::Create(probe, &error);
        if (!context) GTEST_SKIP() << "No OpenGL 3.3 context can be made here: " << error;
        test::PinGlDriver();
        auto made = GlRenderBackend::Create(&error);
        ASSERT_NE(made, nullptr) << error;
        GlRenderBackend* backend = made.get();
        HostBackends backends;
        backends.systems.render = std::move(made);
        backends.screenWidth = w;
        backends.screenHeight = h;
        {
            ShopRun run;
            ASSERT_TRUE(run.Boot(std::move(backends)));
            ShopModule& shop = *KestTemplate::Shop;
            shop.IncrementCoins(320);
            run.Tap(*KestTemplate::UI->shopButton);
            run.WaitSeconds(0.6f);
            run.Tap(*shop.ShopTabs()[1]->m_button);
            ASSERT_NE(run.Cell("hat_party"), nullptr);
            run.Tap(*run.Cell("hat_party"));
            run.rt->Step();
            const Screenshot shot = backend->ReadScreen(w, h);
            ASSERT_EQ(shot.width, w);
            ExpectMenuFits(
                KestTemplate::UI->Find(UIElementType::ShopMenu)->NavigationHandler()->GetSceneObject(),
                Rect{0, 0, static_cast<float>(w), static_cast<float>(h)});
            if (const char* folder = std::getenv("KEST_SHOP_SCREENSHOTS")) {
                EXPECT_TRUE(shot.WritePng(std::filesystem::path(folder) / ("shop-" + std::to_string(w) + "x" +
                                                                           std::to_string(h) + ".png"),
                                          &error))
                    << error;
            }
        }
        context.reset();
    }
}

}  // namespace
