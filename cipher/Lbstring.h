#pragma once

#include "cipher/LbKeys.h"
#include "platform/Streams.h"

#include <string>

// Base64 text of the rest of the input stream, one unbroken run with "=" padding at the end.
void LbEncodeBase64(TStream& input, TStream& output);
// Raises "Invalid Base64 Character" for text that is not such Base64.
void LbDecodeBase64(TStream& input, TStream& output);

// ---- String encryption ----
//
// Encrypting gives the Base64 text of the encrypted format of the text's bytes; decrypting
// takes such text back to the bytes. Decryption raises "Invalid Base64 Character" for text
// with any other character (line breaks included) and "Invalid file format" for text too
// short to hold the format. A wrong key is not detected.
std::string BFEncryptStringEx(const std::string& input, const TKey128& key, bool encrypt);
std::string BFEncryptStringCBCEx(const std::string& input, const TKey128& key, bool encrypt);
std::string DESEncryptStringEx(const std::string& input, const TKey64& key, bool encrypt);
std::string DESEncryptStringCBCEx(const std::string& input, const TKey64& key, bool encrypt);
std::string TripleDESEncryptStringEx(const std::string& input, const TKey128& key, bool encrypt);
std::string TripleDESEncryptStringCBCEx(const std::string& input, const TKey128& key, bool encrypt);
std::string RDLEncryptStringEx(const std::string& input, const void* key, int32_t keySize,
                               bool encrypt);
std::string RDLEncryptStringCBCEx(const std::string& input, const void* key, int32_t keySize,
                                  bool encrypt);

// The same, setting `output` to the result.
void BFEncryptString(const std::string& input, std::string& output, const TKey128& key,
                     bool encrypt);
void BFEncryptStringCBC(const std::string& input, std::string& output, const TKey128& key,
                        bool encrypt);
void DESEncryptString(const std::string& input, std::string& output, const TKey64& key,
                      bool encrypt);
void DESEncryptStringCBC(const std::string& input, std::string& output, const TKey64& key,
                         bool encrypt);
void TripleDESEncryptString(const std::string& input, std::string& output, const TKey128& key,
                            bool encrypt);
void TripleDESEncryptStringCBC(const std::string& input, std::string& output, const TKey128& key,
                               bool encrypt);
void RDLEncryptString(const std::string& input, std::string& output, const void* key,
                      int32_t keySize, bool encrypt);
void RDLEncryptStringCBC(const std::string& input, std::string& output, const void* key,
                         int32_t keySize, bool encrypt);
