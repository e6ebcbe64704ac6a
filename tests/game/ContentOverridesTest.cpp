// Content overrides: the text and JSON forms with their refusals, the canonical text read back, and a
// run's level built with them: a level with knobs of its own gets a thrower made from its template
// with the knobs written in, a level with only `ai` switches templates, and the files stay as they are.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "GameWorld.h"
#include "games/paint/AIController.h"
#include "games/paint/ContentOverrides.h"
#include "games/paint/Painter.h"
#include "runtime/physics/SoftBody.h"

using namespace kest;
using namespace kest::test;

namespace {

TEST(ContentOverrides, TextAndJsonFormsReadAndRefuse) {
    ContentOverrides o;
    std::string error;
    ASSERT_TRUE(ContentOverrides::Parse("8:brush=52;3:ai=2,force=1.25;3:friction=0.3", o, error)) << error;
    EXPECT_EQ(o.Text(), "3:ai=2,force=1.25,friction=0.3;8:brush=52");
    ContentOverrides again;
    ASSERT_TRUE(ContentOverrides::Parse(o.Text(), again, error));
    EXPECT_EQ(again, o);
    ContentOverrides fromJson;
    ASSERT_TRUE(ContentOverrides::FromJson(o.ToJson(), fromJson, error)) << error;
    EXPECT_EQ(fromJson, o);
    // Notes for people ("_...") are skipped; an empty text is no override at all.
    ASSERT_TRUE(ContentOverrides::FromJson(
        nlohmann::json::parse(R"({"levels": {"2": {"force": 2, "_measured": [1]}}})"), fromJson, error));
    EXPECT_EQ(fromJson.Text(), "2:force=2");
    ASSERT_TRUE(ContentOverrides::Parse("", fromJson, error));
    EXPECT_TRUE(fromJson.Empty());

    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"x", "\"x\" is not LEVEL:knob=value,... with a level of 1..10000"},
        {"0:force=1", "\"0:force=1\" is not LEVEL:knob=value"},
        {"3:force", "level 3: \"force\" is not knob=value"},
        {"3:force=abc", "level 3: force needs a number (got \"abc\")"},
        {"3:force=nan", "level 3: force needs a"},
        {"3:force=50", "level 3: force needs a number in 0.1..10 (got 50)"},
        {"3:brush=33",
         "level 3: brush needs one of the brush widths 36, 40, 44, 48, 52, 56, 58, 60, 64, 68 (got 33)"},
        {"3:ai=1.5", "level 3: ai needs a thrower template number 0..99 (got 1.5)"},
        {"3:friction=2", "level 3: friction needs a number in 0..1 (got 2)"},
        {"3:speed=2", "level 3: unknown knob \"speed\" (ai, force, brush or friction)"},
    };
    for (const auto& c : refused) {
        error.clear();
        EXPECT_FALSE(ContentOverrides::Parse(c.text, o, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
    for (const char* doc :
         {R"({"levels": []})", R"({"levels": {"a": {}}})", R"({"levels": {"2": {"force": "x"}}})"}) {
        EXPECT_FALSE(ContentOverrides::FromJson(nlohmann::json::parse(doc), o, error)) << doc;
    }
}

struct OverriddenWorld : GameWorld {
    OverriddenWorld() {
        std::string ai1 = kTestAI;
        ai1.replace(ai1.find("\"forceDuplicator\": 1"), 20, "\"forceDuplicator\": 3");
        Write("resources/ai/1.json", ai1);
        std::filesystem::copy_file(
            std::filesystem::path(KEST_TEST_DATA_DIR) / ".." / ".." / "assets" / "textures" / "brush-36.png",
            dir.path / "textures" / "brush-36.png");
    }
    AIController& Computer(int level, const char* overrides) {
        Boot(level);
        ContentOverrides o;
        std::string error;
        EXPECT_TRUE(ContentOverrides::Parse(overrides, o, error)) << error;
        o.Install(rt->Resources());
        rt->Step();
        return *dynamic_cast<AIController*>(TheLevel().ai.Get());
    }
};

TEST(ContentOverrides, ALevelGetsItsOwnThrowerAndTheFilesStay) {
    {
        OverriddenWorld world;
        AIController& ai = world.Computer(1, "1:force=2.5,brush=36,friction=0.1;5:ai=1");
        EXPECT_EQ(world.TheLevel().AIIndex, ContentOverrides::kOwnThrowerBase + 1);
        EXPECT_FLOAT_EQ(ai.forceDuplicator, 2.5f);
        const Painter* painter = ai.GetComponent<Painter>();
        ASSERT_TRUE(painter && painter->brushTexture);
        EXPECT_EQ(painter->brushTexture->ResourceName(), "textures/brush-36");
        EXPECT_FLOAT_EQ(ai.GetComponentInParent<SoftBody>()->friction, 0.1f);
        // The template it was made from is as authored.
        std::ifstream file(world.dir.path / "resources" / "ai" / "0.json");
        EXPECT_NE(std::string(std::istreambuf_iterator<char>(file), {}).find("\"forceDuplicator\": 1}"),
                  std::string::npos);
    }
    {
        OverriddenWorld world;
        AIController& ai = world.Computer(5, "1:force=2.5;5:ai=1");
        EXPECT_EQ(world.TheLevel().AIIndex, 1);
        EXPECT_FLOAT_EQ(ai.forceDuplicator, 3.0f);
    }
    {
        OverriddenWorld world;
        AIController& ai = world.Computer(5, "1:force=2.5");
        EXPECT_EQ(world.TheLevel().AIIndex, 0);
        EXPECT_FLOAT_EQ(ai.forceDuplicator, 1.0f);
    }
}

}  // namespace
