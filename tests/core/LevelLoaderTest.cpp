// The template's level builder on the shipped template modules: which template it asks for (the
// gallery's active level, wrapped to levelCount) and a template that cannot be built, which is
// refused as content with its name so a headless run stops on it.
#include "root/LevelLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "TemplateRoot.h"
#include "gallery/GalleryConfiguration.h"
#include "gallery/GalleryModule.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/core/Log.h"

using namespace kest;
using namespace kest::test;

namespace {

class LevelLoaderTest : public TemplateRoot {};

TEST_F(LevelLoaderTest, AsksForTheActiveLevelWrappedToItsCountAndRefusesAMissingOne) {
    struct Case {
        int activeIndex;
        int levelCount;
        const char* asked;
    };
    const Case cases[] = {
        {0, 0, "\"missing/level-1\""}, {4, 0, "\"missing/level-5\""}, {4, 3, "\"missing/level-2\""}};
    auto* gallery = KestTemplate::Gallery.Get();
    ASSERT_NE(gallery, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        gallery->SetActiveLevel(gallery->Configuration()->m_levels.at(c.activeIndex).ID);
        ClearContentRefusals();
        LogCapture cap;
        auto& loader = rt->CreateObject("Level Manager").AddComponent<LevelLoader>();
        loader.levelTemplate = "missing/level-";
        loader.levelCount = c.levelCount;
        rt->Step();
        const std::string& refusal = FirstContentRefusal();
        EXPECT_NE(refusal.find(c.asked), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("is missing; no level is built"), std::string::npos) << refusal;
        EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, c.asked));
        rt->DestroyImmediate(loader.GetSceneObject());
    }
}

}  // namespace
