/*
 * Implements RSA keys, key-pair generation and padded block encryption, plus streams, files and
 * Base64 text built on those blocks. A key holds a modulus and one exponent. GenerateRSAKeysEx
 * fills a new private/public pair. EncryptRSAEx lays out the padded block and DecryptRSAEx strips
 * it, and both pass through Transform for the modular power. The stream routine chops input into
 * blocks sized by the key; the file and string forms wrap it. The TLbRSA component owns the two
 * key objects, encrypting with the public key and decrypting with the private one.
 */
#include "cipher/Lbrsa.h"

#include "cipher/LbBlockStream.h"
#include "cipher/LbWipe.h"
#include "cipher/Lbconst.h"
#include "cipher/Lbutils.h"
#include "platform/SecureRandom.h"

#include <algorithm>

namespace {

// The ASN.1 SEQUENCE tag number; kSequenceTag is the same tag as an encoded constructed byte.
constexpr uint32_t kSequenceNumber = 16;
constexpr uint8_t kSequenceTag = 0x30;
// The largest entry of cRSACipherBlockSize; it sizes every block buffer here.
constexpr int32_t kMaxCipherBlock = 128;
// Cipher block minus plain block for each table entry: a 0x00 separator, at least 8 padding bytes,
// the type byte and the top 0x00.
constexpr int32_t kMinPadding = 11;
constexpr uint8_t kBlockType = 0x02;

using enum TLibraryErrorKind;

int32_t KeyBytes(TLbAsymKeySize size) {
    return cLbAsymKeyBytes[size];
}
int32_t CipherBlock(TLbAsymKeySize size) {
    return cRSACipherBlockSize[size];
}
int32_t PlainBlock(TLbAsymKeySize size) {
    return cRSAPlainBlockSize[size];
}

// Padding bytes: 1 plus a uniform draw from 0 to 252, from the secure random source.
class TPaddingBytes {
public:
    // Rejection sampling: draws of 253 to 255 are discarded, so 0 to 252 stay uniform, and adding
    // 1 gives a byte from 1 to 253. Because padding is never zero, DecryptRSAEx can find the
    // separator by scanning for 0x00.
    uint8_t Next() {
        for (;;) {
            if (used_ == pool_.size()) {
                SecureRandomBytes(pool_.data(), pool_.size());
                used_ = 0;
            }
            const uint8_t drawn = pool_[used_++];
            if (drawn < 253)
                return static_cast<uint8_t>(drawn + 1);
        }
    }

private:
    std::array<uint8_t, kMaxCipherBlock> pool_ = {};
    // Starts out "used up" so the first Next fills the pool.
    std::size_t used_ = pool_.size();
};

// X = X^exponent mod modulus, in pieces of the modulus's length laid side by side when the
// block is longer than the modulus (a key used with a larger size than its own).
void Transform(TLbBigInt& x, const TLbRSAKey& key) {
    TLbBigInt rest(x.GetSize());
    TLbBigInt piece(key.Modulus().GetSize());
    rest.Copy(x);
    x.Clear();
    // Example: a 64-byte block with a 32-byte modulus gives two pieces. The low 32 bytes are
    // raised and appended, the rest is shifted down 256 bits, and the next 32 bytes follow.
    for (int32_t left = rest.GetSize(); left > 0;) {
        const int32_t length = std::min(left, key.Modulus().GetSize());
        piece.CopyLen(rest, length);
        piece.PowerAndMod(key.Exponent(), key.Modulus());
        x.Append(piece);
        rest.Shr_(8 * length);
        left -= length;
    }
}

// Raises the size-specific error on a key of another size, then encrypts a whole plain block of P
// bytes.
int32_t EncryptForSize(TLbAsymKeySize size, TLibraryErrorKind error, const TLbRSAKey& key,
                       const void* input, void* output) {
    if (key.KeySize() != size)
        RaiseLibraryError(error);
    return EncryptRSAEx(key, input, output, PlainBlock(size));
}

int32_t DecryptForSize(TLbAsymKeySize size, TLibraryErrorKind error, const TLbRSAKey& key,
                       const void* input, void* output) {
    if (key.KeySize() != size)
        RaiseLibraryError(error);
    return DecryptRSAEx(key, input, output);
}

} // namespace

// ---- TLbRSAKey ----

TLbRSAKey::TLbRSAKey(TLbAsymKeySize keySize)
    : TLbAsymmetricKey(keySize), modulus_(KeyBytes(keySize)), exponent_(KeyBytes(keySize)) {}

void TLbRSAKey::Assign(const TLbAsymmetricKey& source) {
    TLbAsymmetricKey::Assign(source);
    // From a non-RSA source only the base part is copied, and both numbers keep their previous
    // digits.
    if (const auto* rsa = dynamic_cast<const TLbRSAKey*>(&source)) {
        modulus_.Copy(rsa->modulus_);
        exponent_.Copy(rsa->exponent_);
    }
}

void TLbRSAKey::Clear() {
    modulus_.Clear();
    exponent_.Clear();
}

void TLbRSAKey::SetFromHex(TLbBigInt& number, const std::string& text) const {
    TWipedBytes<256> scratch;
    const int32_t bytes = KeyBytes(KeySize());
    HexToBuffer(text, scratch.data(), static_cast<uint32_t>(bytes));
    number.CopyBuffer(scratch.data(), bytes);
    number.Trim();
}

// Each EncodeASN1 call advances cursor and remaining. The integers are then wrapped as a SEQUENCE
// at the start of the buffer.
int32_t TLbRSAKey::CreateASNKey(uint8_t* buffer, int32_t maximum) const {
    uint8_t* cursor = buffer;
    int32_t remaining = maximum;
    int32_t length = EncodeASN1(modulus_, cursor, remaining);
    length += EncodeASN1(exponent_, cursor, remaining);
    CreateASN1(buffer, maximum, length, kSequenceTag);
    return length;
}

// The outer length is read but not used: the two integers follow whatever it says.
bool TLbRSAKey::ParseASNKey(const uint8_t* buffer, int32_t length) {
    const uint8_t* cursor = buffer;
    int32_t remaining = length;
    // Any tag other than SEQUENCE raises a bad-key error instead of returning false.
    if (GetASN1StructNum(cursor, remaining) != kSequenceNumber)
        RaiseLibraryError(sRSAKeyBadKey);
    GetASN1StructLen(cursor, remaining);
    ParseASN1(cursor, remaining, modulus_);
    ParseASN1(cursor, remaining, exponent_);
    // The result is true only when the two integers use up exactly the given bytes.
    return remaining == 0;
}

// ---- key pairs ----

void GenerateRSAKeysEx(std::unique_ptr<TLbRSAKey>& privateKey,
                       std::unique_ptr<TLbRSAKey>& publicKey, TLbAsymKeySize keySize,
                       uint8_t primeTestIterations, const TLbRSACallback& callback) {
    // The keys are made before generation starts, so an abort returns them with capacity but no
    // values.
    privateKey = std::make_unique<TLbRSAKey>(keySize);
    publicKey = std::make_unique<TLbRSAKey>(keySize);
    const int32_t bytes = KeyBytes(keySize);
    // Each prime takes half the key bytes, so their product n fits the key's size.
    TLbBigInt n(bytes), e(bytes), d(bytes), phi(bytes), p(bytes / 2), q(bytes / 2);
    bool abort = false;
    // The callback runs after every prime and may set abort; a false result makes the caller
    // return at once.
    const auto nextPrime = [&](TLbBigInt& prime) {
        prime.RandomPrime(primeTestIterations);
        if (callback)
            callback(abort);
        return !abort;
    };
    for (;;) {
        if (!nextPrime(p) || !nextPrime(q))
            return;
        // Equal primes would make n a square, so new primes are drawn.
        if (p.Compare(q) == 0)
            continue;
        n.Copy(p);
        n.Multiply(q);
        // p and q become p-1 and q-1 to form phi. They are not needed afterwards, since every
        // retry draws fresh primes.
        p.SubtractByte(1);
        q.SubtractByte(1);
        phi.Copy(p);
        phi.Multiply(q);
        e.RandomSimplePrime();
        d.Copy(e);
        // ModInv fails when e shares a factor with phi; the loop then starts over with new primes.
        if (d.ModInv(phi))
            break;
    }
    privateKey->Modulus().Copy(n);
    privateKey->Exponent().Copy(d);
    publicKey->Modulus().Copy(n);
    publicKey->Exponent().Copy(e);
}

void GenerateRSAKeys(std::unique_ptr<TLbRSAKey>& privateKey,
                     std::unique_ptr<TLbRSAKey>& publicKey) {
    GenerateRSAKeysEx(privateKey, publicKey, aks512, 20, nullptr);
}

// ---- blocks ----

int32_t EncryptRSAEx(const TLbRSAKey& key, const void* input, void* output, int32_t length) {
    const int32_t blockSize = CipherBlock(key.KeySize());
    // Example for 512 bits: C = 64 and P = 53. Any length above 53 leaves fewer than 11 bytes for
    // framing and raises an error.
    if (blockSize - length < kMinPadding)
        RaiseLibraryError(sRSAEncodingErr);
    TLbBigInt x(blockSize);
    x.CopyBuffer(input, length);
    x.AppendByte(0x00);
    TPaddingBytes padding;
    // Example: with 53 data bytes, the separator brings the size to 54. Padding then runs to 62,
    // which is 8 bytes, and the type byte and top zero make 64.
    while (x.GetSize() < blockSize - 2)
        x.AppendByte(padding.Next());
    x.AppendByte(kBlockType);
    x.AppendByte(0x00);
    Transform(x, key);
    // The power can come out shorter than C, so zero digits fill it back to a fixed C-byte block.
    while (x.GetSize() < blockSize)
        x.AppendByte(0x00);
    if (x.GetSize() > blockSize)
        RaiseLibraryError(sRSAOutBlockSizeErr);
    return x.ToBuffer(output, blockSize);
}

int32_t DecryptRSAEx(const TLbRSAKey& key, const void* input, void* output) {
    const int32_t blockSize = CipherBlock(key.KeySize());
    TLbBigInt x(blockSize);
    x.CopyBuffer(input, blockSize);
    Transform(x, key);
    // Trimming drops the high zero digits, so the top digit becomes the block type.
    x.Trim();
    const int32_t size = x.GetSize();
    if (size < kMinPadding)
        RaiseLibraryError(sRSADecodingErrBTS);
    if (size > kMaxCipherBlock)
        RaiseLibraryError(sRSADecodingErrBTL);
    const uint8_t* digits = x.GetIntBuf();
    // Accepts type 0x01 as well as 0x02, though EncryptRSAEx writes only 0x02.
    if (digits[size - 1] != 0x01 && digits[size - 1] != 0x02)
        RaiseLibraryError(sRSADecodingErrIBT);
    // Scans down from just below the type byte to the first zero. Padding is never zero, so this
    // is the separator, and its index equals the count of data bytes below it. For example, a
    // separator at index 53 yields 53 bytes.
    int32_t separator = size - 2;
    while (separator >= 0 && digits[separator] != 0x00)
        --separator;
    if (separator < 0)
        RaiseLibraryError(sRSADecodingErrIBF);
    // A separator above P would yield more data bytes than a plain block holds.
    if (separator > PlainBlock(key.KeySize()))
        RaiseLibraryError(sRSAOutBlockSizeErr);
    return x.ToBuffer(output, separator);
}

int32_t EncryptRSA128(const TLbRSAKey& key, const void* input, void* output) {
    return EncryptForSize(aks128, sRSABlockSize128Err, key, input, output);
}
int32_t EncryptRSA256(const TLbRSAKey& key, const void* input, void* output) {
    return EncryptForSize(aks256, sRSABlockSize256Err, key, input, output);
}
int32_t EncryptRSA512(const TLbRSAKey& key, const void* input, void* output) {
    return EncryptForSize(aks512, sRSABlockSize512Err, key, input, output);
}
int32_t EncryptRSA768(const TLbRSAKey& key, const void* input, void* output) {
    return EncryptForSize(aks768, sRSABlockSize768Err, key, input, output);
}
int32_t EncryptRSA1024(const TLbRSAKey& key, const void* input, void* output) {
    return EncryptForSize(aks1024, sRSABlockSize1024Err, key, input, output);
}
int32_t DecryptRSA128(const TLbRSAKey& key, const void* input, void* output) {
    return DecryptForSize(aks128, sRSABlockSize128Err, key, input, output);
}
int32_t DecryptRSA256(const TLbRSAKey& key, const void* input, void* output) {
    return DecryptForSize(aks256, sRSABlockSize256Err, key, input, output);
}
int32_t DecryptRSA512(const TLbRSAKey& key, const void* input, void* output) {
    return DecryptForSize(aks512, sRSABlockSize512Err, key, input, output);
}
int32_t DecryptRSA768(const TLbRSAKey& key, const void* input, void* output) {
    return DecryptForSize(aks768, sRSABlockSize768Err, key, input, output);
}
int32_t DecryptRSA1024(const TLbRSAKey& key, const void* input, void* output) {
    return DecryptForSize(aks1024, sRSABlockSize1024Err, key, input, output);
}
// The size-free forms use 512-bit keys only.
int32_t EncryptRSA(const TLbRSAKey& key, const void* input, void* output) {
    return EncryptRSA512(key, input, output);
}
int32_t DecryptRSA(const TLbRSAKey& key, const void* input, void* output) {
    return DecryptRSA512(key, input, output);
}

// ---- streams, files and text ----

// A short read (the last block of a cipher stream whose length is not a multiple of C) is
// completed with zero bytes.
void RSAEncryptStream(TStream& input, TStream& output, const TLbRSAKey& key, bool encrypt) {
    // Encryption reads plain blocks of P bytes; decryption reads cipher blocks of C bytes.
    const int32_t readSize = encrypt ? PlainBlock(key.KeySize()) : CipherBlock(key.KeySize());
    // Example for 512 bits with a 100-byte input: P = 53 gives 2 blocks, one full and one of 47
    // bytes. An empty input gives 0, the loop is skipped, and the final call still writes one
    // block holding no data.
    const int64_t blocks = (input.Size() + readSize - 1) / readSize;
    std::array<uint8_t, kMaxCipherBlock> in{}, out{};
    const auto block = [&](int32_t dataBytes) {
        const int32_t written = encrypt ? EncryptRSAEx(key, in.data(), out.data(), dataBytes)
                                        : DecryptRSAEx(key, in.data(), out.data());
        output.WriteBuffer(out.data(), written);
    };
    for (int64_t i = 1; i < blocks; ++i) {
        // Zeroing first leaves zeros after a short read.
        in.fill(0);
        input.Read(in.data(), readSize);
        block(readSize);
    }
    in.fill(0);
    // The last block passes the real count read. DecryptRSAEx ignores it and always takes C bytes.
    block(input.Read(in.data(), readSize));
}

void RSAEncryptFile(const std::string& inputName, const std::string& outputName,
                    const TLbRSAKey& key, bool encrypt) {
    CipherFile(inputName, outputName,
               [&](TStream& in, TStream& out) { RSAEncryptStream(in, out, key, encrypt); });
}

std::string RSAEncryptString(const std::string& input, const TLbRSAKey& key, bool encrypt) {
    return CipherString(input, encrypt, [&](TStream& in, TStream& out) {
        RSAEncryptStream(in, out, key, encrypt);
    });
}

// ---- TLbRSA ----

TLbRSA::TLbRSA(TComponent* owner)
    : TLbAsymmetricCipher(owner), privateKey_(std::make_unique<TLbRSAKey>(KeySize())),
      publicKey_(std::make_unique<TLbRSAKey>(KeySize())) {}

void TLbRSA::DecryptFile(const std::string& inputName, const std::string& outputName) {
    RSAEncryptFile(inputName, outputName, *privateKey_, false);
}

void TLbRSA::DecryptStream(TStream& input, TStream& output) {
    RSAEncryptStream(input, output, *privateKey_, false);
}

std::string TLbRSA::DecryptString(const std::string& input) {
    return RSAEncryptString(input, *privateKey_, false);
}

void TLbRSA::EncryptFile(const std::string& inputName, const std::string& outputName) {
    RSAEncryptFile(inputName, outputName, *publicKey_, true);
}

void TLbRSA::EncryptStream(TStream& input, TStream& output) {
    RSAEncryptStream(input, output, *publicKey_, true);
}

std::string TLbRSA::EncryptString(const std::string& input) {
    return RSAEncryptString(input, *publicKey_, true);
}

uint32_t TLbRSA::OutBufSizeNeeded(uint32_t inputSize) {
    const uint64_t plainBlock = static_cast<uint64_t>(PlainBlock(KeySize()));
    // 64-bit arithmetic keeps inputSize + P - 1 from wrapping before the division.
    const uint64_t blocks = (inputSize + plainBlock - 1) / plainBlock;
    return static_cast<uint32_t>(
        std::min<uint64_t>(blocks * static_cast<uint64_t>(CipherBlock(KeySize())), UINT32_MAX));
}

void TLbRSA::SetKeySize(TLbAsymKeySize value) {
    TLbAsymmetricCipher::SetKeySize(value);
    privateKey_->SetKeySize(value);
    publicKey_->SetKeySize(value);
}

void TLbRSA::GenerateKeyPair() {
    // Both keys are reset first, so generation always builds new objects instead of reusing the
    // old ones.
    privateKey_.reset();
    publicKey_.reset();
    try {
        GenerateRSAKeysEx(privateKey_, publicKey_, KeySize(), primeTestIterations_,
                          [this](bool& abort) { RSACallback(abort); });
    } catch (...) {
        // Fresh keys are made before raising, so the accessors never dereference a null pointer.
        privateKey_ = std::make_unique<TLbRSAKey>(KeySize());
        publicKey_ = std::make_unique<TLbRSAKey>(KeySize());
        RaiseLibraryError(sRSAKeyPairErr);
    }
}

void TLbRSA::RSACallback(bool& abort) {
    // abort starts out false on each call, so a stale true cannot cancel generation; only the
    // handler can set it.
    abort = false;
    if (OnProgress())
        OnProgress()(this, abort);
}
