// The SDL output device: SDL's audio thread calls back for each buffer and
// the audio system mixes straight into it.
#include <SDL.h>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"

namespace eng {

namespace {

class SdlAudioBackend : public AudioBackend {
  public:
    SdlAudioBackend(SDL_AudioDeviceID device, int rate) : device_(device), rate_(rate) {}
    ~SdlAudioBackend() override {
        // Waits for a running callback to return; the mixer must not be locked by the caller.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    int sampleRate() const override { return rate_; }
    void start() override { SDL_PauseAudioDevice(device_, 0); }

  private:
    SDL_AudioDeviceID device_;
    int rate_;
};

void SDLCALL fill(void* user, Uint8* stream, int len) {
    const int frames = len / static_cast<int>(sizeof(float) * 2);
    static_cast<AudioSystem*>(user)->mixInto(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

std::unique_ptr<AudioBackend> openSdlAudioBackend(AudioSystem& mixer, int wantedRate, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = wantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fill;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // Format and channel count are fixed (SDL converts); the rate and buffer size may follow the device.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (dev == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlAudioBackend>(dev, have.freq > 0 ? have.freq : wantedRate);
}

}  // namespace eng
