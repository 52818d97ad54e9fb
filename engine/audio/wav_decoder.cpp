/*
 * Turns a WAV byte buffer into interleaved 16-bit samples, keeping no state between calls. A walk
 * over the RIFF chunks gathers the format fields and a pointer into the caller's buffer where the
 * sample bytes lie. The gathered values are then checked together, and samples are converted one
 * at a time only after the checks pass. Multi-byte values are assembled from single bytes, so
 * neither the buffer's alignment nor the host's byte order matters.
 */
#include "engine/audio/wav_decoder.h"

#include <cmath>
#include <cstring>

namespace eng {

namespace {
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMaxSampleRate = 384000;

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Clamping comes before scaling, so the rounded result fits 16 bits: 1.0 and anything finite above
// it gives 32767, -1.0 gives -32767, and 0.5 gives 16384 because lround rounds halves away from
// zero. NaN and infinities become silence.
int16_t fromFloat(double v) {
    if (!std::isfinite(v)) return 0;
    v = v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
    return static_cast<int16_t>(std::lround(v * 32767.0));
}
}  // namespace

bool decodeWav(const uint8_t* data, size_t size, DecodedWav& out, std::string& error) {
    out = DecodedWav{};
    if (!data || size < 12) {
        error = "too short for a WAV header";
        return false;
    }
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error =
            std::memcmp(data, "RIFX", 4) == 0 ? "big-endian WAV is not supported" : "not a RIFF/WAVE file";
        return false;
    }

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;

    size_t off = 12;
    // The eight bytes of a chunk header must fit; this also keeps body at or below size, so
    // available cannot wrap.
    while (off + 8 <= size) {
        const uint8_t* id = data + off;
        const uint64_t chunkSize = le32(data + off + 4);
        const size_t body = off + 8;
        const size_t available = size - body;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > available) {
                error = "bad format chunk";
                return false;
            }
            const uint8_t* f = data + body;
            format = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            blockAlign = le16(f + 12);
            bits = le16(f + 14);
            if (format == kFormatExtensible) {
                if (chunkSize < 40) {
                    error = "extensible format chunk too short";
                    return false;
                }
                format = le16(f + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            samples = data + body;
            // A writer that never finished its header leaves a size beyond the file: keep what is there.
            sampleBytes = chunkSize > available ? available : static_cast<size_t>(chunkSize);
            // A data chunk met before the format chunk is remembered and the walk goes on, so the
            // two may come in either order.
            if (haveFormat) break;
        }
        // Chunks are padded to an even length: a 5-byte chunk with its body at 44 puts the next
        // header at 50. The 64-bit sum cannot wrap where size_t has 32 bits.
        const uint64_t next = static_cast<uint64_t>(body) + chunkSize + (chunkSize & 1);
        if (next > size) break;
        off = static_cast<size_t>(next);
    }

    if (!haveFormat) {
        error = "no format chunk";
        return false;
    }
    if (!samples) {
        error = "no data chunk";
        return false;
    }
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFormatFloat && (bits == 32 || bits == 64);
    if (!pcm && !flt) {
        error =
            "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return false;
    }
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (rate < 1 || rate > kMaxSampleRate) {
        error = "bad sample rate " + std::to_string(rate);
        return false;
    }
    const unsigned bytesPerSample = bits / 8u;
    // This match also makes the division below valid: with at least one channel and one byte per
    // sample, blockAlign is not zero.
    if (blockAlign != channels * bytesPerSample) {
        error = "block size " + std::to_string(blockAlign) + " does not match the sample format";
        return false;
    }
    // Rounds down to whole frames: 10 bytes in 4-byte blocks give 2 frames, and the last 2 bytes
    // are dropped.
    const size_t frames = sampleBytes / blockAlign;
    if (frames == 0) {
        error = "no samples";
        return false;
    }

    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    const size_t count = frames * channels;
    out.samples.resize(count);
    const uint8_t* p = samples;
    for (size_t i = 0; i < count; ++i, p += bytesPerSample) {
        int16_t v = 0;
        if (pcm) {
            switch (bits) {
                case 8:
                    // 8-bit PCM is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
                    // and 255 becomes 32512.
                    v = static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256);
                    break;
                case 16:
                    v = static_cast<int16_t>(le16(p));
                    break;
                case 24:
                    // Samples are little-endian, so skipping the lowest byte keeps the top 16
                    // bits; the 32-bit case skips two.
                    v = static_cast<int16_t>(le16(p + 1));
                    break;
                default:
                    v = static_cast<int16_t>(le16(p + 2));
                    break;
            }
        } else if (bits == 32) {
            float f;
            uint32_t u = le32(p);
            std::memcpy(&f, &u, 4);
            v = fromFloat(f);
        } else {
            double d;
            uint64_t u = static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
            std::memcpy(&d, &u, 8);
            v = fromFloat(d);
        }
        out.samples[i] = v;
    }
    return true;
}

}  // namespace eng
