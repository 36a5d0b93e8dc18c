#pragma once

#include "platform/Streams.h"

#include <optional>
#include <span>
#include <string>

namespace velapp {

// The workbench's four digests, then SHA-256 and SHA-512, then the newer ones. LMD is taken with
// 4 bytes and ELF as its 32-bit value's 4 bytes, least significant first, as the Hash page shows
// them. XXH128 is for telling copies apart only, never for security.
enum class HashAlgorithm {
    MD5,
    SHA1,
    LMD,
    ELF,
    SHA256,
    SHA512,
    SHA3_256,
    SHA3_512,
    BLAKE2b,
    XXH128
};

// All of them, in the order above, as the Hash page lists them.
std::span<const HashAlgorithm> AllHashAlgorithms();
// By option name: "md5", "sha1", "lmd", "elf", "sha256", "sha512", "sha3-256", "sha3-512",
// "blake2b", "xxh128".
std::string HashAlgorithmName(HashAlgorithm algorithm);
std::optional<HashAlgorithm> HashAlgorithmByName(const std::string& name);
// ".md5", ".sha1", ".lmd", ".elf", ".sha256", ".sha512", ".sha3-256", ".sha3-512", ".b2",
// ".xxh128".
std::string DigestFileExtension(HashAlgorithm algorithm);
// The digest file of a source: its name plus the algorithm's extension.
std::string DigestFileName(const std::string& sourceName, HashAlgorithm algorithm);
// As the Hash page lists it: "MD5", "SHA-1", "LMD", "ELF", "SHA-256", "SHA-512".
std::string HashAlgorithmCaption(HashAlgorithm algorithm);
// From a digest file's extension; nothing for another extension.
std::optional<HashAlgorithm> HashAlgorithmOfDigestFile(const std::string& digestFileName);
// The name of the BSD tag form: "MD5", "SHA1", "LMD", "ELF", "SHA256", "SHA512", "SHA3-256",
// "SHA3-512", "BLAKE2b" (as b2sum writes it), "XXH128" (as xxhsum writes it).
std::string HashAlgorithmTag(HashAlgorithm algorithm);
std::optional<HashAlgorithm> HashAlgorithmByTag(const std::string& tag);
// How many hex digits the digest text has.
std::size_t DigestTextLength(HashAlgorithm algorithm);

// The digest text the Hash page shows for a message: capital hex digits, no separators.
std::string MessageDigestText(HashAlgorithm algorithm, const std::string& message);
// The same digest text for the rest of a stream, read in constant memory.
std::string StreamDigestText(HashAlgorithm algorithm, TStream& stream);

// Whether a digest text given to verify against (typed, pasted or loaded) is the one computed:
// hex digits compare in either letter case, as `sha256sum` prints them in lower case, and white
// space around the given text is ignored; any other character must be the same.
bool DigestTextMatches(const std::string& computed, const std::string& given);

// Writes the digest file beside the source as the file-hashing job does (the source name plus the
// algorithm's extension, the digest text alone, no line break) and returns its name. An existing
// file is replaced only once the new one is complete.
std::string WriteDigestFile(const std::string& sourceName, HashAlgorithm algorithm,
                            const std::string& digestText);

// The source that a digest file belongs to: its name less its last extension.
std::string SourceOfDigestFile(const std::string& digestFileName);
// What a digest file holds, for an exact comparison with a digest text as the Hash page makes
// it (case, blanks and line breaks all count). Of a file longer than any digest text only the
// start is read, which is enough to tell it matches none.
std::string StoredDigestText(const std::string& digestFileName);

} // namespace velapp
