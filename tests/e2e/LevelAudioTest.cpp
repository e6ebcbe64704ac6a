// The game's sound around a level, headless with the shipped root template and game scene: the
// menu loop under the main menu, the play loop from the start tap, the win jingle once when the
// completed menu shows (with the music ducked under it and back to the menu loop), the settings
// panel's MUSIC switch saved apart from SOUND, the button clicks silent unless the game scene keeps
// them, and a game scene's own title on the shared menu.
#include <gtest/gtest.h>

#include "WholeGame.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "runtime/audio/SoundSource.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/storage/PreferenceStore.h"
#include "services/AudioModule.h"
#include "ui/MenuTitle.h"
#include "ui/UIModule.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

// The module's effect voices playing `clip` now.
int VoicesPlaying(const AudioModule& audio, const SoundClip* clip) {
    int n = 0;
    for (const SoundSource* s : Runtime::Current().FindComponents<SoundSource>())
        if (s->IsPlaying() && s->clip.Get() == clip && !s->loop &&
            s->GetTransform().Parent() == &audio.GetTransform())
            ++n;
    return n;
}

class LevelAudioTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Boot(false)); }
    // The scene's settings as it would author them, before the controller's first frame.
    void Boot(bool buttonClickSounds) {
        ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt));
        ASSERT_NE(GameManager::Instance(), nullptr);
        GameManager::Instance()->levelFlow = LevelFlowMode::Plain;
        GameManager::Instance()->buttonClickSounds = buttonClickSounds;
        rt.Step();
        ASSERT_TRUE(KestTemplate::Audio && KestTemplate::UI);
    }
    Engine rt;
};

}  // namespace

TEST_F(LevelAudioTest, MusicFollowsTheMenusAndTheLevelAndTheWinPlaysOnce) {
    AudioModule& audio = *KestTemplate::Audio;
    UIModule& ui = *KestTemplate::UI;
    ASSERT_TRUE(audio.menuMusic && audio.playMusic && audio.levelCompletedSound);
    EXPECT_EQ(audio.CurrentMusic(), audio.menuMusic.Get());
    ASSERT_NE(audio.MusicVoice(), nullptr);

    test::TapCentre(rt, ui.startLevelButton->GetRectTransform(), 0);
    ASSERT_TRUE(GameManager::Instance()->IsGamePlaying());
    EXPECT_EQ(audio.CurrentMusic(), audio.playMusic.Get());
    rt.RunFrames(60);
    EXPECT_FLOAT_EQ(audio.MusicVoice()->volume, AudioModule::MUSIC_VOLUME);

    GameManager::Instance()->CompleteLevel(1);
    rt.RunFrames(65);  // the completed menu shows a second after the win
    ASSERT_TRUE(ui.IsVisible(UIElementType::LevelCompletedMenu));
    EXPECT_EQ(VoicesPlaying(audio, audio.levelCompletedSound.Get()), 1);
    EXPECT_EQ(audio.CurrentMusic(), audio.menuMusic.Get());
    rt.RunFrames(20);
    EXPECT_LT(audio.MusicVoice()->volume, AudioModule::MUSIC_VOLUME * 0.5f) << "ducked under the jingle";
    rt.RunFrames(90);  // the next level's main menu: the same loop goes on, the jingle is not repeated
    ASSERT_TRUE(ui.IsVisible(UIElementType::MainMenu));
    EXPECT_EQ(audio.CurrentMusic(), audio.menuMusic.Get());
    EXPECT_EQ(VoicesPlaying(audio, audio.levelCompletedSound.Get()), 0);
}

TEST_F(LevelAudioTest, TheMusicSwitchIsSavedApartFromSound) {
    AudioModule& audio = *KestTemplate::Audio;
    UIModule& ui = *KestTemplate::UI;
    ASSERT_TRUE(ui.settingsMusicButton && ui.settingsButton);
    test::TapCentre(rt, ui.settingsButton->GetRectTransform(), 20);  // the panel opens
    test::TapCentre(rt, ui.settingsMusicButton->GetRectTransform(), 2);
    EXPECT_FALSE(audio.MusicEnabled());
    EXPECT_TRUE(audio.AudioEnabled());
    EXPECT_EQ(audio.MusicVoice(), nullptr);
    EXPECT_EQ(ui.settingsMusicImage->color, UIModule::ToggleColor(false));
    EXPECT_EQ(ui.settingsSoundImage->color, UIModule::ToggleColor(true));
    PreferenceStore reread(rt.DataDir());
    EXPECT_EQ(reread.GetInt(AudioModule::MUSIC_ENABLED_KEY, -1), 0);

    test::TapCentre(rt, ui.settingsMusicButton->GetRectTransform(), 2);
    EXPECT_TRUE(audio.MusicEnabled());
    ASSERT_NE(audio.MusicVoice(), nullptr);
    EXPECT_EQ(audio.MusicVoice()->clip.Get(), audio.menuMusic.Get());
}

// The start tap's positive click: silent by default, heard once the scene keeps the clicks.
TEST(LevelAudio, ButtonClicksAreHeardOnlyWhenTheSceneKeepsThem) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "buttonClickSounds" : "default");
        Engine rt;
        ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt));
        GameManager::Instance()->buttonClickSounds = keep;
        rt.Step();
        AudioModule& audio = *KestTemplate::Audio;
        EXPECT_EQ(audio.ButtonClickSoundEnabled, keep);
        const size_t pooled = audio.PooledCount();
        test::TapCentre(rt, KestTemplate::UI->startLevelButton->GetRectTransform(), 0);
        ASSERT_TRUE(GameManager::Instance()->IsGamePlaying());
        int clicking = 0;
        for (const SoundSource* s : rt.FindComponents<SoundSource>())
            clicking += s->IsPlaying() && s->clip.Get() == audio.positiveButtonClick.Get();
        EXPECT_EQ(clicking, keep ? 1 : 0);
        EXPECT_EQ(audio.PooledCount() + (keep ? 1 : 0), pooled) << "a click takes a pooled source";
    }
}

TEST_F(LevelAudioTest, AGameSceneNamesItsOwnMenuTitle) {
    UIModule& ui = *KestTemplate::UI;
    EXPECT_EQ(ui.MainMenuTitle(), "KEST PAINT");
    SceneObject& o = rt.CreateObjectUnderConstruction("Title");
    o.AddComponent<MenuTitle>().title = "KEST RUN";
    rt.FinishConstruction(o);
    EXPECT_EQ(ui.MainMenuTitle(), "KEST RUN");
    rt.DestroyImmediate(o);
    EXPECT_EQ(ui.MainMenuTitle(), "KEST PAINT") << "the template's title is back when the scene goes";
}
