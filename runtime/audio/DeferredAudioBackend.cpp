#include "runtime/audio/DeferredAudioBackend.h"

#include <algorithm>

#include "runtime/core/Log.h"

namespace kest {

DeferredAudioBackend::DeferredAudioBackend(Opener opener_) : opener(std::move(opener_)) {}

std::string_view DeferredAudioBackend::Name() const {
    return real ? real->Name() : "deferred";
}

void DeferredAudioBackend::Started(SoundSource& s) {
    if (real) return real->Started(s);
    std::erase_if(waiting, [](const auto& entry) { return !entry.second; });  // destroyed while playing
    waiting[s.InstanceId()] = Ref<SoundSource>(&s);
}

void DeferredAudioBackend::Stopped(SoundSource& s) {
    if (real) return real->Stopped(s);
    waiting.erase(s.InstanceId());
}

void DeferredAudioBackend::Paused(SoundSource& s) {
    if (real) real->Paused(s);
}

void DeferredAudioBackend::Resumed(SoundSource& s) {
    if (real) real->Resumed(s);
}

void DeferredAudioBackend::Update(const std::vector<SoundSource*>& playing, Vec3 listener, float masterVolume,
                                  float realDelta) {
    if (real) return real->Update(playing, listener, masterVolume, realDelta);
    // (A source that reaches its end stops itself, which takes it out of `waiting`.)
    for (SoundSource* s : playing) s->Advance(realDelta * std::max(s->pitch, 0.0f));
}

bool DeferredAudioBackend::Open() {
    if (tried) return real != nullptr;
    tried = true;
    std::string error;
    real = opener ? opener(&error) : nullptr;
    if (!real) {
        Log::Warning(
            Str("No sound: ", error.empty() ? std::string("no audio device") : error, "; running silent"));
        waiting.clear();
        return false;
    }
    for (auto& [id, ref] : waiting) {
        SoundSource* s = ref.Get();
        if (!s || !s->loop) continue;
        // A looping source is playing or paused (Stop would have removed it).
        const bool paused = !s->IsPlaying();
        real->Started(*s);
        if (paused) real->Paused(*s);
    }
    waiting.clear();
    return true;
}

}  // namespace kest
