/*
 * Plays sound sources on SDL_mixer channels. Started converts the clip to the device's format
 * once, caches it as a chunk, picks a free channel and records a voice that ties the source to
 * that channel. The mixer ends sounds on its own, so a voice counts as owning its channel only
 * while the channel's end count is the one seen at the start; the other methods check this before
 * they touch a channel. Update drops what has died, stops sources whose sound has ended, and
 * refreshes volume and position for the rest.
 */
#include "runtime/audio/mixer/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "runtime/core/Log.h"

namespace kest {
namespace {

// How many times each channel has ended. SDL_mixer reports ends through a plain function (on its
// audio thread, or inside Mix_HaltChannel), so the counts live here; a voice compares the count it saw
// at its start to learn that its sound ended, even when the channel has since been reused.
std::array<std::atomic<uint32_t>, MixerAudioBackend::Channels> channelEnds{};

// May run on the audio thread, so it does nothing but raise an atomic count.
void ChannelEnded(int channel) {
    if (channel >= 0 && channel < MixerAudioBackend::Channels) channelEnds[static_cast<size_t>(channel)]++;
}

int ToMixerVolume(float gain) {
    // SDL_mixer volumes run from 0 to 128, so a gain of 0.5 becomes 64.
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Create(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = Str("cannot start SDL audio: ", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error) *error = Str("cannot open the audio device: ", Mix_GetError());
        // No backend object exists yet whose destructor would undo the SDL start, so it is undone
        // here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend);
    // The device may have opened with another format than the one asked for; ChunkFor converts to
    // the values read here.
    Mix_QuerySpec(&b->deviceRate, &b->deviceFormat, &b->deviceChannels);
    Mix_AllocateChannels(Channels);
    Mix_ChannelFinished(&ChannelEnded);
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    // Channels are halted before their chunks are freed, and the chunks are freed while the mixer
    // is still open.
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    for (auto& [id, c] : chunks) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudioBackend::Chunk* MixerAudioBackend::ChunkFor(const SoundClip& clip) {
    auto it = chunks.find(clip.InstanceId());
    if (it != chunks.end()) return &it->second;
    if (clip.Samples().empty()) return nullptr;

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.Channels()), clip.SampleRate(),
                          deviceFormat, static_cast<Uint8>(deviceChannels), deviceRate) < 0) {
        Log::Warning(
            Str("Sound '", clip.Name(), "' cannot be converted for the audio device: ", SDL_GetError()));
        return nullptr;
    }
    Chunk c;
    c.clip = Ref<SoundClip>(const_cast<SoundClip*>(&clip));  // a handle for liveness only
    const size_t bytes = clip.Samples().size() * sizeof(int16_t);
    cvt.len = static_cast<int>(bytes);
    // SDL converts in place, and the data can grow on the way, so the buffer is made len_mult
    // times the source size.
    c.data.resize(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(c.data.data(), clip.Samples().data(), bytes);
    cvt.buf = c.data.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Warning(
            Str("Sound '", clip.Name(), "' cannot be converted for the audio device: ", SDL_GetError()));
        return nullptr;
    }
    c.data.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    // The mixer does not copy this memory. The buffer is therefore cut to its final size first,
    // and the Chunk has to keep it for as long as the mixer's chunk exists.
    c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
    if (!c.chunk) {
        Log::Warning(Str("Sound '", clip.Name(), "' cannot be handed to the mixer: ", Mix_GetError()));
        return nullptr;
    }
    return &chunks.emplace(clip.InstanceId(), std::move(c)).first->second;
}

// If a voice started when its channel's count was 3, the end of that sound makes it 4. The voice
// no longer matches from then on, whatever plays on the channel next.
bool MixerAudioBackend::Owns(const Voice& v) const {
    return v.channel >= 0 && channelEnds[static_cast<size_t>(v.channel)].load() == v.endsSeen;
}

void MixerAudioBackend::Halt(uint64_t sourceId) {
    auto it = voices.find(sourceId);
    if (it == voices.end()) return;
    // Erase first: halting calls the end hook, and the voice must not be found half-gone.
    const Voice v = it->second;
    voices.erase(it);
    // Without the ownership check this could cut off another source's sound that has since taken
    // the channel.
    if (Owns(v)) Mix_HaltChannel(v.channel);
}

void MixerAudioBackend::Started(SoundSource& s) {
    Halt(s.InstanceId());  // Play on a playing source starts it over
    const SoundClip* clip = s.clip.Get();
    Chunk* c = clip ? ChunkFor(*clip) : nullptr;
    if (!c) return;
    // A free channel chosen here, so its volume is set before the mixer takes its first samples.
    int channel = -1;
    for (int ch = 0; ch < Channels && channel < 0; ++ch)
        if (!Mix_Playing(ch)) channel = ch;
    // No voice is recorded in this case, yet Update still advances the source, so a non-looping
    // one ends by its position. The warning is logged only the first time.
    if (channel < 0) {
        if (!warnedNoChannel)
            Log::Warning(Str("No free sound channel for '", clip->Name(), "'; it plays silent"));
        warnedNoChannel = true;
        return;
    }
    const AudioSystem* audio = AudioSystem::Current();
    Mix_Volume(channel,
               ToMixerVolume(s.Gain(AudioSystem::ListenerPosition(), audio ? audio->MasterVolume() : 1)));
    // The count is read before playback starts; a very short sound could end before a later read,
    // and its end would go unnoticed.
    const uint32_t endsSeen = channelEnds[static_cast<size_t>(channel)].load();
    // A loop count of -1 repeats without end; 0 plays the sound once.
    if (Mix_PlayChannel(channel, c->chunk, s.loop ? -1 : 0) < 0) {
        Log::Warning(Str("Sound '", clip->Name(), "' cannot be played: ", Mix_GetError()));
        return;
    }
    voices[s.InstanceId()] = {Ref<SoundSource>(&s), channel, endsSeen};
}

void MixerAudioBackend::Stopped(SoundSource& s) {
    Halt(s.InstanceId());
}

void MixerAudioBackend::Paused(SoundSource& s) {
    auto it = voices.find(s.InstanceId());
    if (it != voices.end() && Owns(it->second)) Mix_Pause(it->second.channel);
}

void MixerAudioBackend::Resumed(SoundSource& s) {
    auto it = voices.find(s.InstanceId());
    if (it != voices.end() && Owns(it->second)) Mix_Resume(it->second.channel);
}

void MixerAudioBackend::Update(const std::vector<SoundSource*>& playing, Vec3 listener, float masterVolume,
                               float realDelta) {
    Sweep();
    for (SoundSource* s : playing) {
        auto it = voices.find(s->InstanceId());
        // A voice that lost its channel is erased before Stop, whose notification comes back
        // through Stopped to Halt and then finds nothing to halt.
        if (it != voices.end() && !Owns(it->second)) {
            // The mixer played the clip to its end: the source ends with it.
            voices.erase(it);
            s->Stop();
            continue;
        }
        if (it != voices.end())
            Mix_Volume(it->second.channel, ToMixerVolume(s->Gain(listener, masterVolume)));
        s->Advance(realDelta * std::max(s->pitch, 0.0f));
    }
}

void MixerAudioBackend::Sweep() {
    // Sources destroyed while playing, then clips no longer alive (their channels are halted first).
    std::vector<uint64_t> gone;
    // The ids are collected first because Halt erases from voices, which must not happen while
    // this loop walks it.
    for (const auto& [id, v] : voices)
        if (!v.source) gone.push_back(id);
    for (uint64_t id : gone) Halt(id);
    for (auto it = chunks.begin(); it != chunks.end();) {
        if (it->second.clip) {
            ++it;
            continue;
        }
        // A channel still set to this chunk is halted before the chunk and the sample memory
        // behind it are released.
        for (int ch = 0; ch < Channels; ++ch)
            if (Mix_GetChunk(ch) == it->second.chunk) Mix_HaltChannel(ch);
        Mix_FreeChunk(it->second.chunk);
        it = chunks.erase(it);
    }
}

// Channel -1 addresses all channels at once; the sources' own paused flags do not change.
void MixerAudioBackend::PauseAll(bool paused) {
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

int MixerAudioBackend::ChannelOf(const SoundSource& s) const {
    auto it = voices.find(s.InstanceId());
    return it != voices.end() && Owns(it->second) ? it->second.channel : -1;
}

int MixerAudioBackend::ChannelVolume(int channel) const {
    // A volume of -1 only asks for the current value and leaves it as it is.
    return Mix_Volume(channel, -1);
}

}  // namespace kest
