/*
 * Holds one volume shared by the whole process, which the mixer multiplies into its output, and
 * keeps the audio system's list of listeners in step with enabling and disabling.
 */
#include "engine/audio/audio_listener.h"

#include <atomic>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

namespace {
// Read by the mixing thread.
std::atomic<float> g_volume{1.0f};
}  // namespace

void AudioListener::setVolume(float v) {
    // NaN fails both comparisons below and would otherwise be stored as it is.
    if (!std::isfinite(v)) {
        log::warning("audio: listener volume ", v, " refused");
        return;
    }
    g_volume.store(v < 0 ? 0.0f : (v > 1 ? 1.0f : v));
}

float AudioListener::volume() {
    return g_volume.load();
}

void AudioListener::onEnable() {
    if (AudioSystem* s = AudioSystem::current()) s->add(this);
}

void AudioListener::onDisable() {
    // findSystem is used because current() would create an audio system just to remove from it.
    if (Engine* e = Engine::current())
        if (AudioSystem* s = e->findSystem<AudioSystem>()) s->remove(this);
}

void AudioListener::inspect(Inspector& in) {
    in.property(
        "volume", [] { return volume(); }, [](float v) { setVolume(v); });
}

}  // namespace eng
