// Saves a picture of each page of the workbench, of the about box and of the message boxes, at
// the designed size and with some work done, to look at them as a person would. Run it under
// xvfb-run with the folder to write to.
#include "app/AgeKeyStore.h"
#include "app/CipherMethods.h"
#include "cipher/Lbrsa.h"
#include "sign/Minisign.h"
#include "support/Control.h"
#include "support/JobWait.h"
#include "support/Screenshot.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/FileDialog.h"
#include "ui/Prompts.h"
#include "workbench/Vkabt.h"
#include "workbench/Vkde1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <ctime>
#include <utility>

namespace {

// Real message boxes; file dialogs answered with the files prepared for the pictures.
class TPicturePrompts : public TQtPrompts {
public:
    QStringList files;
    int filterIndex = 1;
    std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest&) override {
        return TFileDialogAnswer{files, filterIndex};
    }
};

// The whole screen, for what lies outside the window (an opened drop-down list).
void SaveScreen(const QDir& folder, const QString& name) {
    QTest::qWait(200);
    QApplication::primaryScreen()->grabWindow(0).save(
        folder.filePath(name + QStringLiteral(".png")));
}

// Empties the log panel, clicks the button and waits until the job shows its last line, which
// is the one selected after the job's first (when it empties the log, its only) line.
bool RunJob(TVkDE& window, QToolButton* button) {
    window.ClearLog();
    window.Log(QStringLiteral("waiting"));
    button->click();
    return QTest::qWaitFor([&] {
        const int count = Control<QComboBox>(window, "CBLP").count();
        return count > 1 &&
               Control<QComboBox>(window, "CBLP").itemText(0) != QStringLiteral("waiting") &&
               Control<QComboBox>(window, "CBLP").currentIndex() == count - 1;
    });
}

void WriteFile(const QString& name, const QByteArray& content) {
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetApplicationTitle(QStringLiteral("Velkora Deluxe Edition"));
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QTemporaryDir work;
    TPicturePrompts prompts;
    TVkDE window(prompts);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    for (const char* name : {"report.txt", "photo.jpg"}) {
        prompts.files << work.filePath(QLatin1String(name));
        WriteFile(prompts.files.back(), QByteArray(name).repeated(1000));
    }

    Control<QPlainTextEdit>(window, "SPT")
        .setPlainText(QStringLiteral("Plain text to encrypt,\nover two lines."));
    Control<TLabeledEdit>(window, "SOPP").setText(QStringLiteral("secret"));
    Save(window, folder, QStringLiteral("symmetric"));
    // age chosen, with a generated passphrase shown and rated.
    Control<QComboBox>(window, "CBSCM").setCurrentIndex(velapp::kAgeMethod);
    Control<QToolButton>(window, "SymmetricGeneratePassphrase").click();
    Save(window, folder, QStringLiteral("symmetric-age"));
    Control<QToolButton>(window, "SymmetricShowPassphrase").click();
    Control<TLabeledEdit>(window, "SOPP").setText(QStringLiteral("secret"));
    Control<QComboBox>(window, "CBSCM").setCurrentIndex(7);
    Control<QToolButton>(window, "SYEPT").click();
    if (!QTest::qWaitFor([&] {
            return Control<QComboBox>(window, "CBLP").currentText() == QStringLiteral("Complete!");
        }))
        return 1;
    Save(window, folder, QStringLiteral("symmetric-text"));

    Control<QComboBox>(window, "CBSCM").setCurrentIndex(2);
    Control<QToolButton>(window, "SYSel").click();
    if (!RunJob(window, &Control<QToolButton>(window, "SYE")))
        return 1;
    Save(window, folder, QStringLiteral("symmetric-files"));
    Control<QComboBox>(window, "CBLP").showPopup();
    SaveScreen(folder, QStringLiteral("symmetric-files-log"));
    Control<QComboBox>(window, "CBLP").hidePopup();

    // The encrypted report decrypts; a file under a DES name that was never encrypted ends the
    // job. The report is written anew, without the question asked before replacing it.
    const QStringList sources = prompts.files;
    QFile::remove(sources[0]);
    const QString unencrypted = work.filePath(QStringLiteral("notes.txt.vd"));
    WriteFile(unencrypted, QByteArray("never encrypted"));
    prompts.files = {sources[0] + QStringLiteral(".vd"), unencrypted};
    Control<QToolButton>(window, "SYSel").click();
    if (!RunJob(window, &Control<QToolButton>(window, "SYD")))
        return 1;
    Control<QComboBox>(window, "CBLP").showPopup();
    SaveScreen(folder, QStringLiteral("symmetric-failed-log"));
    Control<QComboBox>(window, "CBLP").hidePopup();
    prompts.files = sources;
    Control<QToolButton>(window, "SYSel").click();
    SaveModal(folder, QStringLiteral("replace-confirmation"),
              [&] { Control<QToolButton>(window, "SYE").click(); });

    // The encrypted photo moved to age: the new passphrase dialog half filled in, then filled in
    // and accepted.
    window.SetAgeWorkFactor(10);
    prompts.files = {sources[1] + QStringLiteral(".vd")};
    QTimer::singleShot(200, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr)
            return;
        dialog->findChild<QLineEdit*>(QStringLiteral("NewPassphrase"))->setText("new secret");
        dialog->findChild<QLineEdit*>(QStringLiteral("RepeatNewPassphrase"))->setText("new");
        Save(*dialog, folder, QStringLiteral("move-to-age-dialog"));
        dialog->findChild<QLineEdit*>(QStringLiteral("RepeatNewPassphrase"))->setText("new secret");
        dialog->findChild<QLineEdit*>(QStringLiteral("RepeatLegacyPassphrase"))->setText("secret");
        Save(*dialog, folder, QStringLiteral("move-to-age-dialog-ok"));
        dialog->findChild<QPushButton*>(QStringLiteral("NewPassphraseOK"))->click();
    });
    if (!RunJob(window, &Control<QToolButton>(window, "MoveToAge")))
        return 1;
    Save(window, folder, QStringLiteral("symmetric-moved-to-age"));
    Control<QComboBox>(window, "CBLP").showPopup();
    SaveScreen(folder, QStringLiteral("symmetric-moved-to-age-log"));
    Control<QComboBox>(window, "CBLP").hidePopup();
    prompts.files = sources;
    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSA"));
    Save(window, folder, QStringLiteral("asymmetric"));

    // A 512-bit pair from the library, loaded under the third filter entry; then the text.
    std::unique_ptr<TLbRSAKey> privateKey, publicKey;
    GenerateRSAKeysEx(privateKey, publicKey, aks512, 20, {});
    publicKey->SetPassphrase("public secret");
    publicKey->StoreToFile(work.filePath(QStringLiteral("pair.rp5")).toStdString());
    privateKey->SetPassphrase("private secret");
    privateKey->StoreToFile(work.filePath(QStringLiteral("pair.rpr5")).toStdString());
    Control<TLabeledEdit>(window, "ASOPP").setText(QStringLiteral("public secret"));
    Control<TLabeledEdit>(window, "ASOPPr").setText(QStringLiteral("wrong"));
    prompts.filterIndex = 3;
    prompts.files = {work.filePath(QStringLiteral("pair.rp5"))};
    Control<QToolButton>(window, "ASYLPK").click();
    prompts.files = {work.filePath(QStringLiteral("pair.rpr5"))};
    Control<QToolButton>(window, "ASYLPrK").click();
    Save(window, folder, QStringLiteral("asymmetric-wrong-key"));
    Control<TLabeledEdit>(window, "ASOPPr").setText(QStringLiteral("private secret"));
    Control<QToolButton>(window, "ASYLPrK").click();
    Control<QPlainTextEdit>(window, "ASPT")
        .setPlainText(QStringLiteral("Plain text to encrypt,\nover two lines."));
    Control<QToolButton>(window, "ASYEPT").click();
    if (!QTest::qWaitFor([&] {
            return Control<QComboBox>(window, "CBLP").currentText() == QStringLiteral("Complete!");
        }))
        return 1;
    Save(window, folder, QStringLiteral("asymmetric-text"));
    Control<QPlainTextEdit>(window, "ASPT").clear();
    Control<QToolButton>(window, "ASYDCT").click();
    if (!QTest::qWaitFor(
            [&] { return !Control<QPlainTextEdit>(window, "ASPT").toPlainText().isEmpty(); }))
        return 1;
    Save(window, folder, QStringLiteral("asymmetric-decrypted"));
    // The same public key loaded under the 1024-bit entry: the key's own size wins.
    prompts.filterIndex = 5;
    prompts.files = {work.filePath(QStringLiteral("pair.rp5"))};
    Control<QToolButton>(window, "ASYLPK").click();
    Save(window, folder, QStringLiteral("asymmetric-key-size"));
    // age to recipients: the address book and the user's own identity, one entry checked.
    qputenv("XDG_DATA_HOME", work.filePath(QStringLiteral("data")).toLocal8Bit());
    {
        velapp::AgeKeyStore store(velapp::DefaultAgeKeyFolder());
        for (const char* name : {"Alice", "Bob"})
            store.AddContact(name, age::X25519Identity::Generate().ToRecipient().Encode());
        store.CreateIdentity("My laptop", "");
    }
    Control<QComboBox>(window, "AsymmetricMethod").setCurrentIndex(1);
    Control<QListWidget>(window, "AgeRecipients").item(0)->setCheckState(Qt::Checked);
    Save(window, folder, QStringLiteral("asymmetric-age"));
    Control<QComboBox>(window, "AsymmetricMethod").setCurrentIndex(0);
    prompts.filterIndex = 1;
    prompts.files = sources;

    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSH"));
    Control<QPlainTextEdit>(window, "HSM")
        .setPlainText(QStringLiteral("The quick brown fox\njumps over the lazy dog"));
    Control<QToolButton>(window, "HSH").click();
    Control<QPlainTextEdit>(window, "MV")
        .setPlainText(Control<QPlainTextEdit>(window, "MD").toPlainText());
    Save(window, folder, QStringLiteral("hash-strings"));
    SaveModal(folder, QStringLiteral("verify-box"),
              [&] { Control<QToolButton>(window, "HSV").click(); });

    Control<QTabWidget>(window, "PCHash").setCurrentWidget(&Control<QWidget>(window, "TSHF"));
    Control<QToolButton>(window, "HSSel").click();
    Control<QToolButton>(window, "HSHF").click();
    if (!QTest::qWaitFor([&] {
            return Control<QComboBox>(window, "CBLP").currentText() == QStringLiteral("Complete!");
        }))
        return 1;
    Save(window, folder, QStringLiteral("hash-files"));
    // One file with SHA-256 and BLAKE2b at once, against its SHA-256 pasted in capitals, then
    // against a checksum one digit off.
    QFile first(sources[0]);
    if (!first.open(QIODevice::ReadOnly))
        return 1;
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(first.readAll(), QCryptographicHash::Sha256).toHex().toUpper());
    Control<TRadioGroup>(window, "rgHFHA").SetItemIndex(2);
    Control<QCheckBox>(window, "AlsoHashWithBLAKE2b").setChecked(true);
    prompts.files = {sources[0]};
    Control<QToolButton>(window, "HSSel").click();
    for (const auto& [checksum, name] :
         {std::pair{expected, QStringLiteral("hash-files-expected-match")},
          std::pair{QStringLiteral("0") + expected.mid(1),
                    QStringLiteral("hash-files-mismatch")}}) {
        Control<QLineEdit>(window, "ExpectedChecksum").setText(checksum);
        window.ClearLog();
        Control<QToolButton>(window, "HSHF").click();
        if (!QTest::qWaitFor([&] {
                return Control<QComboBox>(window, "CBLP").currentText() ==
                       QStringLiteral("Complete!");
            }))
            return 1;
        Save(window, folder, name);
    }
    prompts.files = sources;
    // The digest files just written checked as lists, one of them after its source changed,
    // with a SHA256SUMS that names both and a download that is not there.
    const QString sums = work.filePath(QStringLiteral("SHA256SUMS"));
    QByteArray sumsText;
    for (const QString& source : sources) {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        sumsText += QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex() +
                    "  " + QFileInfo(source).fileName().toUtf8() + "\n";
    }
    sumsText += QByteArray(64, 'e') + "  debian-12.iso\n";
    WriteFile(sums, sumsText);
    WriteFile(sources[0], QByteArray("changed since"));
    prompts.files = {sources[0] + QStringLiteral(".md5"), sources[1] + QStringLiteral(".md5"),
                     sums};
    Control<QToolButton>(window, "VerifyChecksumList").click();
    if (!QTest::qWaitFor(
            [&] { return !Control<QLabel>(window, "ChecksumSummary").text().isEmpty(); }))
        return 1;
    Save(window, folder, QStringLiteral("hash-files-list"));
    Control<QTableWidget>(window, "ChecksumResults").scrollToBottom();
    Save(window, folder, QStringLiteral("hash-files-list-end"));

    // The Signatures page: that list signed with a new minisign key, then changed after signing.
    const velsign::TMinisignKeyFiles keys =
        velsign::GenerateMinisignKeys({}, velsign::MinisignScryptCost());
    velsign::TMinisignSecretKey secret;
    velsign::ReadMinisignSecretKey({"release.key", keys.SecretText}, {}, secret);
    const QString signerKey = work.filePath(QStringLiteral("release.pub"));
    WriteFile(signerKey, QByteArray::fromStdString(keys.PublicText));
    WriteFile(sums + QStringLiteral(".minisig"),
              QByteArray::fromStdString(
                  velsign::SignMinisign(secret, sums.toStdString(), std::time(nullptr))));
    Control<QTabWidget>(window, "PCMain").setCurrentIndex(3);
    Control<QLineEdit>(window, "SignedFile").setText(sums);
    Control<QLineEdit>(window, "SignerKey").setText(signerKey);
    for (const char* name : {"signatures-good", "signatures-bad"}) {
        Control<QToolButton>(window, "VerifyDownload").click();
        if (!WaitForJobsToFinish(&window))
            return 1;
        Save(window, folder, QLatin1String(name));
        WriteFile(sums, sumsText + QByteArray(64, 'f') + "  backdoor.sh\n");
    }

    SaveModal(folder, QStringLiteral("confirm-box"),
              [&] { window.ConfirmPassphrase(QLineEdit(), kPassphraseAbsent); });
    SaveModal(folder, QStringLiteral("error-box"), [&] {
        prompts.ShowError(ApplicationTitle(), QStringLiteral("Cannot open file /tmp/missing.txt"));
    });
    SaveModal(folder, QStringLiteral("about"),
              [&] { Control<QToolButton>(window, "HSI").click(); });
    return 0;
}
