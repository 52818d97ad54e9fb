#pragma once
// Where the mixed sound goes. The null back end (no object at all: the audio
// system advances voices by frame time itself) serves headless runs and
// tests; the SDL back end pulls mixed buffers from AudioSystem::mixInto on
// SDL's audio thread. Only sdl_audio_backend.cpp includes SDL.
#include <memory>
#include <string>

namespace eng {

class AudioSystem;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Frames per second the device asks for.
    virtual int sampleRate() const = 0;
    // Starts pulling buffers (the device is opened paused).
    virtual void start() = 0;
};

// Opens the default output device (float stereo), paused; null with the
// reason when there is no sound device.
std::unique_ptr<AudioBackend> openSdlAudioBackend(AudioSystem& mixer, int wantedRate, std::string& error);

}  // namespace eng
