#include "cipher/Lbproc.h"

#include "cipher/LbStreamHash.h"

#include <vector>

namespace {

template <typename Digest, void (*HashStream)(Digest&, TStream&, uint8_t*, int32_t)>
void HashRest(Digest& digest, TStream& stream) {
    uint8_t buffer[1024];
    HashStream(digest, stream, buffer, sizeof buffer);
}

// A whole file is read in pieces as large as the file stream's own buffer, which go straight
// from the file into ours rather than 1024 bytes at a time through the stream's buffer; the
// digest is the same, and nobody else sees the private stream's reads.
template <typename Digest, void (*HashStream)(Digest&, TStream&, uint8_t*, int32_t)>
void HashFile(Digest& digest, const std::string& fileName) {
    constexpr int32_t kPiece = 64 * 1024;
    TFileStream file(fileName, fmOpenRead);
    std::vector<uint8_t> buffer(kPiece);
    HashStream(digest, file, buffer.data(), kPiece);
}

} // namespace

void StreamHashMD5(TMD5Digest& digest, TStream& stream) {
    HashRest<TMD5Digest, HashStreamMD5>(digest, stream);
}

void FileHashMD5(TMD5Digest& digest, const std::string& fileName) {
    HashFile<TMD5Digest, HashStreamMD5>(digest, fileName);
}

void StreamHashSHA1(TSHA1Digest& digest, TStream& stream) {
    HashRest<TSHA1Digest, HashStreamSHA1>(digest, stream);
}

void FileHashSHA1(TSHA1Digest& digest, const std::string& fileName) {
    HashFile<TSHA1Digest, HashStreamSHA1>(digest, fileName);
}
