#pragma once

#include "platform/Streams.h"

#include <cstdint>

// Digest of a stream from its position to its end, read through the caller's buffer.
template <typename Context, typename Digest, auto Init, auto Update, auto Finalize>
void HashRestOfStream(Digest& digest, TStream& stream, uint8_t* buffer, int32_t bufferSize) {
    Context context;
    Init(context);
    for (int32_t got; (got = stream.Read(buffer, bufferSize)) > 0;)
        Update(context, buffer, got);
    Finalize(context, digest);
}

#include "cipher/LbDigests.h"

inline void HashStreamMD5(TMD5Digest& digest, TStream& stream, uint8_t* buffer, int32_t size) {
    HashRestOfStream<TMD5State, TMD5Digest, InitMD5, UpdateMD5, FinalizeMD5>(digest, stream, buffer,
                                                                             size);
}

inline void HashStreamSHA1(TSHA1Digest& digest, TStream& stream, uint8_t* buffer, int32_t size) {
    HashRestOfStream<TSHA1Context, TSHA1Digest, InitSHA1, UpdateSHA1, FinalizeSHA1>(digest, stream,
                                                                                    buffer, size);
}

inline void HashStreamSHA256(TSHA256Digest& digest, TStream& stream, uint8_t* buffer,
                             int32_t size) {
    HashRestOfStream<TSHA256Context, TSHA256Digest, InitSHA256, UpdateSHA256, FinalizeSHA256>(
        digest, stream, buffer, size);
}

inline void HashStreamSHA512(TSHA512Digest& digest, TStream& stream, uint8_t* buffer,
                             int32_t size) {
    HashRestOfStream<TSHA512Context, TSHA512Digest, InitSHA512, UpdateSHA512, FinalizeSHA512>(
        digest, stream, buffer, size);
}
