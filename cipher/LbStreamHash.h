#pragma once

#include "platform/Streams.h"

#include <cstdint>
#include <string>

// Digest of a stream from its position to its end, read through the caller's buffer.
template <typename Context, typename Digest, auto Init, auto Update, auto Finalize>
void HashRestOfStream(Digest& digest, TStream& stream, uint8_t* buffer, int32_t bufferSize) {
    Context context;
    Init(context);
    for (int32_t got; (got = stream.Read(buffer, bufferSize)) > 0;)
        Update(context, buffer, got);
    Finalize(context, digest);
}

// The stream form of a digest reads 1024 bytes at a time.
template <typename Digest, auto HashStream> void HashStreamRest(Digest& digest, TStream& stream) {
    uint8_t buffer[1024];
    HashStream(digest, stream, buffer, sizeof buffer);
}

// A whole file is read in large pieces, which go straight from the file into ours rather than
// 1024 bytes at a time through the stream's buffer; the digest is the same, and nobody else sees
// the private stream's reads.
template <typename Digest, auto HashStream>
void HashWholeFile(Digest& digest, const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    TFilePieceBuffer buffer;
    HashStream(digest, file, buffer.Piece(), kWholeFilePiece);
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
