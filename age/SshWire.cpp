#include "age/SshWire.h"

#include "age/AgeEncoding.h"

#include <dlfcn.h>
#include <libssh/libssh.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>

#include <cctype>
#include <cstring>

namespace age {

const char kOpenSshBegin[] = "-----BEGIN OPENSSH PRIVATE KEY-----";

namespace {

constexpr char kOpenSshEnd[] = "-----END OPENSSH PRIVATE KEY-----";
constexpr char kOpenSshMagic[] = "openssh-key-v1"; // and its NUL

[[noreturn]] void MalformedKey(const std::string& what) {
    throw EAgeError("malformed SSH key: " + what);
}

struct ParamBuildFree {
    void operator()(OSSL_PARAM_BLD* build) const { OSSL_PARAM_BLD_free(build); }
};
struct ParamsFree {
    void operator()(OSSL_PARAM* params) const { OSSL_PARAM_free(params); }
};

BigNumber BigNumberOf(std::string_view mpint) {
    BigNumber number(BN_bin2bn(reinterpret_cast<const unsigned char*>(mpint.data()),
                               static_cast<int>(mpint.size()), nullptr));
    if (!number)
        throw EAgeError("libcrypto: an RSA number could not be read");
    return number;
}

// libssh, with the Kerberos libraries it needs, costs every start of every program several
// milliseconds to load: it is loaded only when a protected key is opened.
class LibSsh {
public:
    static const LibSsh& Loaded() {
        static const LibSsh library;
        if (library.handle_ == nullptr)
            throw EAgeError("protected SSH keys need libssh (" + std::string(kName) +
                            "), which cannot be loaded");
        return library;
    }

    decltype(&ssh_pki_import_privkey_base64) importKey = nullptr;
    decltype(&ssh_pki_export_privkey_base64) exportKey = nullptr;
    decltype(&ssh_key_free) freeKey = nullptr;
    decltype(&ssh_string_free_char) freeText = nullptr;

private:
    static constexpr const char* kName = "libssh.so.4";

    LibSsh() : handle_(::dlopen(kName, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr)
            return;
        Bind(importKey, "ssh_pki_import_privkey_base64");
        Bind(exportKey, "ssh_pki_export_privkey_base64");
        Bind(freeKey, "ssh_key_free");
        Bind(freeText, "ssh_string_free_char");
        if (!importKey || !exportKey || !freeKey || !freeText) {
            ::dlclose(handle_);
            handle_ = nullptr;
        }
    }
    template <typename Function> void Bind(Function& function, const char* name) {
        function = reinterpret_cast<Function>(::dlsym(handle_, name));
    }

    void* handle_;
};

struct SshKeyFree {
    void operator()(ssh_key key) const { LibSsh::Loaded().freeKey(key); }
};
struct SshTextFree {
    void operator()(char* text) const {
        WipeBytes(text, std::strlen(text));
        LibSsh::Loaded().freeText(text);
    }
};

} // namespace

uint32_t SshWireReader::Number() {
    const std::string_view bytes = Take(4);
    uint32_t value = 0;
    for (const char c : bytes)
        value = (value << 8) | static_cast<uint8_t>(c);
    return value;
}

std::string_view SshWireReader::String() {
    return Take(Number());
}

std::string_view SshWireReader::Take(std::size_t size) {
    if (size > data_.size())
        throw EAgeError("malformed " + what_ + ": it ends too early");
    const std::string_view part = data_.substr(0, size);
    data_.remove_prefix(size);
    return part;
}

void AppendSshString(Bytes& out, std::string_view text) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(text.size() >> shift));
    out.insert(out.end(), text.begin(), text.end());
}

std::string_view ViewOf(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<Bytes> DecodeBase64Padded(std::string_view text) {
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    return DecodeBase64Raw(text);
}

PKeyPointer RsaKeyOf(std::string_view n, std::string_view e, std::string_view d) {
    const BigNumber modulus = BigNumberOf(n), exponent = BigNumberOf(e);
    const BigNumber secret = d.empty() ? nullptr : BigNumberOf(d);
    std::unique_ptr<OSSL_PARAM_BLD, ParamBuildFree> build(OSSL_PARAM_BLD_new());
    if (!build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get()) ||
        (secret && !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_D, secret.get())))
        throw EAgeError("libcrypto: an RSA key could not be built");
    std::unique_ptr<OSSL_PARAM, ParamsFree> params(OSSL_PARAM_BLD_to_param(build.get()));
    PKeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, secret ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                          params.get()) <= 0)
        throw EAgeError("malformed SSH key: its RSA numbers do not make a key");
    return PKeyPointer(key);
}

OpenSshContainer ReadOpenSshContainer(std::string_view text) {
    const std::size_t begin = text.find(kOpenSshBegin);
    const std::size_t end = text.find(kOpenSshEnd);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin)
        MalformedKey("the OpenSSH key has no BEGIN and END lines");
    std::string base64;
    for (const char c :
         text.substr(begin + sizeof kOpenSshBegin - 1, end - begin - (sizeof kOpenSshBegin - 1)))
        if (!std::isspace(static_cast<unsigned char>(c)))
            base64 += c;
    auto blob = DecodeBase64Padded(base64);
    if (!blob || blob->size() < sizeof kOpenSshMagic ||
        std::memcmp(blob->data(), kOpenSshMagic, sizeof kOpenSshMagic) != 0)
        MalformedKey("the OpenSSH key is not valid Base64 of an openssh-key-v1 container");
    OpenSshContainer container;
    SshWireReader reader(ViewOf(*blob).substr(sizeof kOpenSshMagic), "SSH key");
    container.cipher = reader.String();
    reader.String(); // the KDF's name
    reader.String(); // its options
    if (reader.Number() != 1)
        MalformedKey("an OpenSSH key file with other than one key");
    const std::string_view publicKey = reader.String();
    const std::string_view privateSection = reader.String();
    container.publicKey.assign(publicKey.begin(), publicKey.end());
    container.privateSection.assign(privateSection.begin(), privateSection.end());
    WipeBytes(blob->data(), blob->size());
    return container;
}

std::string_view PrivateSectionType(SshWireReader& reader) {
    if (reader.Number() != reader.Number())
        MalformedKey("the private section's check numbers differ");
    return reader.String();
}

// A protected OpenSSH key opened by libssh and written back without a passphrase.
std::string UnprotectedOpenSshKey(const std::string& text, const std::string& passphrase) {
    const LibSsh& libssh = LibSsh::Loaded();
    ssh_key imported = nullptr;
    if (libssh.importKey(text.c_str(), passphrase.c_str(), nullptr, nullptr, &imported) != SSH_OK)
        throw EAgeNoMatch("wrong passphrase for the SSH key, or a damaged key");
    const std::unique_ptr<ssh_key_struct, SshKeyFree> key(imported);
    char* exported = nullptr;
    if (libssh.exportKey(key.get(), nullptr, nullptr, nullptr, &exported) != SSH_OK)
        throw EAgeError("libssh cannot give out this protected key's material (it can for "
                        "ssh-ed25519 keys); remove its passphrase with ssh-keygen -p, or "
                        "convert it with ssh-keygen -p -m PEM");
    const std::unique_ptr<char, SshTextFree> owned(exported);
    return owned.get();
}

} // namespace age
