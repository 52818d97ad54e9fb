/*
 * Registers the synthesised sounds as audio clip resources and can start making one early on
 * another thread. registerSounds gives each catalogue entry a factory; the clip it creates gets
 * its samples from a build function, which first takes a result started by makeAhead and otherwise
 * makes the sound itself. The two sides meet in one map of futures, guarded by aheadMutex.
 */
#include "content/audio/sound_synth.h"

#include <future>
#include <map>
#include <mutex>
#include <system_error>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace content::audio {

namespace {

// Sounds whose synthesis was started ahead (makeAhead), by resource path.
std::mutex aheadMutex;
// Hold aheadMutex while using the map. A future from std::async waits in its destructor, so
// dropping an unfinished entry blocks until the sound is done.
std::map<std::string, std::future<SampleBuffer>>& ahead() {
    static std::map<std::string, std::future<SampleBuffer>> started;
    return started;
}

// The sound made ahead for `path` (waiting for it to finish), if one was started.
std::optional<SampleBuffer> takeAhead(const std::string& path) {
    std::future<SampleBuffer> made;
    {
        // The lock covers only taking the future out. Waiting for it happens after release, so a
        // long piece of music doesn't hold up other sounds.
        std::lock_guard<std::mutex> lock(aheadMutex);
        auto it = ahead().find(path);
        if (it == ahead().end()) return std::nullopt;
        made = std::move(it->second);
        ahead().erase(it);
    }
    return made.get();
}

}  // namespace

void makeAhead(const std::string& path) {
    for (const SoundEntry& e : soundCatalogue()) {
        if (e.path != path) continue;
        std::lock_guard<std::mutex> lock(aheadMutex);
        // Already started and not yet taken, so don't make it twice. An unknown path falls out of
        // the loop and does nothing.
        if (ahead().count(path)) return;
        try {
            // The right side runs first, so if async throws, no empty future is left in the map.
            ahead()[path] = std::async(std::launch::async, e.make);
        } catch (const std::system_error&) {
            // No thread: the clip makes it when it is first needed.
        }
        return;
    }
}

void registerSynthSound(const std::string& path, std::string name, std::function<SampleBuffer()> make,
                        std::optional<size_t> frames) {
    eng::Resources::addFactory<eng::AudioClip>(path, [path, name = std::move(name), make = std::move(make), frames] {
        auto build = [path, make] {
            std::optional<SampleBuffer> early = takeAhead(path);
            // An early result is used once, as takeAhead removed it; a later build calls make().
            SampleBuffer b = early ? std::move(*early) : make();
            if (b.channels != 1 || b.sampleRate != kSynthRate) {
                eng::log::error("sound ", path, ": made in an unexpected format, left silent");
                return std::vector<float>{};
            }
            return std::move(b.samples);
        };
        return eng::AudioClip::deferred(name, 1, kSynthRate, build, frames);
    });
}

void registerSounds() {
    // The name is what follows the last slash: "Audio/Music/Battle0" becomes "Battle0". Without a
    // slash, npos + 1 is 0 and the whole path is used.
    for (const SoundEntry& e : soundCatalogue())
        registerSynthSound(e.path, e.path.substr(e.path.rfind('/') + 1), e.make,
                           e.frames ? std::optional<size_t>(e.frames()) : std::nullopt);
}

}  // namespace content::audio
