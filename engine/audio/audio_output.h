#pragma once
#include <cstdint>

#include "engine/audio/mixer.h"

namespace engine::audio {

// The default audio device, fed by a mixer from the device's own thread: 48 kHz (the mixer's rate)
// stereo float; SDL converts if the hardware wants something else. A machine without a usable
// device runs silent: Open says so in one information line of the log and returns false.
class AudioOutput {
public:
    explicit AudioOutput(Mixer& mixer);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool Open();
    void Close();  // waits for the device thread to leave the mixer; harmless when not open
    bool IsOpen() const { return device_ != 0; }

private:
    static void Callback(void* userdata, uint8_t* stream, int bytes);

    Mixer& mixer_;
    uint32_t device_ = 0;  // SDL_AudioDeviceID
};

}  // namespace engine::audio
