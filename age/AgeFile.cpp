#include "age/AgeFile.h"

#include "age/AgeError.h"
#include "cipher/Lbproc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace age {

namespace {

constexpr std::size_t kSealedChunkSize = kChunkSize + kTagSize;
constexpr std::size_t kNonceSize = 16;
// A chunk as the streams' 32-bit count; braces refuse a value that does not fit.
constexpr int32_t kChunkCount{kChunkSize};

Secret<32> PayloadKey(const FileKey& fileKey, const uint8_t* nonce) {
    return HkdfSha256(fileKey.data(), fileKey.size(),
                      std::string_view(reinterpret_cast<const char*>(nonce), kNonceSize),
                      "payload");
}

// Eleven bytes of big-endian counter, then the last-chunk flag.
Nonce12 ChunkNonce(uint64_t counter, bool last) {
    Nonce12 nonce{};
    for (std::size_t i = 11; i > 0 && counter != 0; counter >>= 8)
        nonce[--i] = static_cast<uint8_t>(counter);
    nonce[11] = last ? 1 : 0;
    return nonce;
}

std::string ChunkName(uint64_t counter) {
    return "payload chunk " + std::to_string(counter + 1);
}

// Moves the library's progress hook (when set) at each LbProgressSize bytes and at the end.
void ReportProgress(int64_t position, int64_t size, int64_t& lastReported) {
    if (LbOnProgress == nullptr || LbProgressSize <= 0)
        return;
    if (position / LbProgressSize == lastReported / LbProgressSize && position != size)
        return;
    lastReported = position;
    ReportLbProgress(position, size);
}

} // namespace

AgeWriter::AgeWriter(TStream& output, const std::vector<const Recipient*>& recipients, bool armor)
    : armor_(armor ? std::make_unique<ArmorWriter>(output) : nullptr),
      sink_(armor_ ? *armor_ : output), plain_(kChunkSize), sealed_(kSealedChunkSize) {
    if (recipients.empty())
        throw EAgeError("no recipient to encrypt to");
    RandomBytes(fileKey_.data(), fileKey_.size());
    std::vector<Stanza> stanzas;
    stanzas.reserve(recipients.size());
    for (const Recipient* recipient : recipients)
        stanzas.push_back(recipient->Wrap(fileKey_));
    for (const Stanza& stanza : stanzas)
        if (stanza.arguments[0] == "scrypt" && stanzas.size() > 1)
            throw EAgeError("a passphrase cannot be combined with other recipients");
    const std::string header = EncodeHeader(stanzas, fileKey_);
    sink_.WriteBytes(header.data(), header.size());
    uint8_t nonce[kNonceSize];
    RandomBytes(nonce, sizeof nonce);
    sink_.WriteBuffer(nonce, sizeof nonce);
    cipher_ = std::make_unique<ChaChaPoly>(PayloadKey(fileKey_, nonce).data());
}

AgeWriter::~AgeWriter() {
    WipeBytes(plain_.data(), plain_.size());
}

void AgeWriter::SealChunk(bool last) {
    cipher_->Seal(ChunkNonce(chunk_++, last), plain_.data(), plainSize_, sealed_.data());
    sink_.WriteBytes(sealed_.data(), plainSize_ + kTagSize);
    plainSize_ = 0;
}

int32_t AgeWriter::Write(const void* buffer, int32_t count) {
    if (finished_)
        throw EAgeError("write after the final chunk");
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (int32_t done = 0; done < count;) {
        // A full chunk is sealed only once more data shows it is not the last.
        if (plainSize_ == kChunkSize)
            SealChunk(false);
        const std::size_t take =
            std::min(kChunkSize - plainSize_, static_cast<std::size_t>(count - done));
        std::memcpy(plain_.data() + plainSize_, bytes + done, take);
        plainSize_ += take;
        done += static_cast<int32_t>(take);
    }
    written_ += count;
    return count;
}

void AgeWriter::Finish() {
    if (finished_)
        return;
    SealChunk(true);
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
    : raw_(std::make_unique<BufferedSource>(input)), source_(raw_.get()), sealed_(kSealedChunkSize),
      plain_(kChunkSize) {
    // A binary file starts with its version line, an armored one with "-----BEGIN" after
    // whitespace; anything else is not an age file at all.
    const int first = raw_->Peek();
    if (first == -1 || (first != 'a' && first != '-' && !std::isspace(first)))
        throw EAgeError("not an age file");
    if (first != 'a') {
        armor_ = std::make_unique<ArmorReader>(*raw_);
        decoded_ = std::make_unique<BufferedSource>(*armor_);
        source_ = decoded_.get();
    }
    header_ = ParseHeader(*source_);
}

std::vector<Stanza> AgeReader::StanzasOf(TStream& input) {
    return AgeReader(input).header_.stanzas;
}

AgeReader::AgeReader(TStream& input, const std::vector<const Identity*>& identities)
    : AgeReader(input) {
    StartPayload(UnwrapFileKey(header_, identities));
}

AgeReader::AgeReader(TStream& input, const FileKey& fileKey) : AgeReader(input) {
    VerifyHeaderMac(header_, fileKey);
    StartPayload(fileKey);
}

AgeReader::~AgeReader() {
    WipeBytes(plain_.data(), plain_.size());
}

void AgeReader::StartPayload(const FileKey& fileKey) {
    uint8_t nonce[kNonceSize];
    if (source_->Read(nonce, sizeof nonce) != sizeof nonce)
        throw EAgeError("damaged payload: the file ends before the payload's nonce");
    cipher_ = std::make_unique<ChaChaPoly>(PayloadKey(fileKey, nonce).data());
}

bool AgeReader::OpenChunk() {
    const std::size_t got = source_->Read(sealed_.data(), sealed_.size());
    const std::string name = ChunkName(chunk_);
    if (got == 0)
        throw EAgeError(name + ": the file ends without a final chunk (truncated)");
    if (got < kTagSize)
        throw EAgeError(name + ": truncated");
    const bool last = got < sealed_.size() || source_->Peek() == -1;
    plainSize_ = got - kTagSize;
    plainPos_ = 0;
    if (!cipher_->Open(ChunkNonce(chunk_, last), sealed_.data(), got, plain_.data())) {
        if (cipher_->Open(ChunkNonce(chunk_, !last), sealed_.data(), got, plain_.data())) {
            WipeBytes(plain_.data(), plainSize_);
            throw EAgeError(last ? name + ": the file ends without a final chunk (truncated)"
                                 : name + ": data after the final chunk");
        }
        throw EAgeError(name + ": damaged (authentication failed)");
    }
    if (last && plainSize_ == 0 && chunk_ > 0)
        throw EAgeError(name + ": an empty final chunk after other chunks");
    ++chunk_;
    done_ = last;
    return true;
}

int32_t AgeReader::Read(void* buffer, int32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        if (plainPos_ == plainSize_) {
            if (done_)
                break;
            OpenChunk();
            continue;
        }
        const std::size_t take =
            std::min(plainSize_ - plainPos_, static_cast<std::size_t>(count - done));
        std::memcpy(out + done, plain_.data() + plainPos_, take);
        plainPos_ += take;
        done += static_cast<int32_t>(take);
    }
    returned_ += done;
    return done;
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
    for (int32_t got; (got = plain.Read(buffer.data(), kChunkCount)) > 0;) {
        writer.WriteBuffer(buffer.data(), got);
        position += got;
        ReportProgress(position, size, reported);
    }
    writer.Finish();
    ReportProgress(size, size, reported);
    WipeBytes(buffer.data(), buffer.size());
}

void AgeDecryptStream(TStream& input, TStream& plain,
                      const std::vector<const Identity*>& identities) {
    AgeReader reader(input, identities);
    std::vector<uint8_t> buffer(kChunkSize);
    const int64_t size = input.Size();
    int64_t reported = 0;
    for (int32_t got; (got = reader.Read(buffer.data(), kChunkCount)) > 0;) {
        plain.WriteBuffer(buffer.data(), got);
        ReportProgress(reader.InputConsumed(), size, reported);
    }
    ReportProgress(size, size, reported);
    WipeBytes(buffer.data(), buffer.size());
}

void AgeEncryptFile(const std::string& inputName, const std::string& outputName,
                    const std::vector<const Recipient*>& recipients, bool armor) {
    TFileStream input(inputName, fmOpenRead | fmShareDenyWrite);
    TSafeFileStream output(outputName, &input);
    AgeEncryptStream(input, output, recipients, armor);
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
