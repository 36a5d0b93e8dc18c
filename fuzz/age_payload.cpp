// Any payload behind a valid header either raises EAgeError or decrypts to fewer bytes than it
// holds; nothing else escapes the reader.
#include "age/AgeError.h"
#include "age/AgeFile.h"
#include "fuzz/AgeFuzzing.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream input;
    const std::string& header = FuzzHeader();
    input.WriteBuffer(header.data(), static_cast<int32_t>(header.size()));
    input.WriteBuffer(data, static_cast<int32_t>(size));
    input.SetPosition(0);
    int64_t plain = 0;
    try {
        age::AgeReader reader(input, FuzzFileKey());
        uint8_t buffer[65536];
        for (int32_t got; (got = reader.Read(buffer, sizeof buffer)) > 0;)
            plain += got;
    } catch (const age::EAgeError&) {
        return 0;
    }
    if (plain + 32 > static_cast<int64_t>(size))
        std::abort();
    return 0;
}
