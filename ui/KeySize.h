#pragma once

#include "cipher/Lbasym.h"

#include <QString>
#include <QStringList>

#include <optional>

class TLbRSAKey;

// The key size list's items: "128" to "1024".
QStringList KeySizeItems();

// "512" for aks512, and the bits of a key's modulus.
QString KeySizeBits(TLbAsymKeySize size);
QString ModulusBits(const TLbRSAKey& key);

// The line telling that a loaded key set the key size list, captioned `listCaption`, to its own
// size.
QString KeySizeFollowsKey(TLbAsymKeySize size, const QString& listCaption);

// The error of a command refused because the key ("public" or "private") is not of the size in
// force; empty when it is.
QString KeySizeMismatch(const QString& which, const TLbRSAKey& key, TLbAsymKeySize inForce);
