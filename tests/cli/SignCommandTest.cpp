// veltool verify, sign, sign-keygen and hash --check --signed-by, run as a user runs them, with
// minisign, signify-openbsd and ssh-keygen on the other side.

#include "Processes.h"
#include "sign/GpgSigners.h"
#include "sign/Minisign.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Gives each test a fresh temporary directory where both the reference tools and veltool run, with
// helpers to write, read and run commands there.
class SignCommands : public testing::Test {
protected:
    TempDir dir;

    // Every veltool run starts in the test's directory, so relative file names in arguments
    // resolve there.
    ProcessSetting In() const { return {.directory = dir.Path().string()}; }
    std::string File(const std::string& name) const { return dir.File(name); }
    void Write(const std::string& name, const std::string& text) const {
        WriteAllBytes(File(name), {text.begin(), text.end()});
    }
    std::string Read(const std::string& name) const {
        const auto bytes = ReadAllBytes(File(name));
        return {bytes.begin(), bytes.end()};
    }
    // Runs the command through the shell inside the single-quoted directory, discarding all its
    // output. Returns the exit status, or -1 when the shell did not exit normally, so such a
    // failure never equals 0.
    int Shell(const std::string& command) const {
        const int raw = std::system(
            ("cd '" + dir.Path().string() + "' && (" + command + ") >/dev/null 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // Veltool always runs here with empty standard input.
    ProcessResult Veltool(const std::vector<std::string>& arguments) const {
        return RunVeltool(arguments, "", In());
    }
};

// A good verdict prints who signed; anything else exits 1 and never says "Good".
void ExpectGood(const ProcessResult& result) {
    // Status 0 alone is not enough: the verdict text and a "Key: " line must both appear on
    // standard output.
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Good signature"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Key: "), std::string::npos) << result.out;
}
void ExpectRefused(const ProcessResult& result, const std::string& why) {
    // A refusal is status 1, no "Good" anywhere on standard output, and `why` in either stream,
    // since the two streams are searched together.
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(result.out.find("Good"), std::string::npos) << result.out;
    EXPECT_NE((result.out + result.err).find(why), std::string::npos) << result.out << result.err;
}

TEST_F(SignCommands, VerifyTellsEachFormatsVerdict) {
    ASSERT_EQ(Shell("minisign -G -W -p minisign.pub -s minisign.key && "
                    "signify-openbsd -G -n -p signify.pub -s signify.sec && "
                    "ssh-keygen -q -t ed25519 -N '' -f id && "
                    "echo \"alice@example.com $(cut -d' ' -f1,2 id.pub)\" > allowed_signers"),
              0);
    // One signing tool per case: the shell command that signs release.tar, the veltool arguments
    // that verify it, and a piece of text expected in the good verdict.
    struct Case {
        std::string name;
        std::string sign;
        std::vector<std::string> verify;
        std::string signer; // as the format's own tool names who signed
    };
    // The signify case passes the key as text cut from signify.pub with -P, rather than naming the
    // file.
    const std::string signifyKey = Read("signify.pub").substr(38, 56);
    const std::vector<Case> cases = {
        {"minisign, found beside",
         "minisign -S -s minisign.key -m release.tar",
         {"verify", "-p", "minisign.pub", "release.tar"},
         "Trusted comment: timestamp:"},
        {"signify, key string, named signature",
         "signify-openbsd -S -s signify.sec -m release.tar -x release.signify",
         {"verify", "-P", signifyKey, "-x", "release.signify", "release.tar"},
         "Key: "},
        {"SSH, found beside",
         "ssh-keygen -Y sign -f id -n file release.tar",
         {"verify", "--allowed-signers", "allowed_signers", "-I", "alice@example.com",
          "release.tar"},
         "Signer: alice@example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("release.tar", "release 1.0\n");
        // Each case signs release 1.0, expects a good verdict naming the signer, then changes the
        // file and expects BAD signature from the same arguments.
        ASSERT_EQ(Shell(c.sign), 0);
        const auto good = Veltool(c.verify);
        ExpectGood(good);
        EXPECT_NE(good.out.find(c.signer), std::string::npos) << good.out;
        Write("release.tar", "release 1.1\n");
        ExpectRefused(Veltool(c.verify), "BAD signature");
        // Removes the signatures made beside release.tar (minisign's .minisig, ssh-keygen's .sig),
        // so the next case's lookup beside the file cannot find a stale one of another format.
        Shell("rm -f release.tar.*");
    }
}

TEST_F(SignCommands, VerifyRefusesWhatItCannotCheck) {
    ASSERT_EQ(Shell("minisign -G -W -p minisign.pub -s minisign.key && echo data > data && "
                    "minisign -S -s minisign.key -m data && echo x > plain"),
              0);
    // With no key given, or with both -p and -P, verify exits 2, not the refusal's 1.
    EXPECT_EQ(Veltool({"verify", "data"}).status, 2);
    EXPECT_EQ(Veltool({"verify", "-p", "minisign.pub", "-P", "RWQ", "data"}).status, 2);
    // plain has no signature beside it; the message lists every name that was looked for, in
    // order.
    ExpectRefused(
        Veltool({"verify", "-p", "minisign.pub", "plain"}),
        "no signature beside plain (plain.minisig or plain.sig or plain.asc or plain.gpg or "
        "plain.sign); name it with -x");
    // -x names a file that is not a signature of any kind veltool reads.
    ExpectRefused(Veltool({"verify", "-p", "minisign.pub", "-x", "plain", "data"}),
                  "not a signature veltool reads");
    // An allowed_signers file with a minisign signature is refused for its type, with advice on
    // which option fits.
    ExpectRefused(Veltool({"verify", "--allowed-signers", "minisign.pub", "-I", "alice", "-x",
                           "data.minisig", "data"}),
                  "a key of another type: data.minisig is a minisign signature, an allowed_signers "
                  "file checks SSH signatures; give -p or -P");
}

// Signatures gpg makes: detached beside the file (binary .sign as Debian publishes them, armored
// .asc), clear-signed, and the archive's own InRelease files against its keyring.
TEST_F(SignCommands, OpenPgpSignaturesAreCheckedWithTheKeyNamed) {
    TGpgSigners gpg;
    // NewKey's fingerprint is expected in every good verdict below, along with the user ID.
    const std::string fingerprint =
        gpg.NewKey("Release Signer <release@example.org>", "ed25519", "signer.asc");
    ASSERT_EQ(Shell("cp " + gpg.File("signer.asc") +
                    " . && echo one > SHA256SUMS && "
                    "cp SHA256SUMS notes && minisign -G -W -p minisign.pub -s minisign.key"),
              0);
    // Three forms from one key: a binary detached SHA256SUMS.sign, an armored notes.asc, and a
    // clear-signed notes.clear that carries its own text.
    gpg.Sign(fingerprint, "--detach-sign", File("SHA256SUMS"), File("SHA256SUMS.sign"));
    gpg.Sign(fingerprint, "--armor --detach-sign", File("notes"), File("notes.asc"));
    gpg.Sign(fingerprint, "--clearsign", File("notes"), File("notes.clear"));
    // SHA256SUMS and notes find their signature beside them by name; notes.clear is read as the
    // signed message itself.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"verify", "--key", "signer.asc", "SHA256SUMS"},
                                               {"verify", "--key", "signer.asc", "notes"},
                                               {"verify", "--key", "signer.asc", "notes.clear"}}) {
        const ProcessResult result = Veltool(arguments);
        ExpectGood(result);
        EXPECT_NE(result.out.find("Release Signer <release@example.org>"), std::string::npos);
        EXPECT_NE(result.out.find(fingerprint), std::string::npos) << result.out;
    }
    // A minisign key string given for an OpenPGP signature is refused by type.
    ExpectRefused(Veltool({"verify", "-P", "RWQ", "-x", "notes.asc", "notes"}),
                  "a key of another type: notes.asc is an OpenPGP signature; give --key or "
                  "--keyring, or neither for your own keyring");
    // --key must hold an OpenPGP public key; a minisign key file is refused by name.
    ExpectRefused(Veltool({"verify", "--key", "minisign.pub", "notes"}),
                  "minisign.pub: no OpenPGP public key in this file");
    // notes.asc is removed so that only the minisign signature is named with -x, which the OpenPGP
    // key cannot check.
    ASSERT_EQ(Shell("minisign -S -s minisign.key -m notes && rm notes.asc"), 0);
    ExpectRefused(Veltool({"verify", "--key", "signer.asc", "-x", "notes.minisig", "notes"}),
                  "a key of another type");
    Write("notes", "two\n");
    // A real signature over other bytes: SHA256SUMS.sign signs "one", while notes now holds "two".
    ExpectRefused(Veltool({"verify", "--key", "signer.asc", "-x", "SHA256SUMS.sign", "notes"}),
                  "BAD signature");

    // Checks every InRelease file apt has downloaded on the host against the Debian archive
    // keyring; with none present the loop checks nothing, but the directory must exist or
    // directory_iterator throws.
    const std::string lists = "/var/lib/apt/lists/";
    for (const auto& entry : std::filesystem::directory_iterator(lists))
        if (entry.path().string().ends_with("_InRelease"))
            ExpectGood(
                Veltool({"verify", "--keyring", "/usr/share/keyrings/debian-archive-keyring.gpg",
                         entry.path().string()}));
}

TEST_F(SignCommands, SignedWithOurKeysTheReferenceProgramsAgree) {
    ASSERT_EQ(
        Veltool({"sign-keygen", "-p", "ours.pub", "-s", "ours.key", "--no-passphrase"}).status, 0);
    struct stat secret {};
    ASSERT_EQ(::stat(File("ours.key").c_str(), &secret), 0);
    // The secret key must be readable and writable by its owner alone.
    EXPECT_EQ(secret.st_mode & 0777, 0600u);
    // A second sign-keygen onto existing key files exits 1 instead of replacing them.
    EXPECT_EQ(
        Veltool({"sign-keygen", "-p", "ours.pub", "-s", "ours.key", "--no-passphrase"}).status, 1);

    Write("notes.txt", "notes\n");
    ASSERT_EQ(Veltool({"sign", "-s", "ours.key", "notes.txt"}).status, 0);
    // minisign itself must accept the signature veltool made with its own key.
    EXPECT_EQ(Shell("minisign -Vm notes.txt -p ours.pub"), 0);
    ExpectGood(Veltool({"verify", "-p", "ours.pub", "notes.txt"}));
    const std::string first = Read("notes.txt.minisig");
    // Without -f an existing signature is refused and left byte for byte as it was.
    ExpectRefused(Veltool({"sign", "-s", "ours.key", "notes.txt"}), "exists; replace it with -f");
    EXPECT_EQ(Read("notes.txt.minisig"), first);
    EXPECT_EQ(Veltool({"sign", "-f", "-s", "ours.key", "notes.txt"}).status, 0);

    // An SSH key protected by a passphrase, which veltool reads from the file pass.
    ASSERT_EQ(Shell("ssh-keygen -q -t ed25519 -N 'open sesame' -f id && "
                    "echo \"alice@example.com $(cut -d' ' -f1,2 id.pub)\" > allowed_signers && "
                    "echo 'open sesame' > pass"),
              0);
    // -n sets the SSH signature namespace; ssh-keygen accepts the signature only under the same
    // namespace, git.
    ASSERT_EQ(Veltool({"sign", "-s", "id", "--pass-file", "pass", "-n", "git", "notes.txt"}).status,
              0);
    EXPECT_EQ(Shell("ssh-keygen -Y verify -f allowed_signers -I alice@example.com -n git -s "
                    "notes.txt.sig < notes.txt"),
              0);
    // A namespace has no meaning for a minisign key, so asking for one exits 2.
    EXPECT_EQ(Veltool({"sign", "-s", "ours.key", "-n", "git", "-f", "notes.txt"}).status, 2);

    ASSERT_EQ(Shell("signify-openbsd -G -n -p signify.pub -s signify.sec"), 0);
    // A signify secret key is recognised and refused with the key types veltool can sign with.
    ExpectRefused(Veltool({"sign", "-s", "signify.sec", "-f", "notes.txt"}),
                  "a signify secret key; veltool signs with minisign and ssh-ed25519 keys");
    // A public key given as the secret key matches neither type veltool signs with.
    ExpectRefused(Veltool({"sign", "-s", "signify.pub", "-f", "notes.txt"}),
                  "neither a minisign secret key nor an OpenSSH private key");
}

// A key of a cheap scrypt cost: sign-keygen's, minisign's own, takes 1 GiB and many seconds.
TEST_F(SignCommands, ProtectedKeyOpensWithItsPassphraseFileOnly) {
    const auto keys = velsign::GenerateMinisignKeys("correct horse", {524288, 16777216});
    Write("ours.pub", keys.PublicText);
    Write("ours.key", keys.SecretText);
    Write("notes.txt", "notes\n");
    Write("wrong", "incorrect horse\n");
    // A wrong passphrase must fail without leaving any signature file behind.
    ExpectRefused(Veltool({"sign", "-s", "ours.key", "--pass-file", "wrong", "notes.txt"}),
                  "wrong passphrase");
    EXPECT_FALSE(std::filesystem::exists(File("notes.txt.minisig")));
    Write("pass", "correct horse\n");
    ASSERT_EQ(Veltool({"sign", "-s", "ours.key", "--pass-file", "pass", "notes.txt"}).status, 0);
    // The signature made after opening the protected key must satisfy minisign.
    EXPECT_EQ(Shell("minisign -Vm notes.txt -p ours.pub"), 0);
}

class SignedList : public SignCommands {
protected:
    void SetUp() override {
        // Two minisign key pairs, only project's trusted by Check, and a checksum list of files a
        // and b.
        ASSERT_EQ(Shell("minisign -G -W -p project.pub -s project.key && "
                        "minisign -G -W -p other.pub -s other.key && "
                        "echo one > a && echo two > b && sha256sum a b > SHA256SUMS"),
                  0);
    }
    ProcessResult Check(const std::vector<std::string>& more = {}) const {
        // Every check trusts project.pub; `more` appends options such as --signature.
        std::vector<std::string> arguments = {"hash", "--check", "SHA256SUMS", "--signed-by",
                                              "project.pub"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return Veltool(arguments);
    }
    // No file of the list was looked at.
    static void ExpectNoFileChecked(const ProcessResult& result) {
        // No "a: " line means a, the list's first file, was never reported.
        EXPECT_EQ(result.out.find("a: "), std::string::npos) << result.out;
        EXPECT_NE(result.err.find("no file was checked"), std::string::npos) << result.err;
    }
};

TEST_F(SignedList, GoodSignatureThenTheFiles) {
    // The signature beside the list is found without naming it; both files pass only after the
    // good verdict.
    ASSERT_EQ(Shell("minisign -S -s project.key -m SHA256SUMS"), 0);
    const auto good = Check();
    ExpectGood(good);
    EXPECT_NE(good.out.find("a: OK\nb: OK\n"), std::string::npos) << good.out;

    // Moved away from the list, the signature must be named with --signature.
    Shell("mv SHA256SUMS.minisig elsewhere.minisig");
    ExpectGood(Check({"--signature", "elsewhere.minisig"}));

    Write("b", "changed\n");
    // The signature still holds, but b no longer matches its entry, so the run exits 1 and reports
    // b as FAILED.
    const auto changedFile = Check({"--signature", "elsewhere.minisig"});
    EXPECT_EQ(changedFile.status, 1);
    EXPECT_NE(changedFile.out.find("b: FAILED"), std::string::npos) << changedFile.out;
}

TEST_F(SignedList, NoFileIsCheckedWithoutAGoodSignature) {
    // With no signature beside the list, no file is checked and the message points to --signature.
    const auto missing = Check();
    ExpectRefused(missing, "no signature beside SHA256SUMS");
    ExpectRefused(missing, "; name it with --signature");
    EXPECT_EQ(missing.out.find("a: "), std::string::npos);

    // hash's --signed-by takes no allowed_signers file: the advice is verify's.
    ASSERT_EQ(Shell("ssh-keygen -q -t ed25519 -N '' -f id && "
                    "ssh-keygen -q -Y sign -f id -n file SHA256SUMS && cp id.pub project.pub"),
              0);
    const auto sshSigned = Check();
    ExpectRefused(sshSigned, "an SSH signature is checked with an allowed_signers file and a "
                             "principal; verify the list with veltool verify --allowed-signers");
    EXPECT_EQ(sshSigned.out.find("a: "), std::string::npos);
    // Removes the SSH signature and makes project a minisign key pair again, with -f writing over
    // the files.
    ASSERT_EQ(Shell("rm SHA256SUMS.sig && minisign -G -W -f -p project.pub -s project.key"), 0);

    // A signature by the other key is refused as Unknown key before any file is read.
    ASSERT_EQ(Shell("minisign -S -s other.key -m SHA256SUMS"), 0);
    const auto otherKey = Check();
    ExpectRefused(otherKey, "Unknown key");
    ExpectNoFileChecked(otherKey);

    // The list is signed and then rewritten with b's new checksum, so its bytes no longer match
    // the signature.
    ASSERT_EQ(Shell("minisign -S -s project.key -m SHA256SUMS && echo one > b && "
                    "sha256sum a b > SHA256SUMS"),
              0);
    const auto changedList = Check();
    ExpectRefused(changedList, "BAD signature");
    ExpectNoFileChecked(changedList);
}

// The list is read once: a list served afresh to a second reader (a pipe stands in for a file
// replaced between two reads) cannot have its files checked unverified.
TEST_F(SignedList, TheFilesAreCheckedFromTheListThatWasVerified) {
    // Signs the real list and keeps it as signed; writes a forged list matching b's new text
    // "forged"; puts a FIFO where the list was.
    ASSERT_EQ(Shell("minisign -S -s project.key -m SHA256SUMS && echo forged > b && "
                    "sha256sum a b > forged && mv SHA256SUMS signed && mkfifo SHA256SUMS"),
              0);
    const std::string signedList = Read("signed");
    const std::string forgedList = Read("forged");
    // Each reader that comes within the time is served the next list: the signed one to those
    // that verify, the forged one to a reader after them.
    std::thread server([&] {
        // The list is served twice signed, then forged; a checker that reads the list once and
        // checks files from those bytes never receives the forged copy.
        for (const std::string* list : {&signedList, &signedList, &forgedList}) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            int fd = -1;
            // A non-blocking open for writing fails until a reader has the FIFO open, so it
            // retries every 200 ms until a reader arrives or 3 seconds pass.
            while (fd < 0 && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                fd = ::open(File("SHA256SUMS").c_str(), O_WRONLY | O_NONBLOCK);
            }
            // No reader came in time: the checker has stopped opening the list, so serving ends.
            if (fd < 0)
                return;
            EXPECT_EQ(::write(fd, list->data(), list->size()), static_cast<ssize_t>(list->size()));
            ::close(fd);
        }
    });
    // Against the signed list, b (now "forged") fails; a good signature together with b FAILED
    // shows the files were checked from the verified bytes.
    const auto result = Check();
    // Joined before the checks, so the server's write has finished and it cannot outlive the lists
    // it reads.
    server.join();
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("Good signature"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("b: FAILED"), std::string::npos) << result.out;
}

// The Debian way: SHA256SUMS, SHA256SUMS.sign beside it, and the signer's OpenPGP key.
TEST_F(SignedList, AnOpenPgpSignedListIsCheckedWithItsKeyFile) {
    TGpgSigners gpg;
    // An RSA key exported to signer.gpg, named with --signed-by instead of a minisign key.
    const std::string fingerprint =
        gpg.NewKey("CD Signer <cd@example.org>", "rsa3072", "signer.gpg");
    ASSERT_EQ(Shell("cp " + gpg.File("signer.gpg") + " ."), 0);
    // A binary detached signature beside the list, found by its .sign name.
    gpg.Sign(fingerprint, "--detach-sign", File("SHA256SUMS"), File("SHA256SUMS.sign"));
    const auto good = Veltool({"hash", "--check", "SHA256SUMS", "--signed-by", "signer.gpg"});
    ExpectGood(good);
    EXPECT_NE(good.out.find("a: OK\nb: OK\n"), std::string::npos) << good.out;

    // Only the order of the lines changes, yet the bytes differ, so the signature fails and no
    // file is checked.
    ASSERT_EQ(Shell("sha256sum b a > SHA256SUMS"), 0);
    const auto changedList =
        Veltool({"hash", "--check", "SHA256SUMS", "--signed-by", "signer.gpg"});
    ExpectRefused(changedList, "BAD signature");
    ExpectNoFileChecked(changedList);
}

} // namespace
