#pragma once

#include "cipher/LbDigests.h"
#include "platform/Streams.h"

#include <string>

// Digests of a stream from its current position to its end, and of a whole file.
void StreamHashMD5(TMD5Digest& digest, TStream& stream);
void FileHashMD5(TMD5Digest& digest, const std::string& fileName);
void StreamHashSHA1(TSHA1Digest& digest, TStream& stream);
void FileHashSHA1(TSHA1Digest& digest, const std::string& fileName);
