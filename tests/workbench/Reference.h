/*
 * Computes the digest of a byte string with the OpenSSL algorithm passed in and returns it as
 * upper-case hex text for comparison.
 */
#pragma once

#include <openssl/evp.h>

#include <QString>

#include <string>

// Digests from OpenSSL, as capital hex text.
inline QString ReferenceDigestHex(const EVP_MD* algorithm, const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, algorithm, nullptr);
    return QString::fromLatin1(
               QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(size)).toHex())
        .toUpper();
}
