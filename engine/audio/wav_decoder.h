#pragma once
// Reads RIFF/WAVE data (PCM 8, 16, 24 or 32 bit, IEEE float 32 or 64 bit,
// plain or "extensible" headers, mono or stereo) into 16-bit samples.
// Malformed or unsupported data is refused with a reason, never read past.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct DecodedWav {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;  // interleaved
};

bool decodeWav(const uint8_t* data, size_t size, DecodedWav& out, std::string& error);

}  // namespace eng
