/*
 * Reads signify detached signatures, tells a signify secret key apart by its block, and checks a
 * signature against a public key. Parsing takes the two-line commented block and refuses any text
 * after it. Verifying compares key numbers before the message is read, so a signature by another
 * key ends as UnknownKey; only then is Ed25519 checked over the whole message.
 */
#include "sign/Signify.h"

#include "sign/MessageFile.h"

namespace velsign {

TEd25519Signature ParseSignifySignature(const TSourceText& file) {
    const auto lines = SplitLines(file.Text);
    TEd25519Signature signature = Ed25519SignatureOf(
        ReadCommentedBlock(lines, 0, file.Source, kSignatureBlockSize, "the signature"),
        file.Source, 2, false);
    if (lines.size() > 2)
        Malformed(file.Source, 3,
                  "unexpected text after the signature (embedded signatures are not read)");
    return signature;
}

bool IsSignifySecretKey(const std::string& text) {
    const auto lines = SplitLines(text);
    if (lines.size() < 2 || !lines[0].starts_with(kUntrustedCommentPrefix))
        return false;
    const auto block = DecodeBase64(lines[1]);
    // The sizes add up to a 104-byte block, and its first four bytes must match those checked
    // here.
    return block && block->size() == 2 + 2 + 4 + 16 + 8 + 8 + 64 && (*block)[0] == 'E' &&
           (*block)[1] == 'd' && (*block)[2] == 'B' && (*block)[3] == 'K';
}

TSignatureCheck VerifySignify(const TEd25519PublicKey& key, const TEd25519Signature& signature,
                              const TMessage& messageFile) {
    TSignatureCheck check;
    check.Format = "signify";
    check.Fingerprint = HexText(key.KeyNumber.data(), key.KeyNumber.size());
    // A different key number stops the check before the message is read, and the problem names
    // both numbers.
    if (signature.KeyNumber != key.KeyNumber) {
        check.Verdict = TSignatureVerdict::UnknownKey;
        check.Problem = "signed by key number " +
                        HexText(signature.KeyNumber.data(), signature.KeyNumber.size()) +
                        ", not by the key given (" + check.Fingerprint + ")";
        return check;
    }
    const TBytes message = ReadWholeMessage(messageFile);
    // A failed match sets only Problem; Verdict keeps the value a fresh TSignatureCheck starts
    // with.
    if (!VerifyEd25519(key.Key, signature.Signature, message.data(), message.size())) {
        check.Problem = "the signature does not match the file";
        return check;
    }
    check.Verdict = TSignatureVerdict::Good;
    return check;
}

} // namespace velsign
