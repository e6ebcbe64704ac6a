// AudioSystem: the sound output as a runtime service (a frame system) and its backend interface.
// It holds the master volume (one global value 0..1 applied to every source, the listener's volume),
// keeps the list of playing sources, and once per frame, late (the AfterLateUpdate hook, after every
// LateUpdate, so positions are final), hands them to the backend with the listener's position and the
// frame's real time. The backend plays them and moves each source's position on. The null backend
// (headless) plays nothing but still advances each playing source by the frame's real time times its
// pitch, so a clip's end can be observed without a sound card.
// Install with AudioSystem::Install(runtime, backend); game code reaches it with Current() (nullptr
// when none is installed). Audio listeners register with it while enabled (Install adopts those
// enabled before it existed), so ListenerPosition walks no scene.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "runtime/audio/SoundSource.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneOrderedList.h"

namespace kest {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view Name() const = 0;
    // Notifications as sources change state; the null backend ignores them.
    virtual void Started(SoundSource&) {}
    virtual void Stopped(SoundSource&) {}
    virtual void Paused(SoundSource&) {}
    virtual void Resumed(SoundSource&) {}
    // Once per frame with every playing source (paused ones excluded).
    virtual void Update(const std::vector<SoundSource*>& playing, Vec3 listener, float masterVolume,
                        float realDelta) = 0;
};

class AudioSystem : public FrameSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    // Adds the system (with `backend`, or the null backend), or answers the one already there.
    static AudioSystem& Install(Runtime& runtime, std::unique_ptr<AudioBackend> backend = nullptr);
    static AudioSystem* Current();

    float MasterVolume() const { return masterVolume; }
    // Clamped to 0..1.
    void SetMasterVolume(float value);

    AudioBackend& Backend() { return *backend; }
    // The position sounds are heard from: the first enabled AudioListener, else the main camera, else
    // the origin.
    static Vec3 ListenerPosition();

    void AfterLateUpdate(float gameDelta, float realDelta) override;

    // Called by AudioListener when enabled and disabled.
    void Register(AudioListener& listener) { listeners.Add(listener); }
    void Unregister(AudioListener& listener) { listeners.Remove(listener); }

    // Called by SoundSource.
    void Started(SoundSource& s);
    void Stopped(SoundSource& s);
    void Paused(SoundSource& s) { backend->Paused(s); }
    void Resumed(SoundSource& s) { backend->Resumed(s); }
    size_t PlayingCount() const;

private:
    std::unique_ptr<AudioBackend> backend;
    std::vector<Ref<SoundSource>> sources;  // playing or paused
    std::vector<SoundSource*> playing;      // AfterLateUpdate's buffer, refilled each frame
    SceneOrderedList<AudioListener> listeners;
    float masterVolume = 1;
};

}  // namespace kest
