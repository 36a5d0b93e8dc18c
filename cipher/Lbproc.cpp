#include "cipher/Lbproc.h"

#include "cipher/LbStreamHash.h"

namespace {

template <typename Digest, void (*HashStream)(Digest&, TStream&, uint8_t*, int32_t)>
void HashRest(Digest& digest, TStream& stream) {
    uint8_t buffer[1024];
    HashStream(digest, stream, buffer, sizeof buffer);
}

template <typename Digest, void (*HashStream)(Digest&, TStream&, uint8_t*, int32_t)>
void HashFile(Digest& digest, const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    HashRest<Digest, HashStream>(digest, file);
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

void StreamHashSHA256(TSHA256Digest& digest, TStream& stream) {
    HashRest<TSHA256Digest, HashStreamSHA256>(digest, stream);
}

void FileHashSHA256(TSHA256Digest& digest, const std::string& fileName) {
    HashFile<TSHA256Digest, HashStreamSHA256>(digest, fileName);
}

void StreamHashSHA512(TSHA512Digest& digest, TStream& stream) {
    HashRest<TSHA512Digest, HashStreamSHA512>(digest, stream);
}

void FileHashSHA512(TSHA512Digest& digest, const std::string& fileName) {
    HashFile<TSHA512Digest, HashStreamSHA512>(digest, fileName);
}
