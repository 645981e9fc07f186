#include "engine/audio/audio_output.h"

#include <SDL.h>

#include <mutex>
#include <string>

#include "engine/core/log.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace engine::audio {
namespace {

constexpr Uint16 kDeviceBufferFrames = 1024;  // about 21 ms at 48 kHz

void LogSilent(const char* reason) {
    engine::Debug::Log(std::string("Audio output unavailable, the game runs silent: ") + reason);
}

#if defined(__linux__)
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// On a machine without a sound card the ALSA library prints its own complaints to stderr before
// SDL gets to report the failure; our one log line says what matters. SDL loads the same library,
// so a handler set in it here holds for SDL too. The library stays loaded for that reason.
void QuietAlsa() {
#if defined(__linux__)
    static std::once_flag once;
    std::call_once(once, [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (alsa == nullptr) return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaMessage);
    });
#endif
}

}  // namespace

AudioOutput::AudioOutput(Mixer& mixer) : mixer_(mixer) {}

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open() {
    if (IsOpen()) return true;
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogSilent(SDL_GetError());
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = mixer_.SampleRate();
    wanted.format = AUDIO_F32SYS;
    wanted.channels = Mixer::kChannels;
    wanted.samples = kDeviceBufferFrames;
    wanted.callback = &AudioOutput::Callback;
    wanted.userdata = &mixer_;
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts to whatever the hardware takes, so the callback always sees
    // the mixer's own format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        LogSilent(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Close() {
    if (!IsOpen()) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::Callback(void* userdata, uint8_t* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(userdata);
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * Mixer::kChannels);
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine::audio
