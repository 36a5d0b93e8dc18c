/*
 * Writes and reads age files by joining the header, payload and armor pieces. AgeWriter makes a
 * random file key, wraps it for each recipient, and writes the header and a 16-byte nonce. It then
 * seals plaintext through a PayloadSealer keyed from the file key and nonce, and Finish must close
 * both the sealer and any armor. AgeReader detects armor from the first byte, parses the header,
 * gets the file key from identities or the caller, reads the nonce and serves plaintext from a
 * PayloadOpener. The free functions drive these over whole streams or files and report progress.
 */
#include "age/AgeFile.h"

#include "age/AgeError.h"
#include "cipher/Lbproc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace age {

namespace {

constexpr std::size_t kNonceSize = 16;
// A chunk as the streams' 32-bit count; braces refuse a value that does not fit.
constexpr int32_t kChunkCount{kChunkSize};

// The payload key is HKDF of the file key, with the nonce as salt and "payload" as info.
Secret<32> PayloadKey(const FileKey& fileKey, const uint8_t* nonce) {
    return HkdfSha256(fileKey.data(), fileKey.size(),
                      std::string_view(reinterpret_cast<const char*>(nonce), kNonceSize),
                      "payload");
}

// Moves the library's progress hook (when set) at each LbProgressSize bytes and at the end.
void ReportProgress(int64_t position, int64_t size, int64_t& lastReported) {
    if (LbOnProgress == nullptr || LbProgressSize <= 0)
        return;
    // With a step of 1 MiB, a move from 0.5 MiB to 0.9 MiB is skipped and one to 1.2 MiB is
    // reported; reaching size is always reported.
    if (position / LbProgressSize == lastReported / LbProgressSize && position != size)
        return;
    lastReported = position;
    ReportLbProgress(position, size);
}

} // namespace

AgeWriter::AgeWriter(TStream& output, const std::vector<const Recipient*>& recipients, bool armor)
    : armor_(armor ? std::make_unique<ArmorWriter>(output) : nullptr),
      sink_(armor_ ? *armor_ : output) {
    if (recipients.empty())
        throw EAgeError("no recipient to encrypt to");
    RandomBytes(fileKey_.data(), fileKey_.size());
    std::vector<Stanza> stanzas;
    stanzas.reserve(recipients.size());
    for (const Recipient* recipient : recipients)
        stanzas.push_back(recipient->Wrap(fileKey_));
    // Runs after every recipient has wrapped; the first argument is the stanza type, and a scrypt
    // stanza must be alone.
    for (const Stanza& stanza : stanzas)
        if (stanza.arguments[0] == "scrypt" && stanzas.size() > 1)
            throw EAgeError("a passphrase cannot be combined with other recipients");
    // The header is authenticated with the file key, so it needs the key as well as the stanzas.
    const std::string header = EncodeHeader(stanzas, fileKey_);
    sink_.WriteBytes(header.data(), header.size());
    uint8_t nonce[kNonceSize];
    RandomBytes(nonce, sizeof nonce);
    sink_.WriteBuffer(nonce, sizeof nonce);
    sealer_ = std::make_unique<PayloadSealer>(sink_, PayloadKey(fileKey_, nonce).data());
}

AgeWriter::~AgeWriter() = default;

int32_t AgeWriter::Write(const void* buffer, int32_t count) {
    if (finished_)
        throw EAgeError("write after the final chunk");
    sealer_->Write(static_cast<const uint8_t*>(buffer), static_cast<std::size_t>(count));
    written_ += count;
    return count;
}

void AgeWriter::Finish() {
    if (finished_)
        return;
    // The sealer writes its final chunk before the armor writes its last line and end line;
    // finished_ makes a second call do nothing.
    sealer_->Finish();
    if (armor_)
        armor_->Finish();
    finished_ = true;
}

int32_t AgeWriter::Read(void*, int32_t) {
    RaiseNotSupported();
}

int64_t AgeWriter::Seek(int64_t offset, TSeekOrigin origin) {
    if (offset == 0 && origin == TSeekOrigin::soCurrent)
        return written_;
    RaiseNotSupported();
}

void AgeWriter::SetSize(int64_t) {
    RaiseNotSupported();
}

AgeReader::AgeReader(TStream& input)
    : raw_(std::make_unique<BufferedSource>(input)), source_(raw_.get()) {
    // A binary file starts with its version line, an armored one with "-----BEGIN" after
    // whitespace; anything else is not an age file at all.
    const int first = raw_->Peek();
    if (first == -1 || (first != 'a' && first != '-' && !std::isspace(first)))
        throw EAgeError("not an age file");
    if (first != 'a') {
        // Two buffered layers are stacked, raw input then armor decoding, and all later reads go
        // through source_.
        armor_ = std::make_unique<ArmorReader>(*raw_);
        decoded_ = std::make_unique<BufferedSource>(*armor_);
        source_ = decoded_.get();
    }
    header_ = ParseHeader(*source_);
}

std::vector<Stanza> AgeReader::StanzasOf(TStream& input) {
    // Parses only the header, without any key, to list its stanzas.
    return AgeReader(input).header_.stanzas;
}

AgeReader::AgeReader(TStream& input, const std::vector<const Identity*>& identities)
    : AgeReader(input) {
    StartPayload(UnwrapFileKey(header_, identities));
}

AgeReader::AgeReader(TStream& input, const FileKey& fileKey) : AgeReader(input) {
    // A caller-supplied key is checked against the header MAC before any payload is opened.
    VerifyHeaderMac(header_, fileKey);
    StartPayload(fileKey);
}

AgeReader::~AgeReader() = default;

void AgeReader::StartPayload(const FileKey& fileKey) {
    uint8_t nonce[kNonceSize];
    // A short read means the payload nonce is missing.
    if (source_->Read(nonce, sizeof nonce) != sizeof nonce)
        throw EAgeError("damaged payload: the file ends before the payload's nonce");
    opener_ = std::make_unique<PayloadOpener>(*source_, PayloadKey(fileKey, nonce).data());
}

int32_t AgeReader::Read(void* buffer, int32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        // plain_ views the opener's current chunk; it is refilled only when it is used up, and the
        // loop stops at the end of the payload.
        if (plain_.empty() && !opener_->Next(plain_))
            break;
        const std::size_t take = std::min(plain_.size(), static_cast<std::size_t>(count - done));
        std::memcpy(out + done, plain_.data(), take);
        plain_ = plain_.subspan(take);
        done += static_cast<int32_t>(take);
    }
    returned_ += done;
    return done;
}

void AgeReader::CopyTo(TStream& plain, const std::function<void()>& afterChunk) {
    // When the opener can write into plain itself, chunks are only counted here for the callback.
    const bool placed = opener_->PlaceInto(plain);
    for (std::span<const uint8_t> chunk; opener_->Next(chunk); afterChunk())
        if (!placed)
            plain.WriteBytes(chunk.data(), chunk.size());
}

int32_t AgeReader::Write(const void*, int32_t) {
    RaiseNotSupported();
}

int64_t AgeReader::Seek(int64_t offset, TSeekOrigin origin) {
    if (offset == 0 && origin == TSeekOrigin::soCurrent)
        return returned_;
    RaiseNotSupported();
}

void AgeReader::SetSize(int64_t) {
    RaiseNotSupported();
}

void AgeEncryptStream(TStream& plain, TStream& output,
                      const std::vector<const Recipient*>& recipients, bool armor) {
    AgeWriter writer(output, recipients, armor);
    std::vector<uint8_t> buffer(kChunkSize);
    const int64_t size = plain.Size();
    int64_t position = 0, reported = 0;
    // Reads up to one chunk at a time until the input returns nothing more.
    for (int32_t got; (got = plain.Read(buffer.data(), kChunkCount)) > 0;) {
        writer.WriteBuffer(buffer.data(), got);
        position += got;
        ReportProgress(position, size, reported);
    }
    writer.Finish();
    // A final report at the full size, even if progress had stopped short of it.
    ReportProgress(size, size, reported);
    WipeBytes(buffer.data(), buffer.size());
}

void AgeDecryptStream(TStream& input, TStream& plain,
                      const std::vector<const Identity*>& identities) {
    AgeReader reader(input, identities);
    const int64_t size = input.Size();
    int64_t reported = 0;
    // Progress follows the encrypted input consumed, measured against the input's size.
    reader.CopyTo(plain, [&] { ReportProgress(reader.InputConsumed(), size, reported); });
    ReportProgress(size, size, reported);
}

void AgeEncryptFile(const std::string& inputName, const std::string& outputName,
                    const std::vector<const Recipient*>& recipients, bool armor) {
    TFileStream input(inputName, fmOpenRead | fmShareDenyWrite);
    TSafeFileStream output(outputName, &input);
    AgeEncryptStream(input, output, recipients, armor);
    // Reached only when encryption returns without throwing.
    output.Commit();
}

void AgeDecryptFile(const std::string& inputName, const std::string& outputName,
                    const std::vector<const Identity*>& identities) {
    TFileStream input(inputName, fmOpenRead | fmShareDenyWrite);
    TSafeFileStream output(outputName, &input);
    AgeDecryptStream(input, output, identities);
    output.Commit();
}

} // namespace age
