/*
 * Builds the file dialogs' filter strings, each a run of description|pattern pairs joined by '|',
 * from the core's tables of cipher methods, key sizes and digest algorithms. Entry makes one pair
 * by putting "*" before the extension. The index functions map a method or key size to the 1-based
 * position of its entry, so they must follow the order in which the matching filter lists its
 * entries.
 */
#include "ui/FileFilters.h"

#include "app/CipherMethods.h"
#include "app/DigestFiles.h"
#include "app/FileNames.h"
#include "app/KeyFiles.h"

#include <QStringList>

namespace {

const QString kBase64TextFiles = QStringLiteral("Text files (Base64 Encoded)|*.txt");

// The extension is appended exactly as given after "*", so the description "X" and the extension
// ".e" give "X|*.e".
QString Entry(const QString& description, const std::string& extension) {
    return description + QStringLiteral("|*") + QString::fromStdString(extension);
}

} // namespace

QString TextFilesFilter() {
    return QStringLiteral("Text files|*.txt|") + AllFilesFilter();
}

QString AllFilesFilter() {
    return QStringLiteral("All files|*.*");
}

QString SymmetricFilesFilter() {
    QStringList entries{AllFilesFilter()};
    // Methods with no fileType are skipped, so positions in this list do not follow method
    // numbers, and no index function is built on it.
    for (const velapp::CipherMethod& method : velapp::CipherMethods())
        if (method.fileType != nullptr)
            entries << Entry(QLatin1String(method.fileType), method.extension);
    return entries.join(QLatin1Char('|'));
}

QString CipherTextFilter() {
    QStringList entries;
    // The legacy methods come first, one entry each, so CipherTextFilterIndex can use method + 1
    // only while LegacyCipherMethods lists them in method-number order.
    for (const velapp::CipherMethod& method : velapp::LegacyCipherMethods())
        entries << Entry(QLatin1String(method.paneFileType), method.paneExtension);
    entries << kBase64TextFiles;
    const velapp::CipherMethod& age = velapp::CipherMethodAt(velapp::kAgeMethod);
    entries << Entry(QLatin1String(age.paneFileType), age.paneExtension);
    return entries.join(QLatin1Char('|'));
}

QString LegacyFilesFilter() {
    QStringList entries;
    for (const velapp::CipherMethod& method : velapp::LegacyCipherMethods())
        entries << Entry(QLatin1String(method.name) + QStringLiteral(" files"), method.extension);
    entries << AllFilesFilter();
    return entries.join(QLatin1Char('|'));
}

// Worked: method 0 gives 1, and age gives kLegacyMethodCount + 2, which skips the Base64 entry at
// kLegacyMethodCount + 1.
int CipherTextFilterIndex(int method) {
    // age comes after the text files' entry.
    return method == velapp::kAgeMethod ? velapp::kLegacyMethodCount + 2 : method + 1;
}

QString RsaTextFilter() {
    return Entry(QStringLiteral("RSA files"), velapp::kRsaExtension) + QLatin1Char('|') +
           kBase64TextFiles;
}

// The %1 in the description takes each row's bits, and the pattern uses that row's private or
// public extension, matching the description.
QString KeyFileFilter(bool privateKey) {
    const QString description = privateKey ? QStringLiteral("RSA private key files(%1 bit's)")
                                           : QStringLiteral("RSA public key files(%1 bit's)");
    QStringList entries;
    for (const velapp::KeySize& row : velapp::KeySizes())
        entries << Entry(description.arg(row.bits),
                         privateKey ? row.privateExtension : row.publicExtension);
    return entries.join(QLatin1Char('|'));
}

// These two are inverse: the enum value plus one, and back. They hold only while KeySizes lists
// its rows in enum order, starting at value 0.
int KeyFileFilterIndex(TLbAsymKeySize size) {
    return static_cast<int>(size) + 1;
}

TLbAsymKeySize KeySizeOfFilterIndex(int filterIndex) {
    return static_cast<TLbAsymKeySize>(filterIndex - 1);
}

QString DigestFilter() {
    QStringList entries;
    // Each entry is the algorithm's caption followed by " hashsum files", with that algorithm's
    // digest extension.
    for (const velapp::HashAlgorithm algorithm : velapp::AllHashAlgorithms())
        entries << Entry(QString::fromStdString(velapp::HashAlgorithmCaption(algorithm)) +
                             QStringLiteral(" hashsum files"),
                         velapp::DigestFileExtension(algorithm));
    return entries.join(QLatin1Char('|'));
}
