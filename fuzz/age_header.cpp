// Any bytes either raise EAgeError or parse into a header whose MAC input is exactly the bytes
// read up to "---", followed by the MAC line.
#include "age/AgeError.h"
#include "fuzz/AgeFuzzing.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream input;
    Fill(input, data, size);
    age::BufferedSource source(input);
    try {
        const age::Header header = age::ParseHeader(source);
        const size_t macEnd = header.macInput.size();
        if (header.stanzas.empty() || source.Consumed() != static_cast<int64_t>(macEnd + 45) ||
            std::memcmp(header.macInput.data(), data, macEnd) != 0 || data[macEnd] != ' ' ||
            data[macEnd + 44] != '\n')
            std::abort();
        for (const auto& stanza : header.stanzas)
            if (stanza.arguments.empty())
                std::abort();
    } catch (const age::EAgeError&) {
    }
    return 0;
}
