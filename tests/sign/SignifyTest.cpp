// signify's detached signatures against the signify program.

#include "sign/Signify.h"
#include "SignSupport.h"

namespace {

using velsign::TSignatureVerdict;

class SignifyTest : public SignFolder {
protected:
    // Reads the public key and the detached signature in SHA256.sig, then checks that signature
    // against the current contents of SHA256. Each call therefore sees whatever the latest Write
    // left there.
    velsign::TSignatureCheck Verify(const std::string& publicKey) {
        return velsign::VerifySignify(velsign::ReadEd25519PublicKeyFile(Source(publicKey)),
                                      velsign::ParseSignifySignature(Source("SHA256.sig")),
                                      File("SHA256"));
    }
};

TEST_F(SignifyTest, SignifysSignaturesAreGoodForTheirFileAndKeyOnly) {
    // Makes two key pairs without passphrases (-n), so that a signature from one key can be
    // checked against the other.
    ASSERT_EQ(Shell("signify-openbsd -G -n -p release.pub -s release.sec && "
                    "signify-openbsd -G -n -p other.pub -s other.sec"),
              0);
    Write("SHA256", "SHA256 (base.tgz) = 00ff\n");
    ASSERT_EQ(Shell("signify-openbsd -S -s release.sec -m SHA256"), 0);

    const auto good = Verify("release.pub");
    EXPECT_EQ(good.Verdict, TSignatureVerdict::Good) << good.Problem;
    EXPECT_EQ(good.Format, "signify");
    // The fingerprint is expected to be 16 characters long.
    EXPECT_EQ(good.Fingerprint.size(), 16u);

    // A key that did not make the signature gives UnknownKey, not Bad.
    EXPECT_EQ(Verify("other.pub").Verdict, TSignatureVerdict::UnknownKey);
    // Changing a single digit of the signed file makes the same signature Bad.
    Write("SHA256", "SHA256 (base.tgz) = 00fe\n");
    EXPECT_EQ(Verify("release.pub").Verdict, TSignatureVerdict::Bad);
}

} // namespace
