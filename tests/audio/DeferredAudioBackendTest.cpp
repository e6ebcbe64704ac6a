#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/audio/AudioSystem.h"
#include "runtime/audio/DeferredAudioBackend.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"

using namespace kest;

namespace {

// A device that writes down what it is told, by source name.
struct RecordingBackend : AudioBackend {
    std::vector<std::string>* said;
    explicit RecordingBackend(std::vector<std::string>* s) : said(s) {}
    std::string_view Name() const override { return "recording"; }
    void Started(SoundSource& s) override { said->push_back("start " + s.GetSceneObject().Name()); }
    void Stopped(SoundSource& s) override { said->push_back("stop " + s.GetSceneObject().Name()); }
    void Paused(SoundSource& s) override { said->push_back("pause " + s.GetSceneObject().Name()); }
    void Resumed(SoundSource& s) override { said->push_back("resume " + s.GetSceneObject().Name()); }
    void Update(const std::vector<SoundSource*>&, Vec3, float, float) override { said->push_back("update"); }
};

class DeferredAudio : public ::testing::Test {
protected:
    void Install(bool deviceThere) {
        auto made = std::make_unique<DeferredAudioBackend>(
            [this, deviceThere](std::string* error) -> std::unique_ptr<AudioBackend> {
                ++opened;
                if (!deviceThere) {
                    *error = "the test has no device";
                    return nullptr;
                }
                return std::make_unique<RecordingBackend>(&said);
            });
        deferred = made.get();
        AudioSystem::Install(rt, std::move(made));
    }
    SoundSource& Source(const std::string& name, bool loop) {
        SoundSource& s = rt.CreateObject(name).AddComponent<SoundSource>();
        s.clip = &second;
        s.loop = loop;
        return s;
    }

    // Before the runtime: its sources stop, and tell the device, when it goes.
    std::vector<std::string> said;
    int opened = 0;
    SoundClip second{"second", 1000, 1, std::vector<int16_t>(1000, 0)};  // one second at 1 kHz
    Runtime rt;
    DeferredAudioBackend* deferred = nullptr;
};

// Before the device opens, sources run on their clocks as with no device: a sound ends when it would
// have been heard. Opening starts the looping ones still playing (paused ones paused), not the
// one-shots, and hands the device everything after.
TEST_F(DeferredAudio, OpeningStartsTheLoopsAlreadyPlayingAndForwardsTheRest) {
    Install(true);
    EXPECT_EQ(deferred->Name(), "deferred");
    SoundSource& music = Source("music", true);
    SoundSource& ambience = Source("ambience", true);
    SoundSource& click = Source("click", false);
    SoundSource& ended = Source("ended", false);
    SoundSource& stopped = Source("stopped", true);
    music.Play();
    ambience.Play();
    ended.Play();
    stopped.Play();
    for (int i = 0; i < 45; ++i) rt.Step();  // 0.75 s
    click.Play();
    ambience.Pause();
    stopped.Stop();
    EXPECT_TRUE(ended.IsPlaying());
    for (int i = 0; i < 30; ++i) rt.Step();  // 1.25 s: the first one-shot has ended, the loops wrapped
    EXPECT_FALSE(ended.IsPlaying());
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_NEAR(music.Time(), 0.25f, 0.02f);
    EXPECT_TRUE(said.empty()) << "nothing reaches a device before it is open";

    ASSERT_TRUE(deferred->Open());
    EXPECT_EQ(deferred->Name(), "recording");
    std::sort(said.begin(), said.end());
    EXPECT_EQ(said, (std::vector<std::string>{"pause ambience", "start ambience", "start music"}));
    said.clear();
    click.Stop();
    ambience.UnPause();
    rt.Step();
    EXPECT_EQ(said, (std::vector<std::string>{"stop click", "resume ambience", "update"}));
    EXPECT_TRUE(deferred->Open()) << "a second call keeps the open device";
    EXPECT_EQ(opened, 1);
}

// No device at the first tap: said once, not tried again, and the game goes on silent.
TEST_F(DeferredAudio, AFailedOpenIsSaidOnceAndTheGameRunsSilent) {
    Install(false);
    SoundSource& click = Source("click", false);
    click.Play();
    LogCapture cap;
    EXPECT_FALSE(deferred->Open());
    EXPECT_FALSE(deferred->Open());
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(cap.Entries().size(), 1u);
    EXPECT_NE(cap.Entries()[0].message.find("the test has no device"), std::string::npos);
    for (int i = 0; i < 70; ++i) rt.Step();
    EXPECT_FALSE(click.IsPlaying()) << "the sound still ends on its clock";
    EXPECT_EQ(deferred->Opened(), nullptr);
}

}  // namespace
