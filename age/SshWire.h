#pragma once

// What the age module and the signatures module both read of SSH: the wire format (RFC 4251,
// 5), RSA public numbers, and OpenSSH's private key container (OpenSSH's PROTOCOL.key), with
// protected containers opened by libssh.

#include "age/AgeCrypto.h"
#include "age/AgeError.h"

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace age {

// Big-endian lengths before strings and integers. A short read raises EAgeError
// "malformed `what`: it ends too early".
class SshWireReader {
public:
    SshWireReader(std::string_view data, std::string what) : data_(data), what_(std::move(what)) {}

    uint32_t Number();
    std::string_view String();
    bool Empty() const { return data_.empty(); }

private:
    std::string_view Take(std::size_t size);
    std::string_view data_;
    std::string what_;
};

void AppendSshString(Bytes& out, std::string_view text);

std::string_view ViewOf(const Bytes& bytes);

// SSH keys and PEM bodies are padded Base64 (RFC 4648, 4).
std::optional<Bytes> DecodeBase64Padded(std::string_view text);

struct PKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PKeyPointer = std::unique_ptr<EVP_PKEY, PKeyFree>;
struct PKeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using PKeyContext = std::unique_ptr<EVP_PKEY_CTX, PKeyContextFree>;
struct BigNumberFree {
    void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
using BigNumber = std::unique_ptr<BIGNUM, BigNumberFree>;

// An RSA key from its numbers; d only for a private key. Raises EAgeError "malformed SSH key"
// when they make none.
PKeyPointer RsaKeyOf(std::string_view n, std::string_view e, std::string_view d = {});

extern const char kOpenSshBegin[];

// An unprotected container's private section, or a protected one's sealed bytes.
struct OpenSshContainer {
    std::string cipher;
    Bytes publicKey;
    Bytes privateSection;
    ~OpenSshContainer() { WipeBytes(privateSection.data(), privateSection.size()); }
};
OpenSshContainer ReadOpenSshContainer(std::string_view text);

// The private section's key type, past its two check numbers (which must agree); `reader`
// then stands at the key's own fields.
std::string_view PrivateSectionType(SshWireReader& reader);

// A protected OpenSSH key opened by libssh and written back without a passphrase, to be wiped
// by the caller. Raises EAgeNoMatch for a wrong passphrase.
std::string UnprotectedOpenSshKey(const std::string& text, const std::string& passphrase);

} // namespace age
