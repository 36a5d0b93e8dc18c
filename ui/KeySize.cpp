/*
 * Turns key sizes and RSA keys into the text that the key size list and its messages show, reading
 * the bits from the core's key size table.
 */
#include "ui/KeySize.h"

#include "app/KeyFiles.h"
#include "cipher/Lbrsa.h"

QStringList KeySizeItems() {
    QStringList items;
    for (const velapp::KeySize& row : velapp::KeySizes())
        items << QString::number(row.bits);
    return items;
}

QString KeySizeBits(TLbAsymKeySize size) {
    return QString::number(velapp::KeySizeRow(size).bits);
}

QString ModulusBits(const TLbRSAKey& key) {
    // GetSize is counted in bytes here, so a modulus of size 64 gives "512".
    return QString::number(8 * key.Modulus().GetSize());
}

QString KeySizeFollowsKey(TLbAsymKeySize size, const QString& listCaption) {
    return QStringLiteral("The key is %1 bits: %2 set to %1").arg(KeySizeBits(size), listCaption);
}

QString KeySizeMismatch(const QString& which, const TLbRSAKey& key, TLbAsymKeySize inForce) {
    if (velapp::KeyFitsKeySize(key, inForce))
        return {};
    // Example: with "public", a 1024-bit key and aks512 in force (if KeyFitsKeySize refuses it),
    // this gives "The public key is 1024 bits, but Key Size is 512: nothing was done".
    return QStringLiteral("The %1 key is %2 bits, but Key Size is %3: nothing was done")
        .arg(which, ModulusBits(key), KeySizeBits(inForce));
}
