// Any bytes either raise EAgeError or are the one canonical armor of what they decode to, give
// or take whitespace around the block and CR LF line ends.
#include "age/AgeArmor.h"
#include "age/AgeError.h"
#include "fuzz/AgeFuzzing.h"

#include <cstdlib>
#include <vector>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Leading and trailing spaces, tabs, CRs and LFs are trimmed, and each CR directly before an LF is
// dropped: "\r\nA\r\nB\r\n" becomes "A\nB". A CR on its own is kept. Text that is all whitespace
// becomes empty.
std::string Normalized(std::string text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    text = text.substr(first);
    while (!text.empty() && IsSpace(text.back()))
        text.pop_back();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream input;
    Fill(input, data, size);
    age::BufferedSource source(input);
    std::vector<uint8_t> decoded;
    try {
        age::ArmorReader armor(source);
        uint8_t buffer[4096];
        // Reads until Read returns zero or less. Any EAgeError means the bytes were rejected,
        // which is an allowed outcome, so the run ends there.
        for (int32_t got; (got = armor.Read(buffer, sizeof buffer)) > 0;)
            decoded.insert(decoded.end(), buffer, buffer + got);
    } catch (const age::EAgeError&) {
        return 0;
    }
    TMemoryStream again;
    age::ArmorWriter writer(again);
    writer.WriteBuffer(decoded.data(), static_cast<int32_t>(decoded.size()));
    // Finish comes before the bytes are taken from the stream, so that the re-encoded text is
    // complete.
    writer.Finish();
    const std::string reencoded(reinterpret_cast<const char*>(again.Memory()),
                                static_cast<size_t>(again.Size()));
    // The input must be the re-encoded armor, apart from whitespace and line ends; if not, the
    // abort reports the input as a failure.
    if (Normalized(reencoded) != Normalized(std::string(reinterpret_cast<const char*>(data), size)))
        std::abort();
    return 0;
}
