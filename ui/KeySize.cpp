#include "ui/KeySize.h"

#include "cipher/Lbrsa.h"

#include <algorithm>

std::optional<TLbAsymKeySize> KeySizeOf(const TLbRSAKey& key) {
    const auto found =
        std::find(cLbAsymKeyBytes.begin(), cLbAsymKeyBytes.end(), key.Modulus().GetSize());
    if (found == cLbAsymKeyBytes.end())
        return std::nullopt;
    return static_cast<TLbAsymKeySize>(found - cLbAsymKeyBytes.begin());
}

QString KeySizeBits(TLbAsymKeySize size) {
    return QString::number(8 * cLbAsymKeyBytes[size]);
}

QString ModulusBits(const TLbRSAKey& key) {
    return QString::number(8 * key.Modulus().GetSize());
}

QString KeySizeFollowsKey(TLbAsymKeySize size, const QString& listCaption) {
    return QStringLiteral("The key is %1 bits: %2 set to %1").arg(KeySizeBits(size), listCaption);
}

QString KeySizeMismatch(const QString& which, const TLbRSAKey& key, TLbAsymKeySize inForce) {
    if (KeySizeOf(key) == inForce)
        return {};
    return QStringLiteral("The %1 key is %2 bits, but Key Size is %3: nothing was done")
        .arg(which, ModulusBits(key), KeySizeBits(inForce));
}
