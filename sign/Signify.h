#pragma once

// signify's detached signatures (signify's documentation): Ed25519 over the whole file, with
// the signing key's number beside it.

#include "sign/Ed25519Files.h"
#include "sign/MessageFile.h"
#include "sign/SignatureCheck.h"

namespace velsign {

TEd25519Signature ParseSignifySignature(const TSourceText& file);

// Whether the text is a signify secret key: its block of algorithm, KDF, rounds, salt,
// checksum, key number and key. Signing stays signify's own; this only tells such a key apart.
bool IsSignifySecretKey(const std::string& text);

TSignatureCheck VerifySignify(const TEd25519PublicKey& key, const TEd25519Signature& signature,
                              const TMessage& messageFile);

} // namespace velsign
