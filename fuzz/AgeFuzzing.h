#pragma once

#include "age/AgeHeader.h"
#include "platform/Streams.h"

#include <string>

// A stream over the fuzzer's bytes.
inline void Fill(TMemoryStream& stream, const uint8_t* data, size_t size) {
    stream.WriteBuffer(data, static_cast<int32_t>(size));
    stream.SetPosition(0);
}

// A fixed file key and a header made with it, so that inputs reach the payload reader.
inline const age::FileKey& FuzzFileKey() {
    static const age::FileKey key = [] {
        age::FileKey k;
        for (size_t i = 0; i < k.size(); ++i)
            (*k.bytes)[i] = static_cast<uint8_t>(i);
        return k;
    }();
    return key;
}

inline const std::string& FuzzHeader() {
    static const std::string header = age::EncodeHeader(
        {{{"X25519", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}, age::Bytes(32, 1)}},
        FuzzFileKey());
    return header;
}
