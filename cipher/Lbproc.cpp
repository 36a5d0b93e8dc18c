/*
 * Wrappers that give each digest algorithm (MD5, SHA-1, SHA-256, SHA-512) one stream entry point
 * and one file entry point. Each wrapper instantiates a shared template with that algorithm's
 * digest type and stream-hash routine. All reading and hashing stays in those two templates.
 */
#include "cipher/Lbproc.h"

#include "cipher/LbStreamHash.h"

// Hashing starts at the stream's current position, so a caller that wants the whole stream seeks
// to 0 first.
void StreamHashMD5(TMD5Digest& digest, TStream& stream) {
    HashStreamRest<TMD5Digest, HashStreamMD5>(digest, stream);
}

void FileHashMD5(TMD5Digest& digest, const std::string& fileName) {
    HashWholeFile<TMD5Digest, HashStreamMD5>(digest, fileName);
}

void StreamHashSHA1(TSHA1Digest& digest, TStream& stream) {
    HashStreamRest<TSHA1Digest, HashStreamSHA1>(digest, stream);
}

void FileHashSHA1(TSHA1Digest& digest, const std::string& fileName) {
    HashWholeFile<TSHA1Digest, HashStreamSHA1>(digest, fileName);
}

void StreamHashSHA256(TSHA256Digest& digest, TStream& stream) {
    HashStreamRest<TSHA256Digest, HashStreamSHA256>(digest, stream);
}

void FileHashSHA256(TSHA256Digest& digest, const std::string& fileName) {
    HashWholeFile<TSHA256Digest, HashStreamSHA256>(digest, fileName);
}

void StreamHashSHA512(TSHA512Digest& digest, TStream& stream) {
    HashStreamRest<TSHA512Digest, HashStreamSHA512>(digest, stream);
}

void FileHashSHA512(TSHA512Digest& digest, const std::string& fileName) {
    HashWholeFile<TSHA512Digest, HashStreamSHA512>(digest, fileName);
}
