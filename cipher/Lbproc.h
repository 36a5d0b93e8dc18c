#pragma once

#include "cipher/LbDigests.h"
#include "cipher/LbKeys.h"
#include "platform/Streams.h"

#include <string>

// Digests of a stream from its current position to its end, and of a whole file.
void StreamHashMD5(TMD5Digest& digest, TStream& stream);
void FileHashMD5(TMD5Digest& digest, const std::string& fileName);
void StreamHashSHA1(TSHA1Digest& digest, TStream& stream);
void FileHashSHA1(TSHA1Digest& digest, const std::string& fileName);
void StreamHashSHA256(TSHA256Digest& digest, TStream& stream);
void FileHashSHA256(TSHA256Digest& digest, const std::string& fileName);
void StreamHashSHA512(TSHA512Digest& digest, TStream& stream);
void FileHashSHA512(TSHA512Digest& digest, const std::string& fileName);

// ---- Stream and file encryption ----
//
// The encrypted format, B being the block size: ECB writes every whole plain block encrypted,
// then a final block holding the remaining plain bytes, zeros, and their count in its last
// byte. CBC writes a first block filled from the millisecond timer and encrypted, then the
// same blocks chained. There is no header and no integrity check; decryption raises
// ECipherException "Invalid file format" on input that is too short.

// Called during stream encryption and decryption, when set, with the input's position and
// total size: after each block that ends on a multiple of LbProgressSize, and at the end.
using TProgressProc = void (*)(int32_t position, int32_t size);
extern TProgressProc LbOnProgress;
// The progress interval in input bytes; 64 until changed.
extern int32_t LbProgressSize;
// Calls LbOnProgress, when set, with figures of any size: the hook takes 32-bit ones, so past
// 2 GiB both are scaled down alike and the part done stays right.
void ReportLbProgress(int64_t position, int64_t size);

// The stream routines read from the input's position (callers start at 0) and write at the
// output's position.
void BFEncryptStream(TStream& input, TStream& output, const TKey128& key, bool encrypt);
void BFEncryptStreamCBC(TStream& input, TStream& output, const TKey128& key, bool encrypt);
void DESEncryptStream(TStream& input, TStream& output, const TKey64& key, bool encrypt);
void DESEncryptStreamCBC(TStream& input, TStream& output, const TKey64& key, bool encrypt);
void TripleDESEncryptStream(TStream& input, TStream& output, const TKey128& key, bool encrypt);
void TripleDESEncryptStreamCBC(TStream& input, TStream& output, const TKey128& key, bool encrypt);
void RDLEncryptStream(TStream& input, TStream& output, const void* key, int32_t keySize,
                      bool encrypt);
void RDLEncryptStreamCBC(TStream& input, TStream& output, const void* key, int32_t keySize,
                         bool encrypt);

// The file routines replace the output file only when the whole file was processed; on any
// failure an existing output is left as it was and no partial output remains.
void BFEncryptFile(const std::string& inputName, const std::string& outputName, const TKey128& key,
                   bool encrypt);
void BFEncryptFileCBC(const std::string& inputName, const std::string& outputName,
                      const TKey128& key, bool encrypt);
void DESEncryptFile(const std::string& inputName, const std::string& outputName, const TKey64& key,
                    bool encrypt);
void DESEncryptFileCBC(const std::string& inputName, const std::string& outputName,
                       const TKey64& key, bool encrypt);
void TripleDESEncryptFile(const std::string& inputName, const std::string& outputName,
                          const TKey128& key, bool encrypt);
void TripleDESEncryptFileCBC(const std::string& inputName, const std::string& outputName,
                             const TKey128& key, bool encrypt);
void RDLEncryptFile(const std::string& inputName, const std::string& outputName, const void* key,
                    int32_t keySize, bool encrypt);
void RDLEncryptFileCBC(const std::string& inputName, const std::string& outputName, const void* key,
                       int32_t keySize, bool encrypt);
