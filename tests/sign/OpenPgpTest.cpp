/*
 * Tests OpenPGP signature checking against a real gpg. A fixture builds its keys and signatures
 * once per suite: Ed25519 and RSA keys, an expired key, a revoked key, and one payload signed as
 * detached armored, detached binary and clear-signed files. Each test passes these files to
 * VerifyOpenPgp and checks the verdict, signer, fingerprint, UTC time and problem text. Other
 * tests cover bytes passed in place of the file, files holding several signatures, the user's
 * keyring left unchanged, no gpg home or agent left behind, and malformed inputs throwing
 * TSignatureError with the file's name. The detection helpers get hand-made first bytes, and the
 * machine's InRelease files are verified when present.
 */
#include "sign/OpenPgp.h"
#include "sign/GpgSigners.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glob.h>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using velsign::TOpenPgpVerification;
using velsign::TSignatureCheck;
using velsign::TSignatureError;
using velsign::TSignatureVerdict;
using velsign::VerifyOpenPgp;

namespace {

// Copies every byte unchanged into the string, so binary signatures survive the substr and
// concatenation done on them below.
std::string ReadText(const std::string& name) {
    const auto bytes = ReadAllBytes(name);
    return std::string(bytes.begin(), bytes.end());
}

// The inverse of ReadText: the string's chars are written out as raw bytes.
void WriteText(const std::string& name, const std::string& text) {
    WriteAllBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// A copy of `from` with the byte at `at` changed.
void CopyWithOneByteChanged(const std::string& from, const std::string& to, std::size_t at) {
    // Reads the whole source file; the flip below works on that copy in memory.
    auto bytes = ReadAllBytes(from);
    // XOR with 0x01 always yields a different byte, so the copy differs in exactly one position.
    // For example, 'e' (0x65) becomes 'd' (0x64). at() throws std::out_of_range when `at` is past
    // the end.
    bytes.at(at) ^= 0x01;
    WriteAllBytes(to, bytes);
}

// Reads "YYYY-MM-DD HH:MM:SS" as a UTC time. On a parse failure it returns 0, which is decades
// from now, so ExpectGood's one-hour check fails instead of passing by accident.
std::time_t ParsedUtc(const std::string& text) {
    std::tm parts{};
    std::istringstream in(text);
    in >> std::get_time(&parts, "%Y-%m-%d %H:%M:%S");
    // timegm reads the fields as UTC whatever TZ says. mktime would shift them by the local
    // offset.
    return in.fail() ? 0 : ::timegm(&parts);
}

// Sets an environment variable for one scope; unset when `value` is null.
class TEnvironmentSetting {
public:
    // The old value is saved before anything is changed, so the destructor can put it back.
    TEnvironmentSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Restores the saved value, or unsets the variable when it was absent before, so the scope
    // leaves the environment as it found it.
    ~TEnvironmentSetting() {
        if (old_.has_value())
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    // A copy would restore the variable a second time, after some later setting had been made, so
    // copying is disabled.
    TEnvironmentSetting(const TEnvironmentSetting&) = delete;
    TEnvironmentSetting& operator=(const TEnvironmentSetting&) = delete;

private:
    std::string name_;
    // Empty means the variable was unset. This is kept apart from a variable set to an empty
    // string.
    std::optional<std::string> old_;
};

// Every entry below `folder`; for a file, its modification time and a hash of its bytes. A
// folder's own time is left out: gpg's lock files come and go in it.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    // Ordered map, so two snapshots compare equal only when they hold the same paths with the same
    // values.
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // A folder counts only by being there. Its time would change as gpg's lock files come and
        // go.
        if (entry.is_directory()) {
            entries[entry.path().string()] = "folder";
            continue;
        }
        // Raw tick count of the file time; it only has to compare equal between two snapshots in
        // one run.
        const auto time = std::filesystem::last_write_time(entry.path()).time_since_epoch();
        // The whole file is read for std::hash. This is enough to notice a rewrite within one
        // process, not a cryptographic digest.
        const std::string bytes = ReadText(entry.path().string());
        entries[entry.path().string()] =
            std::to_string(time.count()) + " " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return entries;
}

// A gpg that runs the real one and then notes in `log` whether a gpg-agent has made its
// socket in the home it was given.
void WriteAgentWatchingGpg(const std::string& script, const std::string& log) {
    // The loop keeps the argument that follows --homedir. The script then runs gpg from PATH with
    // every argument and keeps its exit status, so callers see gpg's own result. Finally -S tests
    // for an agent socket in that home after gpg has returned.
    WriteText(script, "#!/bin/sh\n"
                      "home=\n"
                      "previous=\n"
                      "for argument; do\n"
                      "  [ \"$previous\" = --homedir ] && home=$argument\n"
                      "  previous=$argument\n"
                      "done\n"
                      "gpg \"$@\"\n"
                      "status=$?\n"
                      "[ -S \"$home/S.gpg-agent\" ] && echo \"agent in $home\" >>" +
                          log +
                          "\n"
                          "exit $status\n");
    // The script is made executable by its owner so VerifyOpenPgp can run it as its GpgProgram.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

// Each user ID is also the Signer string that checks expect back from VerifyOpenPgp.
const std::string kAlice = "Alice Ed <alice@example.org>";
const std::string kBob = "Bob Rsa <bob@example.org>";
const std::string kCarol = "Carol Other <carol@example.org>";
const std::string kDave = "Dave Expired <dave@example.org>";
const std::string kEve = "Eve Revoked <eve@example.org>";

// A line starting with a dash shows that a clear-signed text comes back unescaped.
const std::string kPayload = "Release notes\n- a line with a dash\nlast line\n";

// All tests share one gpg home, one set of keys and one set of signature files through the static
// members below.
class OpenPgpVerify : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Every test reads the files and fingerprints
    // made here.
    static void SetUpTestSuite() {
        gpg_ = std::make_unique<TGpgSigners>();
        WriteText(File("payload.txt"), kPayload);
        // NewKey returns the fingerprint; Alice's key goes to an .asc file, Bob's to a .gpg file.
        alice_ = gpg_->NewKey(kAlice, "ed25519", "alice.asc");
        bob_ = gpg_->NewKey(kBob, "rsa3072", "bob.gpg");
        // Carol's key never signs anything. Her key file serves as one that lacks the signer's
        // key.
        gpg_->NewKey(kCarol, "ed25519", "carol.asc");
        // Makes payload.txt.alice.asc and .sig and payload.txt.bob.asc and .sig: one armored and
        // one binary detached signature per key.
        for (const auto& [who, fingerprint] : {std::pair{"alice", alice_}, {"bob", bob_}}) {
            const std::string stem = File("payload.txt.") + who;
            gpg_->Sign(fingerprint, "--armor --detach-sign", File("payload.txt"), stem + ".asc");
            gpg_->Sign(fingerprint, "--detach-sign", File("payload.txt"), stem + ".sig");
        }
        // Only Alice clear-signs; these are the bytes that
        // ClearSignedFileIsGoodAndGivesBackItsText reads back.
        gpg_->Sign(alice_, "--clearsign", File("payload.txt"), File("clearsigned.txt"));

        // Made and used in 2020 with a day to live: expired today.
        const std::string past = "--faked-system-time 20200101T000000!";
        // Made at 2020-01-01 00:00 with one day to live. The signature at 12:00 falls inside that
        // day, and it is the time that SignatureTimeIsGivenInUtc expects.
        dave_ = gpg_->NewKey(kDave, "ed25519", "dave.asc", past, "1d");
        gpg_->Sign(dave_, "--detach-sign", File("payload.txt"), File("payload.txt.dave.sig"),
                   "--faked-system-time 20200101T120000!");

        // Eve signs before her key is revoked, so the signature itself is sound and only the key's
        // state can refuse it.
        eve_ = gpg_->NewKey(kEve, "ed25519", "eve.asc");
        gpg_->Sign(eve_, "--detach-sign", File("payload.txt"), File("payload.txt.eve.sig"));
        // gpg keeps a revocation certificate for each key, its armor line guarded by a colon.
        const std::string certificate = gpg_->Home() + "/openpgp-revocs.d/" + eve_ + ".rev";
        // sed strips the leading colon from any line that starts with one, making the certificate
        // importable.
        CommandOutput("sed -i 's/^://' " + certificate);
        // The import revokes Eve's key in the shared home. Re-exporting then rewrites eve.asc with
        // the revocation.
        gpg_->Gpg("--import " + certificate);
        gpg_->Export(eve_, "eve.asc");
    }
    // Dropping the signers object here ends whatever state it holds for the suite.
    static void TearDownTestSuite() { gpg_.reset(); }

    // Every name resolves inside the signers' folder, where setup wrote its files.
    static std::string File(const std::string& name) { return gpg_->File(name); }

    // Detached check with every other field of the request left at its default.
    static TSignatureCheck Verify(const std::string& file, const std::string& signature,
                                  const std::string& keyFile) {
        return VerifyOpenPgp({.File = file, .Signature = signature, .KeyFile = keyFile});
    }

    // The Problem string is streamed on failure, so a wrong verdict shows gpg's reason.
    static void ExpectGood(const TSignatureCheck& check, const std::string& signer,
                           const std::string& fingerprint) {
        EXPECT_EQ(check.Verdict, TSignatureVerdict::Good) << check.Problem;
        EXPECT_EQ(check.Format, "OpenPGP");
        EXPECT_EQ(check.Signer, signer);
        EXPECT_EQ(check.Fingerprint, fingerprint);
        EXPECT_EQ(check.Problem, "");
        // Signatures passed here were made during suite setup, so their time must fall within an
        // hour (3600 s) of now.
        EXPECT_LT(std::abs(std::difftime(ParsedUtc(check.Time), std::time(nullptr))), 3600.0)
            << check.Time;
    }

    // One gpg instance per suite, shared by every test through the fixture.
    static inline std::unique_ptr<TGpgSigners> gpg_;
    // Fingerprints returned by NewKey, compared with check.Fingerprint.
    static inline std::string alice_, bob_, dave_, eve_;
};

TEST_F(OpenPgpVerify, DetachedSignaturesArmoredOrBinaryAreGood) {
    struct TCase {
        std::string signature, keyFile, signer, fingerprint;
    } cases[] = {
        {"payload.txt.alice.asc", "alice.asc", kAlice, alice_},
        {"payload.txt.alice.sig", "alice.asc", kAlice, alice_},
        {"payload.txt.bob.asc", "bob.gpg", kBob, bob_},
        {"payload.txt.bob.sig", "bob.gpg", kBob, bob_},
    };
    // Each key is checked with both an armored and a binary detached signature.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        ExpectGood(Verify(File("payload.txt"), File(c.signature), File(c.keyFile)), c.signer,
                   c.fingerprint);
    }
}

TEST_F(OpenPgpVerify, ClearSignedFileIsGoodAndGivesBackItsText) {
    // Receives the signed text through the SignedText pointer.
    std::string text;
    const auto check = VerifyOpenPgp(
        {.File = File("clearsigned.txt"), .KeyFile = File("alice.asc"), .SignedText = &text});
    ExpectGood(check, kAlice, alice_);
    // Equality with kPayload shows the dash-escaped line came back as it was written.
    EXPECT_EQ(text, kPayload);
}

// Bytes read already are verified in place of the file they name, which is not read again.
TEST_F(OpenPgpVerify, BytesReadAlreadyAreWhatIsVerified) {
    // The clear-signed file's bytes, passed as FileBytes for the clear-signed cases.
    const std::string clear = ReadText(File("clearsigned.txt"));
    std::string changedClear = clear;
    // Changes the 'd' of "dash" inside the signed body to 'D'.
    changedClear[changedClear.find("dash")] = 'D';
    std::string changedPayload = kPayload;
    // Changes the 'R' of "Release" to 'r', one byte outside the armor.
    changedPayload[0] = 'r';
    struct TCase {
        const char* name;
        std::string file, signature, bytes;
        TSignatureVerdict verdict;
    } cases[] = {
        {"detached, file gone", "gone.txt", "payload.txt.alice.asc", kPayload,
         TSignatureVerdict::Good},
        {"detached, bytes changed", "payload.txt", "payload.txt.alice.asc", changedPayload,
         TSignatureVerdict::Bad},
        {"clear-signed, file gone", "gone.txt", "", clear, TSignatureVerdict::Good},
        {"clear-signed, bytes changed", "clearsigned.txt", "", changedClear,
         TSignatureVerdict::Bad},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // In the "file gone" cases, gone.txt does not exist, so a Good verdict shows the path was
        // never opened. An empty signature asks for a clear-signed check.
        const auto check = VerifyOpenPgp({.File = File(c.file),
                                          .FileBytes = c.bytes,
                                          .Signature = c.signature.empty() ? "" : File(c.signature),
                                          .KeyFile = File("alice.asc")});
        EXPECT_EQ(check.Verdict, c.verdict) << check.Problem;
    }
}

TEST_F(OpenPgpVerify, OneChangedByteIsBad) {
    // Byte 3 of "Release notes" is 'e' (0x65); it becomes 'd' (0x64).
    CopyWithOneByteChanged(File("payload.txt"), File("changed.txt"), 3);
    for (const auto* signature : {"payload.txt.alice.asc", "payload.txt.bob.sig"}) {
        SCOPED_TRACE(signature);
        const auto check =
            Verify(File("changed.txt"), File(signature),
                   File(std::string(signature).ends_with("asc") ? "alice.asc" : "bob.gpg"));
        EXPECT_EQ(check.Verdict, TSignatureVerdict::Bad);
        // The problem text must say the data changed, not merely that the check failed.
        EXPECT_NE(check.Problem.find("changed after signing"), std::string::npos) << check.Problem;
    }

    const std::string clear = ReadText(File("clearsigned.txt"));
    // The flipped byte is the 'l' of "last line", inside the signed body, so the armor still
    // parses and the verdict turns on the content.
    CopyWithOneByteChanged(File("clearsigned.txt"), File("changed-clear.txt"),
                           clear.find("last line"));
    // A sentinel value: if VerifyOpenPgp wrote through the pointer on a bad signature, this string
    // would change.
    std::string text = "untouched";
    const auto check = VerifyOpenPgp(
        {.File = File("changed-clear.txt"), .KeyFile = File("alice.asc"), .SignedText = &text});
    EXPECT_EQ(check.Verdict, TSignatureVerdict::Bad);
    EXPECT_EQ(text, "untouched") << "the text of a bad signature is never handed out";
}

// For an unknown key, Signer is empty, yet the fingerprint still comes from the signature. For
// expired and revoked keys both come back.
TEST_F(OpenPgpVerify, KeysThatCannotVouchForTheSignatureSayWhy) {
    struct TCase {
        std::string signature, keyFile;
        TSignatureVerdict verdict;
        std::string signer, fingerprint, problem;
    } cases[] = {
        {"payload.txt.alice.sig", "carol.asc", TSignatureVerdict::UnknownKey, "", alice_,
         "not in " + File("carol.asc")},
        {"payload.txt.dave.sig", "dave.asc", TSignatureVerdict::ExpiredKey, kDave, dave_,
         "expired"},
        {"payload.txt.eve.sig", "eve.asc", TSignatureVerdict::RevokedKey, kEve, eve_, "revoked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature + " " + c.keyFile);
        const auto check = Verify(File("payload.txt"), File(c.signature), File(c.keyFile));
        EXPECT_EQ(check.Verdict, c.verdict);
        EXPECT_EQ(check.Signer, c.signer);
        EXPECT_EQ(check.Fingerprint, c.fingerprint);
        EXPECT_NE(check.Problem.find(c.problem), std::string::npos) << check.Problem;
    }
}

TEST_F(OpenPgpVerify, SignatureTimeIsGivenInUtc) {
    {
        // TZ "JST-9" is nine hours ahead of UTC, so a local rendering would give 21:00 instead of
        // 12:00. The scope ends, restoring TZ, before the last tzset reloads it for later tests.
        const TEnvironmentSetting zone("TZ", "JST-9");
        ::tzset();
        EXPECT_EQ(Verify(File("payload.txt"), File("payload.txt.dave.sig"), File("dave.asc")).Time,
                  "2020-01-01 12:00:00");
    }
    ::tzset();
}

// Several signatures in one file, as the archive's InRelease files carry: one bad signature
// refuses the file, even after a good one; a key missing for one of them does not.
TEST_F(OpenPgpVerify, SeveralSignaturesAreRefusedWhenAnyIsBad) {
    // Bob signs a different file, so his signature cannot match payload.txt.
    WriteText(File("other.txt"), "another file\n");
    gpg_->Sign(bob_, "--detach-sign", File("other.txt"), File("other.txt.bob.sig"));
    // A keyring file holding both keys, so both signatures in a joined file can be checked.
    gpg_->Gpg("--output " + File("alice-and-bob.gpg") + " --export " + alice_ + " " + bob_);
    // Binary signature packets can follow one another, so plain concatenation makes a file with
    // two signatures.
    const auto joined = [&](const std::string& name, const std::string& first,
                            const std::string& second) {
        WriteText(File(name), ReadText(File(first)) + ReadText(File(second)));
        return File(name);
    };
    const std::string bothGood = joined("both.sig", "payload.txt.alice.sig", "payload.txt.bob.sig");
    const std::string oneBad = joined("one-bad.sig", "payload.txt.alice.sig", "other.txt.bob.sig");

    // With Alice's key alone, Bob's signature is only missing its key, which does not refuse the
    // file. Alice is the reported signer.
    ExpectGood(Verify(File("payload.txt"), bothGood, File("alice.asc")), kAlice, alice_);
    ExpectGood(Verify(File("payload.txt"), bothGood, File("alice-and-bob.gpg")), kAlice, alice_);
    // With both keys, Bob's mismatching signature turns the whole file Bad even after Alice's good
    // one. Its fingerprint is the one reported.
    const auto check = Verify(File("payload.txt"), oneBad, File("alice-and-bob.gpg"));
    EXPECT_EQ(check.Verdict, TSignatureVerdict::Bad);
    EXPECT_EQ(check.Fingerprint, bob_);
}

TEST_F(OpenPgpVerify, WithoutAKeyFileTheUsersKeyringIsReadAndNeverChanged) {
    // Stands in for the user's home directory during the checks.
    TempDir home;
    const std::string gnupg = home.File(".gnupg");
    // An owner-only keyring holding Alice's key alone. --no-autostart keeps this setup step from
    // starting an agent of its own.
    CommandOutput("mkdir -m 700 " + gnupg + " && gpg --homedir " + gnupg +
                  " --batch --quiet --no-autostart --import " + File("alice.asc") + " 2>/dev/null");
    // A user who lets gpg fetch missing keys: a check still never starts dirmngr for it.
    WriteText(gnupg + "/gpg.conf", "auto-key-retrieve\nkeyserver hkps://keys.example.org\n");
    // Taken after setup, so only what the checks change can show up in the comparison.
    const auto before = Snapshot(home.Path());
    {
        // GNUPGHOME is unset, so gpg falls back to $HOME/.gnupg, which is the temporary keyring.
        const TEnvironmentSetting user("HOME", home.Path().c_str());
        const TEnvironmentSetting noHome("GNUPGHOME", nullptr);
        // An empty KeyFile makes VerifyOpenPgp use the user's keyring.
        ExpectGood(Verify(File("payload.txt"), File("payload.txt.alice.sig"), ""), kAlice, alice_);
        // Bob's key was never imported into this keyring, so his signature has no key.
        EXPECT_EQ(Verify(File("payload.txt"), File("payload.txt.bob.sig"), "").Verdict,
                  TSignatureVerdict::UnknownKey)
            << "only the user's keyring is consulted";
        // Given a key file, Bob's signature is good in the same environment, so the user's keyring
        // is not needed for it.
        ExpectGood(Verify(File("payload.txt"), File("payload.txt.bob.sig"), File("bob.gpg")), kBob,
                   bob_);
    }
    // Any file added, removed or rewritten under the fake home would change the snapshot.
    EXPECT_EQ(Snapshot(home.Path()), before);
}

TEST_F(OpenPgpVerify, ItsGnupgHomeIsRemovedAndNoDaemonOutlivesIt) {
    // `temporary` becomes TMPDIR for the checks; `watch` holds the wrapper script and its log.
    TempDir temporary, watch;
    WriteAgentWatchingGpg(watch.File("gpg"), watch.File("agents.log"));
    const TEnvironmentSetting folder("TMPDIR", temporary.Path().c_str());
    // Only this call runs through the watching wrapper; the calls below use the default gpg.
    ExpectGood(VerifyOpenPgp({.File = File("payload.txt"),
                              .Signature = File("payload.txt.bob.asc"),
                              .KeyFile = File("bob.gpg"),
                              .GpgProgram = watch.File("gpg")}),
               kBob, bob_);
    // The payload is not a key, so the check throws. The home must be cleaned up on this failing
    // path too.
    EXPECT_THROW(Verify(File("payload.txt"), File("payload.txt.bob.asc"), File("payload.txt")),
                 TSignatureError);
    // gpg refuses a damaged signature while still holding its lock files in the home.
    const std::string binary = ReadText(File("payload.txt.bob.sig"));
    // The first 40 bytes of Bob's binary signature: a packet cut short.
    WriteText(File("damaged.sig"), binary.substr(0, 40));
    // Ten refusals in a row; a home left behind by any one of them shows up below.
    for (int attempt = 0; attempt < 10; ++attempt)
        EXPECT_THROW(Verify(File("payload.txt"), File("damaged.sig"), File("bob.gpg")),
                     TSignatureError);
    // Nothing may remain in TMPDIR after both the good check and the refused ones.
    EXPECT_TRUE(temporary.Entries().empty());
    // An empty log means the wrapper found no agent socket in the home it was given.
    EXPECT_EQ(ReadText(watch.File("agents.log")), "");
}

TEST_F(OpenPgpVerify, MalformedInputsAreRefusedWithTheirMessage) {
    const std::string armored = ReadText(File("payload.txt.alice.asc"));
    // Half of an armored signature, cut mid-way through its Base64.
    WriteText(File("truncated.asc"), armored.substr(0, armored.size() / 2));
    const std::string binary = ReadText(File("payload.txt.bob.sig"));
    WriteText(File("truncated.sig"), binary.substr(0, 40));
    WriteText(File("minisign.sig"), "untrusted comment: signature from minisign secret key\n"
                                    "RUQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n");
    // 4 << 20 is 4,194,304 bytes. Even with a large signed file, the wrong signature format is the
    // error reported.
    WriteText(File("large.bin"), std::string(std::size_t{4} << 20, 'x'));
    WriteText(File("ssh.pub"), "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIMmXcVyvwV0BjsXcHV8QBfPjgXvN"
                               "jpuPdMqnNWkxwk5G user@host\n");
    WriteText(File("empty.asc"), "");

    struct TCase {
        std::string name, file, signature, keyFile, gpgProgram, message;
    } cases[] = {
        {"truncated armored signature", "payload.txt", "truncated.asc", "alice.asc", "",
         File("truncated.asc") + ": not an OpenPGP signature"},
        {"truncated binary signature", "payload.txt", "truncated.sig", "bob.gpg", "",
         File("truncated.sig") + ": not an OpenPGP signature"},
        {"another format's signature", "payload.txt", "minisign.sig", "alice.asc", "",
         File("minisign.sig") + ": not an OpenPGP signature"},
        {"another format's signature of a large file", "large.bin", "minisign.sig", "alice.asc", "",
         File("minisign.sig") + ": not an OpenPGP signature"},
        {"a clear-signed file as the signature of another", "payload.txt", "clearsigned.txt",
         "alice.asc", "",
         File("clearsigned.txt") + ": a clear-signed file, not the signature of another"},
        {"a file that is not clear-signed", "payload.txt", "", "alice.asc", "",
         File("payload.txt") + ": not an OpenPGP signature"},
        {"SSH public key as the key", "payload.txt", "payload.txt.alice.sig", "ssh.pub", "",
         File("ssh.pub") + ": no OpenPGP public key in this file"},
        {"empty key file", "payload.txt", "payload.txt.alice.sig", "empty.asc", "",
         File("empty.asc") + ": no OpenPGP public key in this file"},
        {"missing key file", "payload.txt", "payload.txt.alice.sig", "none.asc", "",
         "Cannot open file " + File("none.asc")},
        {"missing signed file", "none.txt", "payload.txt.alice.sig", "alice.asc", "",
         "Cannot open file " + File("none.txt")},
        {"missing signature", "payload.txt", "none.sig", "alice.asc", "",
         "Cannot open file " + File("none.sig")},
        {"no gpg program", "payload.txt", "payload.txt.alice.sig", "alice.asc", "/nonexistent/gpg",
         "install the package gnupg"},
    };
    // Each case must throw; any return counts as a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            VerifyOpenPgp({.File = File(c.file),
                           .Signature = c.signature.empty() ? "" : File(c.signature),
                           .KeyFile = File(c.keyFile),
                           .GpgProgram = c.gpgProgram});
            ADD_FAILURE() << "accepted";
        } catch (const TSignatureError& error) {
            // Substring match, so the message may carry more, but it must contain the expected
            // part, which usually names the file at fault.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST_F(OpenPgpVerify, SignatureFilesAreToldByTheirFirstBytes) {
    // Dave's expired-key signature is still detected as a signature; detection looks only at the
    // bytes.
    for (const auto* name : {"payload.txt.alice.asc", "payload.txt.alice.sig",
                             "payload.txt.bob.sig", "payload.txt.dave.sig"})
        EXPECT_TRUE(velsign::IsOpenPgpSignatureFile(File(name))) << name;
    // Key files, plain text and a clear-signed file are not detached signatures. A missing file
    // ("none") gives false instead of throwing.
    for (const auto* name : {"payload.txt", "clearsigned.txt", "bob.gpg", "alice.asc", "none"})
        EXPECT_FALSE(velsign::IsOpenPgpSignatureFile(File(name))) << name;
    EXPECT_TRUE(velsign::IsClearSignedFile(File("clearsigned.txt")));
    EXPECT_FALSE(velsign::IsClearSignedFile(File("payload.txt.alice.asc")));
}

// The detectors get only a file's first bytes. Blank lines before the armor are skipped, other
// text before it is not, and input too short to judge yields false.
TEST(OpenPgpDetect, SignaturesAndClearSignedTextsByTheirFirstBytes) {
    using namespace std::string_literals;
    struct TCase {
        std::string name, head;
        bool signature, clearSigned;
    } cases[] = {
        {"armored", "-----BEGIN PGP SIGNATURE-----\n\niHUEABYKAB0WIQ", true, false},
        {"armored after blank lines", "\r\n\n-----BEGIN PGP SIGNATURE-----\n", true, false},
        {"clear-signed", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n", false, true},
        {"old format, one-octet length", "\x88\x75\x04\x00"s, true, false},
        {"old format, two-octet length", "\x89\x01\xb3\x04\x00"s, true, false},
        {"old format, four-octet length", "\x8a\x00\x00\x01\xb3\x04"s, true, false},
        {"new format", "\xc2\x75\x04\x00"s, true, false},
        {"new format, two-octet length", "\xc2\xc0\x10\x04"s, true, false},
        {"version 3", "\x88\x46\x03\x05"s, true, false},
        {"public key packet", "\x99\x01\x0d\x04"s, false, false},
        {"new format public key", "\xc6\x33\x04"s, false, false},
        {"partial length", "\xc2\xe0\x04"s, false, false},
        {"unknown version", "\x88\x75\x09"s, false, false},
        {"PNG image", "\x89PNG\r\n\x1a\n"s, false, false},
        {"header only", "\x88"s, false, false},
        {"public key armor", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n", false, false},
        {"SSH signature", "-----BEGIN SSH SIGNATURE-----\n", false, false},
        {"minisign", "untrusted comment: minisign\n", false, false},
        {"text before the armor", "Hello\n-----BEGIN PGP SIGNATURE-----\n", false, false},
        {"empty", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both detectors see every head, so no input counts as both a signature and a clear-signed
        // text.
        EXPECT_EQ(velsign::IsOpenPgpSignature(c.head), c.signature);
        EXPECT_EQ(velsign::IsClearSigned(c.head), c.clearSigned);
    }
}

// The archive's own InRelease files, as apt keeps them, against the archive keyring.
TEST(OpenPgpArchive, InReleaseFilesAreGoodAndRefusedWhenChanged) {
    const std::string keyring = "/usr/share/keyrings/debian-archive-keyring.gpg";
    glob_t found{};
    ::glob("/var/lib/apt/lists/*InRelease", 0, nullptr, &found);
    // The paths are copied out before globfree releases glob's own storage.
    const std::vector<std::string> lists(found.gl_pathv, found.gl_pathv + found.gl_pathc);
    ::globfree(&found);
    // Skips the test when the machine has no InRelease file or no archive keyring.
    if (lists.empty() || !std::filesystem::exists(keyring))
        GTEST_SKIP() << "no InRelease file or no archive keyring on this machine";

    TempDir copies;
    for (const auto& list : lists) {
        SCOPED_TRACE(list);
        std::string text;
        // Each InRelease file is clear-signed, so no separate signature is given.
        const auto check = VerifyOpenPgp({.File = list, .KeyFile = keyring, .SignedText = &text});
        EXPECT_EQ(check.Verdict, TSignatureVerdict::Good) << check.Problem;
        // The signer's user ID must carry the archive's name.
        EXPECT_NE(check.Signer.find("Debian"), std::string::npos) << check.Signer;
        // 40 hexadecimal characters, the length of a version 4 fingerprint's 20 bytes.
        EXPECT_EQ(check.Fingerprint.size(), 40u);
        // The SHA256 section must appear in the text handed back.
        EXPECT_NE(text.find("\nSHA256:\n"), std::string::npos);

        const std::string content = ReadText(list);
        // Flips the byte 200 bytes past the first "SHA256:" in a copy; the original list is not
        // changed.
        CopyWithOneByteChanged(list, copies.File("InRelease"), content.find("SHA256:") + 200);
        EXPECT_EQ(VerifyOpenPgp({.File = copies.File("InRelease"), .KeyFile = keyring}).Verdict,
                  TSignatureVerdict::Bad);
    }
}

} // namespace
