// SSH signatures against ssh-keygen -Y sign and -Y verify, both ways.

#include "SignSupport.h"
#include "sign/AllowedSigners.h"

#include <ctime>

namespace {

using velsign::TSignatureVerdict;

class SshSignatureTest : public SignFolder {
protected:
    // An ssh-keygen key pair "NAME" and "NAME.pub", and an allowed_signers line for it.
    void MakeKey(const std::string& name, const std::string& type,
                 const std::string& passphrase = "") {
        // The type is spliced into the command as it stands, so extra flags such as "-b 2048" can
        // ride along with it. An empty passphrase leaves the key unencrypted.
        ASSERT_EQ(Shell("ssh-keygen -q -t " + type + " -N '" + passphrase + "' -f " + name), 0);
        ASSERT_EQ(Shell("printf '%s %s\\n' " + name + "@example.com \"$(cut -d' ' -f1,2 " + name +
                        ".pub)\" >> allowed_signers"),
                  0);
    }

    velsign::TSignatureCheck Verify(const std::string& principal,
                                    const std::string& nameSpace = "file") {
        // Checks message.sig against message for the named principal in the given namespace. The
        // current time is passed as the moment of checking.
        return velsign::VerifySshSignature(
            velsign::ParseAllowedSigners(Source("allowed_signers")), principal, nameSpace,
            velsign::ParseSshSignature(Source("message.sig")), File("message"), std::time(nullptr));
    }

    // What ssh-keygen -l prints as the key's fingerprint.
    std::string Fingerprint(const std::string& publicKey) {
        // The second field of ssh-keygen -l output is the fingerprint. It is written to a file and
        // read back, and Fingerprint keeps only the first line.
        Shell("ssh-keygen -l -f " + publicKey + " | cut -d' ' -f2 > fingerprint");
        std::string text = Read("fingerprint");
        return text.substr(0, text.find('\n'));
    }
};

TEST_F(SshSignatureTest, SshKeygensSignaturesAreGoodForTheirSigner) {
    MakeKey("alice", "ed25519");
    MakeKey("bob", "rsa -b 2048");
    Write("message", "Ship it.\n");
    struct Case {
        std::string key, options;
    };
    // Four cases: each key type signs with its default hash and again with sha256 asked for
    // explicitly.
    for (const Case& signing :
         {Case{"alice", ""}, Case{"bob", ""}, Case{"bob", "-O hashalg=sha256"},
          Case{"alice", "-O hashalg=sha256"}}) {
        SCOPED_TRACE(signing.key + " " + signing.options);
        // Removes the previous case's signature first, so that each case verifies the one it just
        // made.
        ASSERT_EQ(Shell("rm -f message.sig && ssh-keygen -Y sign -f " + signing.key + " -n file " +
                        signing.options + " message"),
                  0);
        const auto check = Verify(signing.key + "@example.com");
        EXPECT_EQ(check.Verdict, TSignatureVerdict::Good) << check.Problem;
        EXPECT_EQ(check.Signer, signing.key + "@example.com");
        EXPECT_EQ(check.Fingerprint, Fingerprint(signing.key + ".pub"));

        // Any principal other than the signer has a key that does not match, so the verdict is
        // UnknownKey.
        const std::string other = signing.key == "alice" ? "bob" : "alice";
        EXPECT_EQ(Verify(other + "@example.com").Verdict, TSignatureVerdict::UnknownKey);
        // The right signer in the wrong namespace ("git" instead of "file") must give Bad.
        EXPECT_EQ(Verify(signing.key + "@example.com", "git").Verdict, TSignatureVerdict::Bad);
    }
    // At this point message.sig holds the last case's signature, alice with sha256, and one
    // changed character must break it.
    Write("message", "Ship it!\n");
    const auto changed = Verify("alice@example.com");
    EXPECT_EQ(changed.Verdict, TSignatureVerdict::Bad);
    EXPECT_EQ(changed.Problem, "the signature does not match the file");
}

TEST_F(SshSignatureTest, OurSignaturesPassSshKeygenVerify) {
    MakeKey("alice", "ed25519");
    MakeKey("locked", "ed25519", "open sesame");
    Write("message", "Ship it.\n");
    for (const std::string key : {"alice", "locked"}) {
        SCOPED_TRACE(key);
        // The passphrase callback answers "open sesame" for both keys; alice's key is unencrypted
        // and locked's needs it.
        const auto signingKey =
            velsign::OpenSshSigningKey(Source(key), [] { return std::string("open sesame"); });
        Write("message.sig", velsign::SignSsh(signingKey, "file", File("message")));
        EXPECT_EQ(Shell("ssh-keygen -Y verify -f allowed_signers -I " + key +
                        "@example.com -n file -s message.sig < message"),
                  0);
        // The same signature must fail ssh-keygen's check in another namespace (a nonzero exit
        // status).
        EXPECT_NE(Shell("ssh-keygen -Y verify -f allowed_signers -I " + key +
                        "@example.com -n git -s message.sig < message"),
                  0);
    }
    // A wrong passphrase for the encrypted key has to throw rather than give a signing key.
    EXPECT_THROW(velsign::OpenSshSigningKey(Source("locked"), [] { return std::string("no"); }),
                 velsign::TSignatureError);
}

TEST_F(SshSignatureTest, OnlyEd25519KeysSign) {
    MakeKey("bob", "rsa -b 2048");
    try {
        // Opening an RSA key is expected to throw. Reaching FAIL means it did not.
        velsign::OpenSshSigningKey(Source("bob"), [] { return std::string(); });
        FAIL() << "an RSA key signed";
    } catch (const velsign::TSignatureError& error) {
        // The error text has to name the key type that is accepted.
        EXPECT_NE(std::string(error.what()).find("ssh-ed25519 keys only"), std::string::npos);
    }
}

} // namespace
