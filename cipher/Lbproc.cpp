#include "cipher/Lbproc.h"

#include "cipher/LbStreamHash.h"

void StreamHashMD5(TMD5Digest& digest, TStream& stream) {
    uint8_t buffer[1024];
    HashStreamMD5(digest, stream, buffer, sizeof buffer);
}

void FileHashMD5(TMD5Digest& digest, const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    StreamHashMD5(digest, file);
}

void StreamHashSHA1(TSHA1Digest& digest, TStream& stream) {
    uint8_t buffer[1024];
    HashStreamSHA1(digest, stream, buffer, sizeof buffer);
}

void FileHashSHA1(TSHA1Digest& digest, const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    StreamHashSHA1(digest, file);
}
