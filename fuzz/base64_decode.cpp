// Any bytes either decode or raise "Invalid Base64 Character"; what decodes survives a round
// trip through the encoder.
#include "cipher/Lbconst.h"
#include "cipher/Lbstring.h"
#include "fuzz/SameBytes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream text, decoded;
    text.WriteBuffer(data, static_cast<int32_t>(size));
    text.SetPosition(0);
    try {
        LbDecodeBase64(text, decoded);
    } catch (const ELibraryError& e) {
        if (e.Kind() != TLibraryErrorKind::sLbInvalidBase64)
            std::abort();
        return 0;
    }
    if (decoded.Size() > static_cast<int64_t>(size / 4 * 3))
        std::abort();
    TMemoryStream reencoded, again;
    decoded.SetPosition(0);
    LbEncodeBase64(decoded, reencoded);
    reencoded.SetPosition(0);
    LbDecodeBase64(reencoded, again);
    if (!SameBytes(again, decoded))
        std::abort();
    return 0;
}
