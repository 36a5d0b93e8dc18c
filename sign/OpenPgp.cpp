#include "sign/OpenPgp.h"
#include "sign/SignText.h"

#include <gpgme.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace velsign {

namespace {

constexpr std::string_view kArmoredSignature = "-----BEGIN PGP SIGNATURE-----";
constexpr std::string_view kClearSigned = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr const char kGpgMissing[] = "OpenPGP signatures are checked by the gpg program, which "
                                     "is not installed: install the package gnupg";

std::string_view WithoutLeadingSpace(std::string_view text) {
    const auto start = text.find_first_not_of(" \t\r\n");
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

// The header of one packet (RFC 4880 section 4.2, old and new formats) carrying a signature
// (tag 2) whose body starts with a version gpg knows.
bool IsSignaturePacket(std::string_view head) {
    if (head.empty())
        return false;
    const auto byte = [&](std::size_t at) { return static_cast<uint8_t>(head[at]); };
    std::size_t bodyAt = 0;
    if ((byte(0) & 0xC0) == 0xC0) {
        if ((byte(0) & 0x3F) != 2 || head.size() < 2)
            return false;
        if (byte(1) < 192)
            bodyAt = 2;
        else if (byte(1) < 224)
            bodyAt = 3;
        else if (byte(1) == 255)
            bodyAt = 6;
        else
            return false; // partial lengths are not allowed for a signature
    } else if ((byte(0) & 0xC0) == 0x80) {
        constexpr std::array<std::size_t, 3> kLengthOctets{1, 2, 4};
        const unsigned lengthType = byte(0) & 0x03;
        if (((byte(0) >> 2) & 0x0F) != 2 || lengthType == 3)
            return false;
        bodyAt = 1 + kLengthOctets[lengthType];
    } else {
        return false;
    }
    return head.size() > bodyAt && byte(bodyAt) >= 3 && byte(bodyAt) <= 6;
}

template <typename T, void (*Release)(T*)> struct TReleaser {
    void operator()(T* held) const { Release(held); }
};
using TContext = std::unique_ptr<std::remove_pointer_t<gpgme_ctx_t>,
                                 TReleaser<std::remove_pointer_t<gpgme_ctx_t>, gpgme_release>>;
using TData = std::unique_ptr<std::remove_pointer_t<gpgme_data_t>,
                              TReleaser<std::remove_pointer_t<gpgme_data_t>, gpgme_data_release>>;
using TKey = std::unique_ptr<std::remove_pointer_t<gpgme_key_t>,
                             TReleaser<std::remove_pointer_t<gpgme_key_t>, gpgme_key_unref>>;

void Check(gpgme_error_t error, const std::string& what) {
    if (gpgme_err_code(error) != GPG_ERR_NO_ERROR)
        throw TSignatureError(what + ": " + gpgme_strerror(error));
}

// gpg's reason, where it says more than that nothing was found.
std::string Reason(gpgme_error_t error) {
    const auto code = gpgme_err_code(error);
    if (code == GPG_ERR_NO_ERROR || code == GPG_ERR_NO_DATA)
        return {};
    return std::string(" (") + gpgme_strerror(error) + ")";
}

void InitialiseGpgme() {
    static const bool initialised = gpgme_check_version(nullptr) != nullptr;
    if (!initialised)
        throw TSignatureError("GPGME cannot be initialised");
}

class TFileDescriptor {
public:
    explicit TFileDescriptor(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat status {};
        if (fd_ < 0 || ::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
            Close();
            throw TSignatureError("Cannot open file " + path);
        }
    }
    ~TFileDescriptor() { Close(); }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return fd_; }

private:
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_;
};

// A file given to gpg as a stream, so a large signed file is never held in memory.
class TFileData {
public:
    explicit TFileData(const std::string& path) : file_(path) {
        gpgme_data_t data = nullptr;
        Check(gpgme_data_new_from_fd(&data, file_.Get()), path);
        data_.reset(data);
    }

    gpgme_data_t Data() const { return data_.get(); }

private:
    TFileDescriptor file_; // outlives the data reading from it
    TData data_;
};

// Bytes held by the caller, read by GPGME where they lie.
TData BorrowedData(std::string_view bytes, const std::string& name) {
    gpgme_data_t data = nullptr;
    Check(gpgme_data_new_from_mem(&data, bytes.data(), bytes.size(), 0), name);
    return TData(data);
}

TData MemoryData() {
    gpgme_data_t data = nullptr;
    Check(gpgme_data_new(&data), "GPGME");
    return TData(data);
}

std::string TakeText(TData data) {
    std::size_t size = 0;
    char* bytes = gpgme_data_release_and_get_mem(data.release(), &size);
    std::string text(bytes == nullptr ? "" : std::string(bytes, size));
    gpgme_free(bytes);
    return text;
}

// A folder of our own under the temporary folder, 0700, removed with everything in it.
class TTemporaryFolder {
public:
    explicit TTemporaryFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw TSignatureError("Cannot create folder " + pattern + ": " + std::strerror(errno));
        path_ = pattern;
    }
    // gpg may still be letting go of its lock files in the folder when GPGME has returned (it
    // does not wait for the process to end), so a removal that raced with it is tried again.
    ~TTemporaryFolder() {
        using namespace std::chrono_literals;
        std::error_code ignored;
        for (auto waited = 0ms; waited < 2s; waited += 10ms) {
            std::filesystem::remove_all(path_, ignored);
            if (!std::filesystem::exists(path_, ignored))
                return;
            std::this_thread::sleep_for(10ms);
        }
    }
    TTemporaryFolder(const TTemporaryFolder&) = delete;
    TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A GnuPG home of one check's own. Its gpg.conf keeps gpg from starting an agent (importing
// and checking public keys needs none), so no daemon outlives the check.
class TTemporaryGnupgHome {
public:
    TTemporaryGnupgHome() : folder_("velkora-gnupg") {
        const auto config = folder_.Path() / "gpg.conf";
        std::ofstream out(config);
        out << "no-autostart\n";
        if (!out.flush())
            throw TSignatureError("Cannot create file " + config.string());
    }

    std::string Path() const { return folder_.Path().string(); }

private:
    TTemporaryFolder folder_;
};

TContext NewContext(const std::string& home, const std::string& gpgProgram) {
    InitialiseGpgme();
    gpgme_ctx_t raw = nullptr;
    Check(gpgme_new(&raw), "GPGME");
    TContext context(raw);
    Check(gpgme_set_protocol(raw, GPGME_PROTOCOL_OpenPGP), "GPGME");
    Check(gpgme_ctx_set_engine_info(raw, GPGME_PROTOCOL_OpenPGP,
                                    gpgProgram.empty() ? nullptr : gpgProgram.c_str(),
                                    home.empty() ? nullptr : home.c_str()),
          "GPGME");
    const gpgme_engine_info_t engine = gpgme_ctx_get_engine_info(raw);
    // GPGME learns the version of its default gpg only; another program named must be there.
    if (engine == nullptr || engine->version == nullptr || engine->file_name == nullptr ||
        ::access(engine->file_name, X_OK) != 0)
        throw TSignatureError(kGpgMissing);
    // A check never asks for a passphrase, and offline gpg leaves dirmngr alone, so a missing
    // key is never fetched from the network even where the user's gpg.conf asks for it.
    Check(gpgme_set_pinentry_mode(raw, GPGME_PINENTRY_MODE_CANCEL), "GPGME");
    gpgme_set_offline(raw, 1);
    return context;
}

void ImportKeys(gpgme_ctx_t context, const std::string& keyFile) {
    const TFileData keys(keyFile);
    const gpgme_error_t error = gpgme_op_import(context, keys.Data());
    const gpgme_import_result_t result = gpgme_op_import_result(context);
    // A secret key file also brings its public keys; only those are needed.
    if (result == nullptr || result->imported + result->unchanged == 0)
        throw TSignatureError(keyFile + ": no OpenPGP public key in this file" + Reason(error));
}

bool InSummary(const _gpgme_signature& signature, gpgme_sigsum_t bit) {
    return (static_cast<unsigned>(signature.summary) & static_cast<unsigned>(bit)) != 0;
}

TSignatureVerdict VerdictOf(const _gpgme_signature& signature) {
    const auto status = gpgme_err_code(signature.status);
    const auto has = [&](gpgme_sigsum_t bit) { return InSummary(signature, bit); };
    if (status == GPG_ERR_BAD_SIGNATURE)
        return TSignatureVerdict::Bad;
    if (status == GPG_ERR_NO_PUBKEY || has(GPGME_SIGSUM_KEY_MISSING))
        return TSignatureVerdict::UnknownKey;
    if (status == GPG_ERR_CERT_REVOKED || has(GPGME_SIGSUM_KEY_REVOKED))
        return TSignatureVerdict::RevokedKey;
    if (status == GPG_ERR_KEY_EXPIRED || has(GPGME_SIGSUM_KEY_EXPIRED))
        return TSignatureVerdict::ExpiredKey;
    // Validity is left out on purpose: a key imported into a fresh home is certified by nobody
    // (validity unknown), yet a signature made with it is what the check is asked about. gpg's
    // status (GOODSIG) with nothing amiss in the summary decides.
    if (status != GPG_ERR_NO_ERROR || has(GPGME_SIGSUM_RED) || has(GPGME_SIGSUM_SIG_EXPIRED) ||
        has(GPGME_SIGSUM_SYS_ERROR) || has(GPGME_SIGSUM_BAD_POLICY) || signature.wrong_key_usage)
        return TSignatureVerdict::Bad;
    return TSignatureVerdict::Good;
}

// Several signatures (the archive signs InRelease with more than one key) are judged as apt
// judges them: any bad one refuses the file; otherwise one good one is enough; otherwise the
// most telling reason a key could not vouch for it.
int Weight(TSignatureVerdict verdict) {
    switch (verdict) {
    case TSignatureVerdict::Bad:
        return 0;
    case TSignatureVerdict::Good:
        return 1;
    case TSignatureVerdict::RevokedKey:
        return 2;
    case TSignatureVerdict::ExpiredKey:
        return 3;
    case TSignatureVerdict::UnknownKey:
        return 4;
    }
    return 0;
}

std::string ProblemOf(TSignatureVerdict verdict, const _gpgme_signature& signature,
                      const std::string& keySource) {
    switch (verdict) {
    case TSignatureVerdict::Good:
        return {};
    case TSignatureVerdict::UnknownKey:
        return "The signing key is not in " + keySource;
    case TSignatureVerdict::RevokedKey:
        return "The signing key has been revoked";
    case TSignatureVerdict::ExpiredKey:
        return "The signing key has expired";
    case TSignatureVerdict::Bad:
        break;
    }
    if (gpgme_err_code(signature.status) == GPG_ERR_BAD_SIGNATURE)
        return "The signature does not match the file: the file was changed after signing, or "
               "the signature is of another file";
    if (InSummary(signature, GPGME_SIGSUM_SIG_EXPIRED))
        return "The signature has expired";
    return std::string("The signature cannot be trusted: ") + gpgme_strerror(signature.status);
}

// The primary key's fingerprint, the one people publish; the signature names only the subkey
// when a subkey made it.
void NameSigner(gpgme_ctx_t context, const _gpgme_signature& signature, TSignatureCheck& check) {
    check.Fingerprint = signature.fpr == nullptr ? "" : signature.fpr;
    gpgme_key_t raw = nullptr;
    if (signature.fpr == nullptr || gpgme_get_key(context, signature.fpr, &raw, 0) != 0)
        return;
    const TKey key(raw);
    if (key->fpr != nullptr)
        check.Fingerprint = key->fpr;
    if (key->uids != nullptr && key->uids->uid != nullptr)
        check.Signer = key->uids->uid;
}

TSignatureCheck Judge(gpgme_ctx_t context, gpgme_signature_t signatures,
                      const std::string& keySource) {
    gpgme_signature_t chosen = signatures;
    for (gpgme_signature_t signature = signatures; signature != nullptr;
         signature = signature->next)
        if (Weight(VerdictOf(*signature)) < Weight(VerdictOf(*chosen)))
            chosen = signature;
    TSignatureCheck check;
    check.Format = "OpenPGP";
    check.Verdict = VerdictOf(*chosen);
    check.Time =
        chosen->timestamp == 0 ? "" : UtcTimeText(static_cast<std::time_t>(chosen->timestamp));
    check.Problem = ProblemOf(check.Verdict, *chosen, keySource);
    NameSigner(context, *chosen, check);
    return check;
}

TSignatureCheck VerifyIn(gpgme_ctx_t context, const TOpenPgpVerification& verification,
                         const std::string& keySource) {
    const bool clearSigned = verification.Signature.empty();
    const std::string& signatureName = clearSigned ? verification.File : verification.Signature;
    if (!clearSigned && IsClearSignedFile(signatureName))
        throw TSignatureError(
            signatureName + ": a clear-signed file, not the signature of another: check it alone");
    // Bytes read already stand for File, as the signed text or the clear-signed file.
    std::optional<TFileData> signatureFile;
    if (!clearSigned || !verification.FileBytes)
        signatureFile.emplace(signatureName);
    std::optional<TFileData> signedFile;
    if (!clearSigned && !verification.FileBytes)
        signedFile.emplace(verification.File);
    const TData fileBytes =
        verification.FileBytes ? BorrowedData(*verification.FileBytes, verification.File) : TData();
    const gpgme_data_t signature = signatureFile ? signatureFile->Data() : fileBytes.get();
    const gpgme_data_t signedData = clearSigned  ? nullptr
                                    : signedFile ? signedFile->Data()
                                                 : fileBytes.get();
    TData text = MemoryData();
    // GPGME ignores SIGPIPE: a gpg that stops reading early (a malformed signature ahead of a
    // large file) gives an error here, not the end of the program.
    const gpgme_error_t error =
        gpgme_op_verify(context, signature, signedData, clearSigned ? text.get() : nullptr);
    const gpgme_verify_result_t result = gpgme_op_verify_result(context);
    if (error || result == nullptr || result->signatures == nullptr)
        throw TSignatureError(signatureName + ": not an OpenPGP signature, or a damaged one" +
                              Reason(error));
    TSignatureCheck check = Judge(context, result->signatures, keySource);
    if (clearSigned && verification.SignedText != nullptr &&
        check.Verdict == TSignatureVerdict::Good)
        *verification.SignedText = TakeText(std::move(text));
    return check;
}

} // namespace

bool IsOpenPgpSignature(std::string_view head) {
    return WithoutLeadingSpace(head).starts_with(kArmoredSignature) || IsSignaturePacket(head);
}

bool IsClearSigned(std::string_view head) {
    return WithoutLeadingSpace(head).starts_with(kClearSigned);
}

bool IsOpenPgpSignatureFile(const std::string& path) {
    return IsOpenPgpSignature(FileHead(path));
}

bool IsClearSignedFile(const std::string& path) {
    return IsClearSigned(FileHead(path));
}

TSignatureCheck VerifyOpenPgp(const TOpenPgpVerification& verification) {
    if (verification.KeyFile.empty()) {
        const TContext context = NewContext({}, verification.GpgProgram);
        return VerifyIn(context.get(), verification, "your keyring");
    }
    const TTemporaryGnupgHome home;
    const TContext context = NewContext(home.Path(), verification.GpgProgram);
    ImportKeys(context.get(), verification.KeyFile);
    return VerifyIn(context.get(), verification, verification.KeyFile);
}

} // namespace velsign
