#pragma once

#include "cipher/Lbasym.h"

#include <QString>

#include <optional>

class TLbRSAKey;

// A key file does not record its size: the size a key really has is its modulus length.

// The key size of the key's modulus length; none when it has none of the five.
std::optional<TLbAsymKeySize> KeySizeOf(const TLbRSAKey& key);

// "512" for aks512, and the bits of a key's modulus.
QString KeySizeBits(TLbAsymKeySize size);
QString ModulusBits(const TLbRSAKey& key);

// The line telling that a loaded key set the key size list, captioned `listCaption`, to its own
// size.
QString KeySizeFollowsKey(TLbAsymKeySize size, const QString& listCaption);

// The error of a command refused because the key ("public" or "private") is not of the size in
// force; empty when it is.
QString KeySizeMismatch(const QString& which, const TLbRSAKey& key, TLbAsymKeySize inForce);
