// minisign's signatures and keys against the minisign program, both ways.

#include "sign/Minisign.h"
#include "SignSupport.h"

#include <ctime>

namespace {

using velsign::TSignatureVerdict;

// Cheap scrypt limits for keys made here; minisign reads whatever limits a key carries.
const velsign::TScryptCost kQuickCost = {524288, 16777216};

// Before each test, the real minisign program makes a key pair whose secret key has no password
// (-W), and a message file is written to sign.
class MinisignTest : public SignFolder {
protected:
    void SetUp() override {
        ASSERT_EQ(Shell("minisign -G -W -p minisign.pub -s minisign.key"), 0);
        Write("message", "Ship it.\n");
    }

    // Reads the public key and signature files, then checks the signature against the message.
    velsign::TSignatureCheck Verify(const std::string& publicKey, const std::string& signature) {
        return velsign::VerifyMinisign(velsign::ReadEd25519PublicKeyFile(Source(publicKey)),
                                       velsign::ParseMinisignSignature(Source(signature)),
                                       File("message"));
    }

    // The key id minisign writes in its public key's comment: hex digits without leading zeros.
    std::string KeyIdOfComment(const std::string& publicKey) {
        // The public key's first line is its untrusted comment. Its last space-separated word,
        // found by searching back from the first newline, is the key id.
        const std::string text = Read(publicKey);
        const std::size_t end = text.find('\n');
        const std::size_t start = text.rfind(' ', end) + 1;
        return text.substr(start, end - start);
    }
};

TEST_F(MinisignTest, MinisignsLegacyAndPrehashedSignaturesAreGood) {
    // "-l" asks minisign for a legacy signature over the file itself; an empty flag leaves its
    // default, a prehashed signature. The trusted comment set by -t must come back as Signer.
    for (const std::string legacy : {"-l", ""}) {
        SCOPED_TRACE(legacy.empty() ? "prehashed" : "legacy");
        ASSERT_EQ(Shell("minisign -S " + legacy +
                        " -s minisign.key -m message -t 'release 1.0' -x message.minisig"),
                  0);
        const auto check = Verify("minisign.pub", "message.minisig");
        EXPECT_EQ(check.Verdict, TSignatureVerdict::Good) << check.Problem;
        EXPECT_EQ(check.Signer, "release 1.0");
        EXPECT_EQ(check.Fingerprint, KeyIdOfComment("minisign.pub"));
    }
    // The key given as its Base64 line, as -P takes it.
    const std::string publicText = Read("minisign.pub");
    // The second line of the .pub file is the bare Base64 key, the form -P takes.
    const auto check = velsign::VerifyMinisign(
        velsign::Ed25519PublicKeyOfString(std::string(velsign::SplitLines(publicText)[1])),
        velsign::ParseMinisignSignature(Source("message.minisig")), File("message"));
    EXPECT_EQ(check.Verdict, TSignatureVerdict::Good);
}

TEST_F(MinisignTest, ChangedFileChangedCommentAndOtherKeyAreRefused) {
    // Without -x, minisign writes the signature to message.minisig.
    ASSERT_EQ(Shell("minisign -S -s minisign.key -m message -t 'release 1.0'"), 0);
    ASSERT_EQ(Shell("minisign -G -W -p other.pub -s other.key"), 0);
    const std::string signature = Read("message.minisig");

    const auto otherKey = Verify("other.pub", "message.minisig");
    EXPECT_EQ(otherKey.Verdict, TSignatureVerdict::UnknownKey);
    // The refusal names the key id the signature was actually made with.
    EXPECT_NE(otherKey.Problem.find(KeyIdOfComment("minisign.pub")), std::string::npos);

    std::string comment = signature;
    // 11 is the length of "release 1.0". The file's signature still matches, but the signature
    // over the trusted comment does not. Signer must stay empty because that comment can no longer
    // be trusted.
    comment.replace(comment.find("release 1.0"), 11, "release 9.9");
    Write("comment.minisig", comment);
    const auto changedComment = Verify("minisign.pub", "comment.minisig");
    EXPECT_EQ(changedComment.Verdict, TSignatureVerdict::Bad);
    EXPECT_EQ(changedComment.Problem, "the trusted comment was changed after signing");
    EXPECT_TRUE(changedComment.Signer.empty());

    Write("message", "Ship it!\n");
    const auto changedFile = Verify("minisign.pub", "message.minisig");
    EXPECT_EQ(changedFile.Verdict, TSignatureVerdict::Bad);
    EXPECT_EQ(changedFile.Problem, "the signature does not match the file");
}

TEST_F(MinisignTest, OurKeysAndSignaturesServeMinisign) {
    // Keys made here serve both ways, unprotected and protected. kQuickCost keeps the scrypt step
    // fast.
    for (const std::string passphrase : {"", "correct horse"}) {
        SCOPED_TRACE(passphrase.empty() ? "unprotected" : "protected");
        const auto keys = velsign::GenerateMinisignKeys(passphrase, kQuickCost);
        Write("ours.pub", keys.PublicText);
        Write("ours.key", keys.SecretText);
        EXPECT_EQ(KeyIdOfComment("ours.pub"), keys.KeyId);

        velsign::TMinisignSecretKey key;
        velsign::ReadMinisignSecretKey(
            Source("ours.key"), [&] { return passphrase; }, key);
        const std::time_t now = std::time(nullptr);
        // The trusted comment holds the timestamp passed in, the file's base name even though the
        // full path is signed, and "hashed".
        Write("message.minisig", velsign::SignMinisign(key, File("message"), now));
        // Success depends on the real minisign accepting our signature; -V looks for
        // message.minisig beside the message.
        EXPECT_EQ(Shell("minisign -Vm message -p ours.pub"), 0);
        EXPECT_EQ(velsign::ParseMinisignSignature(Source("message.minisig")).TrustedComment,
                  "timestamp:" + std::to_string(now) + "\tfile:message\thashed");

        // minisign opens our secret key with the passphrase, and we check what it signs.
        ASSERT_EQ(Shell("printf '%s\\n' '" + passphrase +
                        "' | minisign -S -s ours.key -m message -x theirs.minisig"),
                  0);
        // Writing minisign's signature to theirs.minisig leaves ours untouched, and then our
        // checker must accept it.
        EXPECT_EQ(Verify("ours.pub", "theirs.minisig").Verdict, TSignatureVerdict::Good);
    }
}

TEST_F(MinisignTest, SecretKeysOpenWithTheirPassphraseOnly) {
    // minisign leaves an unprotected key's checksum as zeros.
    velsign::TMinisignSecretKey unprotected;
    velsign::ReadMinisignSecretKey(
        Source("minisign.key"), [] { return std::string(); }, unprotected);
    // Signing with timestamp 0 still verifies, because minisign -V does not judge the time in the
    // trusted comment.
    Write("message.minisig", velsign::SignMinisign(unprotected, File("message"), 0));
    EXPECT_EQ(Shell("minisign -Vm message -p minisign.pub"), 0);

    // The key is protected with "right" and opened with "wrong". The error must name the file, and
    // it cannot tell a wrong passphrase apart from a damaged key.
    Write("ours.key", velsign::GenerateMinisignKeys("right", kQuickCost).SecretText);
    velsign::TMinisignSecretKey key;
    try {
        velsign::ReadMinisignSecretKey(
            Source("ours.key"), [] { return std::string("wrong"); }, key);
        FAIL() << "a wrong passphrase opened the key";
    } catch (const velsign::TSignatureError& error) {
        EXPECT_EQ(std::string(error.what()),
                  File("ours.key") + ": wrong passphrase, or a damaged secret key");
    }
}

} // namespace
