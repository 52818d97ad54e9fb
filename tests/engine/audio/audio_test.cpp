/*
 * Checks clip timing, mixing, panning, WAV decoding and device handling by driving a real Engine
 * and reading back what the audio system reports and mixes. Time passes when advance() steps the
 * engine in fixed frames, while mix() pulls interleaved stereo straight from the system, so most
 * checks need no sound card. The fixture counts logged warnings and errors, and tests compare
 * those counts along with return values. WAV input is assembled byte by byte in memory, which lets
 * a test damage an exact field. Listener volume, log settings and the SDL driver variable outlive
 * a single test and are put back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRate = AudioSystem::kNullRate;

// The engine must be declared before the reference to its audio system, because members are
// initialised in declaration order.
struct AudioTest : ::testing::Test {
    Engine engine;
    AudioSystem& audio = engine.system<AudioSystem>();
    // Both counters run from SetUp through the whole test, so a check for 1 also proves that
    // nothing earlier in the test logged at that level.
    int warnings = 0;
    int errors = 0;
    int listener = -1;

    void SetUp() override {
        // The callback captures this, so TearDown has to remove it before the fixture is gone.
        listener = log::addListener([this](LogLevel l, const std::string&) {
            warnings += l == LogLevel::Warning;
            errors += l == LogLevel::Error;
        });
        log::setStderrLevel(LogLevel::Error);
    }
    void TearDown() override {
        log::removeListener(listener);
        log::setStderrLevel(LogLevel::Info);
        // The volume is set through a static call and not on this engine, so a test that ends
        // muted would otherwise silence the next one.
        AudioListener::setVolume(1.0f);
    }

    // A constant signal, so mixed output shows the gains directly.
    static AudioClipPtr tone(float seconds, float level = 0.5f, int rate = kRate) {
        // The frame count is seconds times rate, truncated: 0.5 s at 8000 gives 4000 mono samples,
        // all at the same level.
        return AudioClip::fromSamples("tone", std::vector<float>(static_cast<size_t>(seconds * rate), level),
                                      1, rate);
    }
    // Builds a speaker that waits for an explicit play(): playOnAwake is cleared right after the
    // component is added, before any engine step runs.
    AudioSource* source(AudioClipPtr clip, const Vector3& at = {}) {
        SceneObject* o = SceneObject::create("speaker");
        o->transform().setPosition(at);
        auto* s = o->addComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = std::move(clip);
        return s;
    }
    // Rounds to whole frames, so the time that passes can differ slightly from the request: 0.75 s
    // is 45 steps, but 0.07 s is 4.2 frames and becomes 4 steps, about 0.067 s.
    void advance(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) engine.step(kFrame);
    }
    // Returns left and right samples in turn, so out[0] and out[1] are the first frame and out[2]
    // is the left side of the second. The -9 fill lies outside the clamped output range, so a
    // sample the mixer failed to write stands out.
    std::vector<float> mix(int frames = 256) {
        std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
        audio.mixInto(out.data(), frames);
        return out;
    }
};

// ---- WAV bytes written by hand ----

void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xff));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Lowest byte first, as RIFF requires: 0x01020304 is stored as 04 03 02 01.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}
// Reads exactly four characters, so a shorter name needs padding, as in "fmt " with its trailing
// space.
void putTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// Field order matters: the tests fill this by position, as in {1, 2, 22050, 16}. blockAlignDelta
// is added to the correct block size to produce a header that contradicts itself.
struct WavFormat {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int blockAlignDelta = 0;
};

// Fixed layout that other tests index into: RIFF header at 0, LIST chunk at 12, "fmt " tag at 24
// with its size at 28 and its fields from 32, "data" tag at 48, samples from 56. Adding or
// resizing a chunk shifts the offsets used for the damaged files.
std::vector<uint8_t> wav(const WavFormat& s, const std::vector<uint8_t>& data, bool withData = true) {
    std::vector<uint8_t> b;
    putTag(b, "RIFF");
    put32(b, 0);  // patched below
    putTag(b, "WAVE");
    putTag(b, "LIST");  // a chunk readers must skip (odd size: padded)
    // The size says 3 while 4 bytes follow. A reader that forgets the pad byte lands one byte off
    // and misses the "fmt " tag.
    put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, s.format);
    put16(b, s.channels);
    put32(b, s.rate);
    // Bytes per frame: 2 channels of 16 bits give 4. A delta of 2 on 16-bit mono gives 4 where 2
    // is right.
    const uint16_t align = static_cast<uint16_t>(s.channels * s.bits / 8 + s.blockAlignDelta);
    put32(b, s.rate * align);
    put16(b, align);
    put16(b, s.bits);
    if (withData) {
        putTag(b, "data");
        put32(b, static_cast<uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    }
    // The RIFF size leaves out its own tag and size field. With two 16-bit samples the file is 60
    // bytes and the field holds 52.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

// The cast keeps the bit pattern of negative samples: -16384 becomes 0xC000 and is written as 00
// C0.
std::vector<uint8_t> pcm16(const std::vector<int16_t>& v) {
    std::vector<uint8_t> b;
    for (int16_t s : v) put16(b, static_cast<uint16_t>(s));
    return b;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and path is
        // taken from that string only after the call succeeds.
        std::string tmpl = (std::filesystem::temp_directory_path() / "vs-audio-test-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

TEST_F(AudioTest, ClipEndsAfterItsLengthAtAnyPitch) {
    struct Case {
        float pitch;
        float endsAfter;
    };
    for (Case c : {Case{1.0f, 1.0f}, Case{2.0f, 0.5f}, Case{0.5f, 2.0f}}) {
        SCOPED_TRACE(c.pitch);
        AudioSource* s = source(tone(1.0f, 0.5f, 8000));
        s->pitch = c.pitch;
        s->play();
        EXPECT_TRUE(s->isPlaying());
        advance(c.endsAfter - 0.1f);
        EXPECT_TRUE(s->isPlaying());
        // time() is a position within the clip, not elapsed time: at pitch 2, 0.4 s of play reads
        // 0.8, and at pitch 0.5, 1.9 s reads 0.95.
        EXPECT_NEAR(s->time(), (c.endsAfter - 0.1f) * c.pitch, 0.02f);
        advance(0.1f);
        EXPECT_FALSE(s->isPlaying());
        // A finished voice must also leave the system's list, not merely report that it stopped.
        EXPECT_EQ(audio.voiceCount(), 0u);
        s->gameObject()->destroyImmediate();
    }
}

// Deferred clips: played and timed without a device from their announced
// length alone; made once, on first need, cut or padded to that length.
TEST_F(AudioTest, DeferredClipIsMadeOnlyWhenItsSamplesAreNeeded) {
    int made = 0;
    // Builds a maker that returns n samples. The inner lambda copies n because it outlives this
    // call, but refers to made, which lives as long as the test.
    auto maker = [&made](size_t n) {
        return [&made, n] {
            ++made;
            return std::vector<float>(n, 0.25f);
        };
    };
    AudioClipPtr timed = AudioClip::deferred("timed", 1, 8000, maker(8000), 8000);
    EXPECT_FALSE(timed->ready());
    EXPECT_FLOAT_EQ(timed->length(), 1.0f);
    AudioSource* s = source(timed);
    s->play();
    advance(0.5f);
    EXPECT_TRUE(s->isPlaying());
    // 1.1 s in total, past the announced 8000 frames at 8000 Hz, which is 1 s.
    advance(0.6f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(made, 0) << "headless play needs no samples";

    // Two threads asking at once make it once.
    std::thread other([&] { (void)timed->samples(); });
    (void)timed->samples();
    // Joining first guarantees both requests are finished before the plain int counter is read.
    other.join();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(timed->ready());
    EXPECT_NEAR(timed->sample(10, 0), 0.25f, 1e-3f);

    // No announced length: asking for it makes the clip.
    AudioClipPtr untimed = AudioClip::deferred("untimed", 1, 8000, maker(4000));
    EXPECT_FLOAT_EQ(untimed->length(), 0.5f);
    EXPECT_EQ(made, 2);

    // A maker that disagrees with the announced length is held to it, with an error.
    AudioClipPtr shorter = AudioClip::deferred("short", 1, 8000, maker(100), 200);
    // The maker yields 100 samples but 200 were announced, so the rest is filled with silence;
    // index 150 below falls in that padding.
    EXPECT_EQ(shorter->samples().size(), 200u);
    EXPECT_EQ(shorter->sample(150, 0), 0.0f);
    EXPECT_EQ(errors, 1);
    s->gameObject()->destroyImmediate();
}

TEST_F(AudioTest, LoopKeepsPlayingAndPauseHoldsTheClip) {
    AudioSource* s = source(tone(0.5f));
    s->loop = true;
    s->play();
    advance(1.6f);
    EXPECT_TRUE(s->isPlaying());
    // 1.6 s over a 0.5 s clip is three full passes plus 0.1 s.
    EXPECT_NEAR(s->time(), 0.1f, 0.02f);

    s->pause();
    EXPECT_FALSE(s->isPlaying());
    advance(0.3f);
    EXPECT_NEAR(s->time(), 0.1f, 0.02f);
    s->unPause();
    EXPECT_TRUE(s->isPlaying());

    // From 0.1 s the pass has 0.4 s left, so 0.45 s is enough to end it once looping is off.
    s->loop = false;  // the running clip finishes its pass and ends
    advance(0.45f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayStartsAtASetTimeAndStopResetsIt) {
    AudioSource* s = source(tone(1.0f));
    s->setTime(0.2f);  // a button click skips the start of its clip
    s->play();
    EXPECT_NEAR(s->time(), 0.2f, 1e-3f);
    // Reaches 0.2 + 0.75 = 0.95 s, just short of the end; the four frames that follow carry it
    // past 1 s.
    advance(0.75f);
    EXPECT_TRUE(s->isPlaying());
    advance(0.07f);
    EXPECT_FALSE(s->isPlaying());
    s->setTime(5.0f);  // beyond the clip: clamped, with a warning
    EXPECT_EQ(warnings, 1);
    s->stop();
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, OneShotsOverlapAndStopEndsEverything) {
    AudioSource* s = source(tone(1.0f, 0.2f));
    auto shot = tone(0.2f, 0.25f);
    s->play();
    s->playOneShot(shot, 1.0f);
    s->playOneShot(shot, 0.5f);
    EXPECT_EQ(audio.voiceCount(), 3u);
    std::vector<float> out = mix();
    // Each one-shot is scaled by its own volume and added to the clip, 0.575 in all, low enough
    // that clamping plays no part.
    EXPECT_NEAR(out[0], 0.2f + 0.25f + 0.125f, 1e-3f);
    EXPECT_NEAR(out[1], out[0], 1e-6f);

    advance(0.3f);  // the one-shots end, the clip goes on
    EXPECT_EQ(audio.voiceCount(), 1u);
    EXPECT_TRUE(s->isPlaying());
    s->playOneShot(shot);
    // stop() has to end the fresh one-shot as well as the main clip, hence the count of zero.
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0u);
    EXPECT_EQ(mix()[0], 0.0f);
}

TEST_F(AudioTest, StartedClipsAreReportedOnceInOrderKeepingTheLatest) {
    // 44 more than the list holds, so s0 to s43 are pushed out and s44 becomes the oldest name
    // left.
    const size_t total = AudioSystem::kStartedClipsKept + 44;
    for (size_t i = 0; i < total; ++i)
        audio.playClipAtPoint(AudioClip::fromSamples("s" + std::to_string(i), {0.1f, 0.1f}, 1, kRate), {});
    std::vector<std::string> names = audio.takeStartedClips();
    ASSERT_EQ(names.size(), AudioSystem::kStartedClipsKept);
    EXPECT_EQ(names.front(), "s44");
    EXPECT_EQ(names.back(), "s" + std::to_string(total - 1));
    // Taking the names also clears the list, so each start is reported a single time.
    EXPECT_TRUE(audio.takeStartedClips().empty());
    audio.playClipAtPoint(tone(0.1f), {});
    EXPECT_EQ(audio.takeStartedClips(), std::vector<std::string>{"tone"});
}

TEST_F(AudioTest, ListenerVolumeScalesAndMutesTheMix) {
    AudioSource* s = source(tone(2.0f, 0.8f));
    s->volume = 0.5f;
    s->play();
    EXPECT_NEAR(mix()[0], 0.4f, 1e-3f);
    AudioListener::setVolume(0.0f);
    // Exact zero from the first sample on: the listener volume applies at once, with no glide from
    // the previous level.
    for (float v : mix()) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(s->isPlaying());  // muted, not stopped
    AudioListener::setVolume(0.5f);
    EXPECT_NEAR(mix()[0], 0.2f, 1e-3f);
    // A NaN is ignored and the old value stays, whereas 3.0 below is clamped to 1.
    AudioListener::setVolume(NAN);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
    AudioListener::setVolume(3.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);

    // Loud voices together are clamped, not wrapped.
    s->volume = 1.0f;
    // Lets the running voice pick up the new volume. Together the voices then reach up to 0.8 +
    // 0.9 = 1.7, which must come out as exactly 1.
    engine.step(kFrame);
    s->playOneShot(tone(1.0f, 0.9f));
    EXPECT_FLOAT_EQ(mix()[0], 1.0f);
}

TEST_F(AudioTest, SpatialSourcesFadeWithDistanceAndPan) {
    SceneObject* ears = SceneObject::create("camera");
    ears->addComponent<AudioListener>();
    ears->transform().setPosition({0, 0, 10});

    AudioSource* s = source(tone(2.0f, 0.8f), {0, 0, 16});  // 6 units in front
    s->spatialBlend = 1.0f;
    s->rolloff = AudioRolloff::Linear;
    s->minDistance = 1;
    s->maxDistance = 11;
    s->play();
    // Linear falloff at distance 6 is (11 - 6) / (11 - 1) = 0.5, and 0.8 times that is 0.4.
    // Straight ahead, both ears get the same level.
    std::vector<float> out = mix();
    EXPECT_NEAR(out[0], 0.4f, 1e-3f);  // halfway between min and max distance
    EXPECT_NEAR(out[1], 0.4f, 1e-3f);

    s->spatialBlend = 0.5f;  // half placed: half of the falloff
    // Now 20 units away, past maxDistance, so the placed half contributes nothing and the unplaced
    // half gives 0.5 * 0.8 = 0.4.
    s->transform().setPosition({0, 0, 30});
    engine.step(kFrame);
    EXPECT_NEAR(mix()[0], 0.4f, 0.01f);

    s->spatialBlend = 1.0f;  // at the listener's right: only the right ear hears it
    // Distance 1 equals minDistance, so there is no falloff and only the panning shapes the
    // result.
    s->transform().setPosition({1, 0, 10});
    engine.step(kFrame);
    mix();  // the gains glide to the new values over one buffer
    out = mix();
    EXPECT_NEAR(out[0], 0.0f, 1e-3f);
    EXPECT_NEAR(out[1], 0.8f, 1e-3f);

    // Checks the curve directly with minDistance 1 and maxDistance 11. Logarithmic gain is
    // minDistance over distance, 1/2 at 2 units, and stops falling at maxDistance, so 100 units
    // still gives 1/11.
    struct Case {
        float distance;
        AudioRolloff rolloff;
        float gain;
    };
    for (Case c : {Case{0.5f, AudioRolloff::Linear, 1.0f}, Case{11.0f, AudioRolloff::Linear, 0.0f},
                   Case{50.0f, AudioRolloff::Linear, 0.0f}, Case{2.0f, AudioRolloff::Logarithmic, 0.5f},
                   Case{100.0f, AudioRolloff::Logarithmic, 1.0f / 11.0f}}) {
        s->rolloff = c.rolloff;
        EXPECT_NEAR(s->attenuation(c.distance), c.gain, 1e-5f) << c.distance;
    }
}

TEST_F(AudioTest, PitchResamplesInTheMix) {
    // A ramp 0, 1, 2 ... at half the output rate: at pitch 1 every output
    // frame moves half a source frame (interpolated), at pitch 2 a whole one.
    std::vector<float> ramp(100);
    // Dividing by 200 keeps the peak at 0.495, clear of the output clamp.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 200.0f;
    AudioSource* s = source(AudioClip::fromSamples("ramp", ramp, 1, kRate / 2));
    s->play();
    std::vector<float> out = mix(4);
    EXPECT_NEAR(out[2], 0.5f / 200.0f, 1e-4f);
    EXPECT_NEAR(out[4], 1.0f / 200.0f, 1e-4f);
    s->pitch = 2.0f;
    // Playing again restarts the clip from its first sample; otherwise the second output frame
    // would not be 1/200.
    s->play();
    out = mix(4);
    EXPECT_NEAR(out[2], 1.0f / 200.0f, 1e-4f);
}

TEST_F(AudioTest, DisabledOrDestroyedSourceStopsItsVoices) {
    AudioSource* s = source(tone(5.0f));
    s->play();
    s->playOneShot(tone(5.0f));
    // Disabling ends the clip and the one-shot immediately, with no engine step in between.
    s->gameObject()->setActive(false);
    EXPECT_EQ(audio.voiceCount(), 0u);

    s->playOnAwake = true;  // plays again when enabled
    s->gameObject()->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->playOneShot(tone(5.0f));
    s->gameObject()->destroy();
    // destroy() is checked only after a step, unlike destroyImmediate() used elsewhere.
    engine.step(kFrame);
    EXPECT_EQ(audio.voiceCount(), 0u);

    // A source copied from a playing one starts silent.
    AudioSource* a = source(tone(5.0f));
    a->play();
    SceneObject* copy = SceneObject::instantiate(a->gameObject());
    EXPECT_FALSE(copy->getComponent<AudioSource>()->isPlaying());
    // The one voice belongs to the original; copying must neither duplicate it nor stop it.
    EXPECT_EQ(audio.voiceCount(), 1u);
}

TEST_F(AudioTest, LoadsWavFilesOfEveryCommonFormat) {
    TempDir dir;
    // For stereo, second is the right channel of frame 0; for mono it is the sample of frame 1.
    struct Case {
        const char* name;
        WavFormat def;
        std::vector<uint8_t> data;
        float first, second;  // first two samples
        size_t frames;
    };
    std::vector<uint8_t> f32;
    for (float f : {0.5f, -0.25f}) {
        // Copies the float's bits into an integer so that put32 can write them in file byte order.
        uint32_t u;
        std::memcpy(&u, &f, 4);
        put32(f32, u);
    }
    // Expected values follow from each format's full scale: 16384 / 32768 = 0.5, 8-bit samples are
    // unsigned around 128 so 255 gives 127/128, and the 24-bit bytes 00 00 40 are 0x400000, half
    // of 0x800000.
    const std::vector<Case> cases = {
        {"pcm16_stereo", {1, 2, 22050, 16}, pcm16({16384, -16384, 8192, 0}), 0.5f, -0.5f, 2},
        {"pcm8_mono", {1, 1, 8000, 8}, {255, 128, 0}, 127.0f / 128.0f, 0.0f, 3},
        {"pcm24_mono", {1, 1, 44100, 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, 0.5f, -0.5f, 2},
        {"float32_mono", {3, 1, 48000, 32}, f32, 0.5f, -0.25f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (dir.path / (std::string(c.name) + ".wav")).string();
        std::vector<uint8_t> bytes = wav(c.def, c.data);
        // The temporary stream closes at the end of this statement, so the file is fully written
        // before it is loaded.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        AudioClipPtr clip = AudioClip::loadWav(path);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), c.def.channels);
        EXPECT_EQ(clip->frequency(), static_cast<int>(c.def.rate));
        EXPECT_EQ(clip->frames(), c.frames);
        EXPECT_NEAR(clip->sample(0, 0), c.first, 1e-3f);
        EXPECT_NEAR(c.def.channels == 2 ? clip->sample(0, 1) : clip->sample(1, 0), c.second, 1e-3f);
    }
    EXPECT_EQ(errors, 0);

    // A data size past the end of the file (an unfinished writer) keeps the whole frames present.
    std::vector<uint8_t> cut = wav({1, 1, 8000, 16}, pcm16({1, 2, 3, 4}));
    // Leaves 5 of the 8 data bytes while the header still says 8: two whole 16-bit frames, with
    // the odd byte dropped.
    cut.resize(cut.size() - 3);
    AudioClipPtr partial = AudioClip::fromWavBytes("cut", cut.data(), cut.size());
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->frames(), 2u);
}

TEST_F(AudioTest, BadWavDataIsRefusedWithAnError) {
    const std::vector<uint8_t> good = wav({}, pcm16({1, 2}));
    // Overwrites bytes in a copy of the good file without changing its length, so a case differs
    // from valid input only in the patched field.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Offsets refer to the layout built by wav(): 12 bytes end right after "WAVE", 30 bytes end
    // inside the fmt size field, and the patch at 28 replaces that size with 0x7fffffff.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"not riff", patched(0, {'J', 'U', 'N', 'K'})},
        {"big endian", patched(0, {'R', 'I', 'F', 'X'})},
        {"fmt cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"adpcm", wav({2, 1, 22050, 4}, pcm16({1, 2}))},
        {"no channels", wav({1, 0, 22050, 16}, pcm16({1, 2}))},
        {"six channels", wav({1, 6, 22050, 16}, pcm16(std::vector<int16_t>(12, 1)))},
        {"zero rate", wav({1, 1, 0, 16}, pcm16({1, 2}))},
        {"twelve bits", wav({1, 1, 22050, 12}, pcm16({1, 2}))},
        {"block size lies", wav({1, 1, 22050, 16, 2}, pcm16({1, 2}))},
        {"no data chunk", wav({}, {}, false)},
        {"no samples", wav({}, {})},
        {"huge fmt size", patched(28, {0xff, 0xff, 0xff, 0x7f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so every bad input must log exactly one error of its own.
        errors = 0;
        std::string why;
        EXPECT_EQ(AudioClip::fromWavBytes(c.name, c.bytes.data(), c.bytes.size(), &why), nullptr);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(errors, 1);
    }
    errors = 0;
    EXPECT_EQ(AudioClip::loadWav("/nonexistent/dir/shot.wav"), nullptr);
    EXPECT_EQ(errors, 1);

    // A source given nothing playable stays quiet.
    AudioSource* s = source(nullptr);
    s->play();
    s->playOneShot(nullptr);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, DeviceOpensThroughSdlOrFallsBackWithOneWarning) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the pointer from getenv may not survive the setenv calls below.
    const std::string saved = before ? before : "";

    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(audio.openDevice(true));
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(warnings, 1);
    AudioSource* s = source(tone(0.5f));
    s->play();
    advance(0.6f);  // the null back end keeps time
    EXPECT_FALSE(s->isPlaying());

    // SDL's dummy driver pulls buffers on its own thread like a sound card.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(audio.openDevice(true));
    EXPECT_GT(audio.outputRate(), 0);
    // Far longer than the 5 s wait below, so the clip cannot run out while the device thread is
    // being watched.
    s->clip = tone(30.0f);
    s->play();
    // Bounds the polling, so a device that never pulls a buffer fails the check instead of hanging
    // the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (s->time() == 0.0f && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(s->time(), 0.0f);
    engine.step(kFrame);  // frames do not move a voice the device plays
    audio.closeDevice();
    EXPECT_FALSE(audio.hasDevice());
    // Closing the device must leave the voice alive, handing it back to the null back end.
    EXPECT_TRUE(s->isPlaying());

    // A variable that was unset before is removed again, since an empty value is not the same as
    // none.
    if (before)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}
