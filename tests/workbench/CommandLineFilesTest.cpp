// Files named on veldesk's command line, opened or acted on, and the command line of the three
// windows.
#include "AgeFiles.h"
#include "LogPanel.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include "age/AgeFile.h"
#include "app/CipherMethods.h"
#include "app/DigestFiles.h"
#include "cli/Processes.h"
#include "support/JobWait.h"
#include "ui/CommandLine.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "workbench/CommandLineFiles.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace {

class CommandLineFiles : public testing::Test {
protected:
    QString Write(const std::string& name, const std::string& bytes) {
        // The file is written in binary mode so that line ends stay as given.
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
        return QString::fromStdString(dir.File(name));
    }
    // Opens the files in the shown window; a job it wrongly started would have ended after.
    void Open(const QStringList& files) {
        // The window is shown first; the wait then asserts that no job is left running.
        window.show();
        OpenCommandLineFiles(window, prompts, files);
        ASSERT_TRUE(WaitForJobsToFinish(&window));
    }
    // A file action as `veldesk ACTION FILE...` starts it, run until its job ended.
    void Act(const std::string& action, const QStringList& files) {
        window.show();
        // A low age work factor, like the recipients built with 10 below, keeps each age job
        // short.
        window.SetAgeWorkFactor(10);
        ActOnCommandLineFiles(window, prompts, action, files);
        ASSERT_TRUE(WaitForJobsToFinish(&window));
    }
    std::string Content(const std::string& name) const {
        const std::vector<uint8_t> bytes = ReadAllBytes(dir.File(name));
        return {bytes.begin(), bytes.end()};
    }
    QString Passphrase() { return Control<TLabeledEdit>(window, "SOPP").text(); }
    void ChooseMethod(int method) {
        // setCurrentIndex alone does not emit activated, so the signal is emitted to run the
        // page's handler.
        Control<QComboBox>(window, "CBSCM").setCurrentIndex(method);
        emit Control<QComboBox>(window, "CBSCM").activated(method);
    }

    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
};

TEST_F(CommandLineFiles, EncryptedFilesWaitOnTheSymmetricPageForTheDecryptionCommand) {
    // Two files with ".vdc" names, 16 and 8 bytes, opened together from the hashing tab.
    const QString first = Write("report.doc.vdc", std::string(16, 'x'));
    const QString second = Write("notes.txt.vdc", std::string(8, 'y'));
    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSH"));
    Open({first, second});
    EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentWidget(),
              &Control<QWidget>(window, "TSS"));
    // The method follows the extension. Both files land in the symmetric open dialog, and one log
    // line lists them separated by commas.
    EXPECT_EQ(Control<QComboBox>(window, "CBSCM").currentText(), "DES (CBC)");
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYOF").Files(), QStringList({first, second}));
    EXPECT_EQ(LogLines(Control<QComboBox>(window, "CBLP")),
              QStringList{"Selected file or file's: " + first + ", " + second});
    EXPECT_TRUE(prompts.Shown().empty());
    // Nothing decrypted: the folder holds the two inputs only.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"notes.txt.vdc", "report.doc.vdc"}));
}

TEST_F(CommandLineFiles, EachKindOpensOnItsPage) {
    // Each extension routes its file: ".rsa" to the asymmetric page's file dialog, ".vri64" to the
    // cipher text pane with Rijndael chosen, and ".sha1" to the digest pane of the string hashing
    // page with hash method 1.
    const QString rsa = Write("letter.txt.rsa", "ciphered");
    const QString text = Write("note.vri64", "QUJD");
    const QString digest = Write("report.pdf.sha1", "A9993E364706816ABA3E25717850C26C9CD0D89D");

    Open({rsa});
    EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentWidget(),
              &Control<QWidget>(window, "TSA"));
    EXPECT_EQ(Control<TFileDialog>(window, "ODASYOF").Files(), QStringList{rsa});

    Open({text});
    EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentWidget(),
              &Control<QWidget>(window, "TSS"));
    EXPECT_EQ(Control<QComboBox>(window, "CBSCM").currentText(), "Rijndael");
    EXPECT_EQ(Control<QPlainTextEdit>(window, "SCT").toPlainText(), "QUJD");

    Open({digest});
    EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentWidget(),
              &Control<QWidget>(window, "TSH"));
    EXPECT_EQ(Control<QTabWidget>(window, "PCHash").currentWidget(),
              &Control<QWidget>(window, "TSHS"));
    EXPECT_EQ(Control<TRadioGroup>(window, "rgHashMethod").ItemIndex(), 1);
    EXPECT_EQ(Control<QPlainTextEdit>(window, "MV").toPlainText(),
              "A9993E364706816ABA3E25717850C26C9CD0D89D");

    // The log gains one line per file, in the order opened.
    EXPECT_EQ(LogLines(Control<QComboBox>(window, "CBLP")),
              QStringList({"Selected file or file's: " + rsa, "Cipher text: " + text,
                           "Digest to verify against: " + digest}));
    EXPECT_TRUE(prompts.Shown().empty());
}

// A double-click in the file manager: an age file, whatever its name, is for "age
// (passphrase)", which decrypts it as it stands.
TEST_F(CommandLineFiles, AnAgeFileOpensOnTheAgeMethodAndDecryptsAsItStands) {
    const std::string passphrase = "opened from the file manager";
    const age::ScryptRecipient recipient(passphrase, 10);
    Write("photo.raw", "raw pixels");
    // The plain file is removed so that a successful decryption must write it again.
    age::AgeEncryptFile(dir.File("photo.raw"), dir.File("photo.raw.age"), {&recipient}, false);
    std::filesystem::remove(dir.File("photo.raw"));
    const QString photo = QString::fromStdString(dir.File("photo.raw.age"));

    Open({photo});
    EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentWidget(),
              &Control<QWidget>(window, "TSS"));
    EXPECT_EQ(Control<QComboBox>(window, "CBSCM").currentText(), "age (passphrase)");
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYOF").Files(), QStringList{photo});
    Control<TLabeledEdit>(window, "SOPP").setText(QString::fromStdString(passphrase));
    // With the passphrase filled in, the decrypt button writes "photo.raw" back from the age file.
    Control<QToolButton>(window, "SYD").click();
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_EQ(LogLines(Control<QComboBox>(window, "CBLP")).back(), "Complete!");
    const std::vector<uint8_t> decrypted = ReadAllBytes(dir.File("photo.raw"));
    EXPECT_EQ(std::string(decrypted.begin(), decrypted.end()), "raw pixels");

    // Armored, under a legacy method's name: its first bytes decide.
    Write("armored", "text");
    // Armored age output is written under a ".vdc" name.
    age::AgeEncryptFile(dir.File("armored"), dir.File("letter.vdc"), {&recipient}, true);
    // The method is reset to index 0 first, so only the file's content can switch it to age.
    Control<QComboBox>(window, "CBSCM").setCurrentIndex(0);
    Open({QString::fromStdString(dir.File("letter.vdc"))});
    EXPECT_EQ(Control<QComboBox>(window, "CBSCM").currentText(), "age (passphrase)");
    EXPECT_TRUE(prompts.Shown().empty());
}

// SHA256SUMS as sha256sum writes it, and a digest file beside its file, wait on the "Hashing
// files" page: "Verify checksum list..." opens on the list.
TEST_F(CommandLineFiles, ChecksumListsAndDigestFilesBesideTheirFilesWaitToBeVerified) {
    const QString data = Write("data.bin", "some data\n");
    // sha256sum runs inside the temporary folder so the list names data.bin without a path.
    const ProcessResult sums = RunProgram("sha256sum", {"data.bin"}, "", {dir.Path().string()});
    ASSERT_EQ(sums.status, 0) << sums.err;
    const QString list = Write("SHA256SUMS", sums.out);
    // The digest file is written beside data.bin by the program's own writer.
    const QString digestFile = QString::fromStdString(velapp::WriteDigestFile(
        dir.File("data.bin"), velapp::HashAlgorithm::SHA256,
        velapp::MessageDigestText(velapp::HashAlgorithm::SHA256, "some data\n")));

    // The list and the digest file take the same path: the files page, a log line, and an enabled
    // check button.
    for (const QString& opened : {list, digestFile}) {
        SCOPED_TRACE(opened.toStdString());
        Open({opened});
        EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentWidget(),
                  &Control<QWidget>(window, "TSH"));
        EXPECT_EQ(Control<QTabWidget>(window, "PCHash").currentWidget(),
                  &Control<QWidget>(window, "TSHF"));
        EXPECT_EQ(LogLines(Control<QComboBox>(window, "CBLP")).back(),
                  "Checksum list to verify: " + opened);
        ASSERT_TRUE(Control<QToolButton>(window, "VerifyChecksumList").isEnabled());
        prompts.AnswerFiles({opened});
        Control<QToolButton>(window, "VerifyChecksumList").click();
        ASSERT_TRUE(WaitForJobsToFinish(&window));
        // The click opens the checksum list dialog on the file that was opened. The queued answer
        // is that same file, and the row's tool tip holds the data file's full path.
        EXPECT_EQ(prompts.DialogsShown().back().name, "ChecksumListDialog");
        EXPECT_EQ(prompts.DialogsShown().back().fileName, opened);
        ASSERT_EQ(Control<QTableWidget>(window, "ChecksumResults").rowCount(), 1);
        const QTableWidget& results = Control<QTableWidget>(window, "ChecksumResults");
        EXPECT_EQ(results.item(0, 0)->text(), "data.bin");
        EXPECT_EQ(results.item(0, 0)->toolTip(), data);
        EXPECT_EQ(results.item(0, 1)->text(), "OK");
    }
    EXPECT_TRUE(prompts.Shown().empty());
}

// Lists of the newer digests as their own tools write them, under the names people give them.
TEST_F(CommandLineFiles, ListsOfTheNewerDigestsFromTheirToolsOpenToBeVerifiedAndCheck) {
    Write("data.bin", "some data\n");
    const struct {
        std::string program;
        std::vector<std::string> arguments;
        std::string list;
        QString algorithm;
    } lists[] = {
        {"b2sum", {}, "B2SUMS", "BLAKE2b"},
        {"b2sum", {"--tag"}, "data.bin.b2", "BLAKE2b"},
        {"xxhsum", {"-H2"}, "data.bin.xxh128", "XXH128"},
        {"xxhsum", {"-H2", "--tag"}, "xxh128sums.txt", "XXH128"},
        {"openssl", {"dgst", "-sha3-256"}, "data.bin.sha3-256", "SHA3-256"},
        {"openssl", {"dgst", "-sha3-512"}, "SHA3-512SUMS", "SHA3-512"},
    };
    for (const auto& made : lists) {
        SCOPED_TRACE(made.list);
        // The data file's name goes last, after the program's own arguments.
        std::vector<std::string> arguments = made.arguments;
        arguments.push_back("data.bin");
        const ProcessResult printed =
            RunProgram(made.program, arguments, "", {dir.Path().string()});
        ASSERT_EQ(printed.status, 0) << printed.err;
        // The list is saved under the name given, whatever its form, and must still be recognised
        // and checked.
        const QString list = Write(made.list, printed.out);
        Open({list});
        EXPECT_EQ(Control<QTabWidget>(window, "PCHash").currentWidget(),
                  &Control<QWidget>(window, "TSHF"));
        prompts.AnswerFiles({list});
        Control<QToolButton>(window, "VerifyChecksumList").click();
        ASSERT_TRUE(WaitForJobsToFinish(&window));
        const QTableWidget& results = Control<QTableWidget>(window, "ChecksumResults");
        ASSERT_EQ(results.rowCount(), 1);
        EXPECT_EQ(results.item(0, 0)->text(), "data.bin");
        EXPECT_EQ(results.item(0, 1)->text(), "OK");
        // The algorithm column names the digest the list was written with.
        EXPECT_EQ(results.item(0, 2)->text(), made.algorithm);
    }
}

TEST_F(CommandLineFiles, AFileThatCannotBeReadGetsTheErrorBoxAndTheOthersStillOpen) {
    const QString missing = QString::fromStdString(dir.File("gone.vd"));
    const QString present = Write("here.vd", std::string(8, 'z'));
    // The three entries are a missing file, the temporary folder itself and a readable file. Two
    // prompts are shown; the first is the error box for the missing file.
    Open({missing, QString::fromStdString(dir.Path().string()), present});
    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Error);
    EXPECT_EQ(prompts.Shown()[0].message, "Cannot open file " + missing);
    // Only the readable file reaches the symmetric open dialog, and the window stays up.
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYOF").Files(), QStringList{present});
    EXPECT_TRUE(window.isVisible());
}

// With no passphrase on the page, one is asked twice in the new-passphrase dialog (with no
// legacy passphrase to repeat); cancelled, nothing is written.
TEST_F(CommandLineFiles, EncryptAsksForANewPassphraseWhenThePageHasNone) {
    const QString plain = Write("plans.txt", "meet at noon");
    // age is chosen before the action so encryption uses it.
    ChooseMethod(velapp::kAgeMethod);
    prompts.CancelNewPassphrase();
    // The cancelled dialog writes nothing and leaves the page's passphrase edit empty.
    Act("--encrypt", {plain});
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plans.txt"});
    EXPECT_EQ(Passphrase(), "");

    prompts.AnswerNewPassphrase("typed twice");
    Act("--encrypt", {plain});
    // The new-passphrase question count is 2 here and is still 2 after the next run, which uses
    // the page's passphrase.
    EXPECT_EQ(prompts.NewPassphraseQuestions(), 2);
    EXPECT_EQ(prompts.LegacyPassphrasesConfirmed(), QStringList({"", ""}));
    // The library decrypts the written ".age" file with the typed passphrase.
    EXPECT_EQ(AgeDecryptWithPassphrase(Content("plans.txt.age"), "typed twice"), "meet at noon");
    EXPECT_EQ(LogLines(Control<QComboBox>(window, "CBLP")).back(), "Complete!");
    EXPECT_TRUE(prompts.Shown().empty());

    // Typed once on the page, age has it typed again, as the menu path does.
    prompts.AnswerPassphrase(QString("typed twice"));
    // One Yes is queued for the confirmation this run asks.
    prompts.AnswerConfirm(true);
    Act("--encrypt", {plain});
    EXPECT_EQ(prompts.PassphraseQuestions(), QStringList{"Confirm passphrase"});
    EXPECT_EQ(prompts.NewPassphraseQuestions(), 2);
    EXPECT_EQ(AgeDecryptWithPassphrase(Content("plans.txt.age"), "typed twice"), "meet at noon");
}

// The menu path's questions stay: an existing output is replaced only after Yes; a passphrase
// on the page is used without a dialog.
TEST_F(CommandLineFiles, DecryptAsksForThePassphraseOnceAndThenAsTheMenuPathAsks) {
    // A low work factor of 10 keeps the scrypt step short.
    const age::ScryptRecipient recipient("opened", 10);
    Write("photo.raw", "raw pixels");
    age::AgeEncryptFile(dir.File("photo.raw"), dir.File("photo.raw.age"), {&recipient}, false);
    // photo.raw is written again so the decryption's output already exists.
    Write("photo.raw", "kept");
    const QString photo = QString::fromStdString(dir.File("photo.raw.age"));

    prompts.AnswerPassphrase(QString("opened"));
    // The passphrase is asked once, under "Decrypt". No to replacing the output leaves "kept" in
    // photo.raw, though the method was switched to age.
    prompts.AnswerConfirm(false);
    Act("--decrypt", {photo});
    EXPECT_EQ(prompts.PassphraseQuestions(), QStringList{"Decrypt"});
    EXPECT_EQ(Control<QComboBox>(window, "CBSCM").currentText(), "age (passphrase)");
    EXPECT_EQ(Content("photo.raw"), "kept");

    prompts.AnswerConfirm(true);
    // With only a Yes queued, the file is replaced and no second passphrase question is asked. The
    // two messages are the two runs' replacement questions.
    Act("--decrypt", {photo});
    EXPECT_EQ(prompts.PassphraseQuestions().size(), 1);
    EXPECT_EQ(Content("photo.raw"), "raw pixels");
    EXPECT_EQ(prompts.Messages().size(), 2);
}

TEST_F(CommandLineFiles, CancellingThePassphraseDecryptsNothing) {
    const QString legacy = Write("notes.vdc", std::string(16, 'q'));
    // Cancelling the passphrase still leaves the method set from the extension and the file
    // selected, but nothing is written.
    prompts.AnswerPassphrase(std::nullopt);
    Act("--decrypt", {legacy});
    EXPECT_EQ(Control<QComboBox>(window, "CBSCM").currentText(), "DES (CBC)");
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYOF").Files(), QStringList{legacy});
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"notes.vdc"});
}

// .rsa files need the private key: loading it asks as "Load private key" does, and No there
// runs nothing.
TEST_F(CommandLineFiles, DecryptingRsaFilesAsksForThePrivateKeyFirst) {
    const QString rsa = Write("letter.txt.rsa", "ciphered");
    // No answers the empty private passphrase question, so the page moves to the asymmetric tab
    // but opens no key dialog and writes nothing.
    prompts.AnswerConfirm(false);
    Act("--decrypt", {rsa});
    EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentWidget(),
              &Control<QWidget>(window, "TSA"));
    EXPECT_EQ(prompts.Messages(), QStringList{kPrivatePassphraseAbsent});
    EXPECT_TRUE(prompts.DialogsShown().empty());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"letter.txt.rsa"});
}

TEST_F(CommandLineFiles, HashWritesTheDigestFilesMd5sumAgreesWith) {
    const QString data = Write("data.bin", "some data\n");
    Act("--hash", {data});
    const ProcessResult md5 = RunProgram("md5sum", {"data.bin"}, "", {dir.Path().string()});
    ASSERT_EQ(md5.status, 0) << md5.err;
    // md5sum's line starts with 32 hex digits. The digest file is compared to them in lower case.
    EXPECT_EQ(QString::fromStdString(Content("data.bin.md5")).toLower(),
              QString::fromStdString(md5.out.substr(0, 32)));
    EXPECT_EQ(Control<QTabWidget>(window, "PCHash").currentWidget(),
              &Control<QWidget>(window, "TSHF"));
    EXPECT_TRUE(prompts.Shown().empty());
}

// No dialog opens on the list: it is verified as given.
TEST_F(CommandLineFiles, VerifyChecksTheListsWithoutAskingForThem) {
    Write("good.bin", "good\n");
    Write("bad.bin", "bad\n");
    const ProcessResult sums =
        RunProgram("sha256sum", {"good.bin", "bad.bin"}, "", {dir.Path().string()});
    // The list is made while bad.bin still holds "bad\n"; the change written after it makes that
    // row FAILED.
    ASSERT_EQ(sums.status, 0) << sums.err;
    const QString list = Write("SHA256SUMS", sums.out);
    Write("bad.bin", "changed\n");
    // Rows follow the list's order: good.bin first, then bad.bin.
    Act("--verify", {list});
    const QTableWidget& results = Control<QTableWidget>(window, "ChecksumResults");
    ASSERT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.item(0, 1)->text(), "OK");
    EXPECT_EQ(results.item(1, 1)->text(), "FAILED");
    EXPECT_TRUE(prompts.DialogsShown().empty());
    EXPECT_TRUE(prompts.Shown().empty());
}

// The signature is found beside each file; the key is asked once, in a file dialog.
TEST_F(CommandLineFiles, VerifySignatureOpensTheSignaturesPageOnTheFiles) {
    const QString release = Write("release.tar", "release\n");
    const QString notes = Write("notes.txt", "notes\n");
    // minisign makes a key pair without a password and signs both files. The line then appended to
    // notes.txt makes its signature fail.
    ASSERT_EQ(RunProgram("sh",
                         {"-c", "minisign -G -W -p m.pub -s m.key && minisign -S -s m.key -m "
                                "release.tar && minisign -S -s m.key -m notes.txt && "
                                "echo changed >> notes.txt"},
                         "", {dir.Path().string()})
                  .status,
              0);
    // The public key is queued for the single key dialog.
    prompts.AnswerFiles({QString::fromStdString(dir.File("m.pub"))});
    // The file manager offers the command on signatures too: one checks the file beside it.
    Act("--verify-signature", {release + ".minisig", notes});
    // Index 3 is the signatures tab. One line reports the good release and one the bad notes, and
    // the result label shows a BAD result.
    EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentIndex(), 3);
    EXPECT_EQ(prompts.DialogsShown().size(), 1u);
    const QStringList log = LogLines(Control<QComboBox>(window, "CBLP"));
    EXPECT_TRUE(log.contains("Good signature (minisign) on " + release))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter("BAD signature (minisign) on " + notes).size() == 1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(Control<QLabel>(window, "SignatureResult").text().startsWith("BAD signature"));
}

// A signature double-clicked in the file manager waits beside its file for "Verify signature...";
// a key or an encrypted file named like a signature, or a signature whose file is not beside
// it, is not one.
TEST_F(CommandLineFiles, ASignatureOpensOnTheSignaturesPageBesideItsFile) {
    const QString release = Write("release.tar", "release\n");
    // The copy is a signature whose "lonely.tar" is not beside it.
    ASSERT_EQ(RunProgram("sh",
                         {"-c", "minisign -G -W -p m.pub -s m.key && minisign -S -s m.key -m "
                                "release.tar && cp release.tar.minisig lonely.tar.minisig"},
                         "", {dir.Path().string()})
                  .status,
              0);
    // "key" and "data" are written so the key and the encrypted file each have a file beside them
    // with the name left after the extension.
    Write("key", "key\n");
    const QString key = Write("key.asc", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmQ==\n");
    Write("data", "data\n");
    const QString encrypted = Write("data.gpg", std::string("\x85\x01\x0c\x03", 4));
    for (const QString& notSignature :
         {key, encrypted, QString::fromStdString(dir.File("lonely.tar.minisig"))})
        EXPECT_EQ(CommandLineFileKind(notSignature), TCommandLineFileKind::SymmetricFile)
            << notSignature.toStdString();

    const QString signature = release + ".minisig";
    // Opening a real signature fills the signed-file and signature fields and logs a single line.
    Open({signature});
    EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentIndex(), 3);
    EXPECT_EQ(Control<QLineEdit>(window, "SignedFile").text(), release);
    EXPECT_EQ(Control<QLineEdit>(window, "SignatureFile").text(), signature);
    EXPECT_EQ(LogLines(Control<QComboBox>(window, "CBLP")),
              QStringList{"Signature to verify: " + signature});
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST(CommandLineFileKind, FollowsTheExtensionInAnyLetterCase) {
    using K = TCommandLineFileKind;
    // Letter case does not matter in the extension. Unknown extensions and names without one count
    // as symmetric files, and common list names count as checksum lists.
    const std::vector<std::pair<QString, K>> cases = {
        {"a.vb", K::SymmetricFile},
        {"a.VTDC", K::SymmetricFile},
        {"a.pdf", K::SymmetricFile},
        {"a.vric64", K::SymmetricText},
        {"a.v64", K::SymmetricFile},
        {"a.rsa", K::RsaFile},
        {"a.md5", K::Digest},
        {"a.ELF", K::Digest},
        {"a", K::SymmetricFile},
        {"a.sha256", K::ChecksumList},
        {"SHA256SUMS", K::ChecksumList},
        {"md5sums.txt", K::ChecksumList},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(CommandLineFileKind(name), kind) << name.toStdString();
    // The method index comes from the extension, and -1 means none matches.
    EXPECT_EQ(CipherMethodOfFile("x.vtdc64"), 5);
    EXPECT_EQ(CipherMethodOfFile("x.vb"), 0);
    EXPECT_EQ(CipherMethodOfFile("x.txt"), -1);
}

// This program has no file actions, so its usage shows only the help, version and files.
const TProgramInfo kProgram{"veldesk", "Title",   "org.velkora.Veldesk",
                            "veldesk", "FILE...", "Summary."};

struct TParse {
    TProgramArguments arguments;
    std::string out, err;
};

TParse Parse(const std::vector<std::string>& arguments, const TProgramInfo& program = kProgram) {
    std::ostringstream out, err;
    // Output and error text are caught in string streams for comparison.
    TParse result{ParseProgramArguments(program, arguments, out, err), {}, {}};
    result.out = out.str();
    result.err = err.str();
    return result;
}

TEST(ProgramArguments, FilesOptionsAndTheirEnd) {
    // "-" counts as a file, and "--" ends the options so that the words after it are files. Having
    // no exit status means the program goes on to run.
    const TParse files = Parse({"a.vd", "-", "--", "--help", "-x"});
    EXPECT_FALSE(files.arguments.exitStatus);
    EXPECT_EQ(files.arguments.files, (std::vector<std::string>{"a.vd", "-", "--help", "-x"}));
    EXPECT_EQ(files.out + files.err, "");

    // --help anywhere wins: exit status 0, with the usage and summary on standard output.
    const TParse help = Parse({"a.vd", "--help"});
    EXPECT_EQ(help.arguments.exitStatus, 0);
    EXPECT_EQ(help.out, "Usage: veldesk [--help] [--version] [FILE...]\nSummary.\n");
    // The version line is the command name and VELKORA_VERSION.
    EXPECT_EQ(Parse({"--version"}).out, "veldesk " VELKORA_VERSION "\n");
}

TEST(ProgramArguments, OneFileActionWithItsFiles) {
    const TProgramInfo workbench{
        "veldesk", "Title",    "org.velkora.Veldesk", "veldesk",
        "FILE...", "Summary.", TSelfTest::Skipped,    WorkbenchFileActions()};
    // An action may be repeated and may stand among its files; the files keep their order.
    const TParse hash = Parse({"a", "--hash", "b", "--hash"}, workbench);
    EXPECT_FALSE(hash.arguments.exitStatus);
    EXPECT_EQ(hash.arguments.action, "--hash");
    EXPECT_EQ(hash.arguments.files, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Parse({"a"}, workbench).arguments.action, "");

    const std::string usage =
        "Usage: veldesk [--help] [--version] "
        "[--encrypt|--decrypt|--hash|--verify|--move-to-age|--verify-signature] "
        "[FILE...]\n";
    // Two different actions, or an action with no files, are refused. "--hash" after "--" is a
    // file, so nothing is refused.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--encrypt", "a", "--decrypt"}, "veldesk: --encrypt and --decrypt together\n"},
        {{"--verify"}, "veldesk: --verify needs files\n"},
        {{"--", "--hash"}, ""},
    };
    for (const auto& [arguments, error] : refused) {
        const TParse parsed = Parse(arguments, workbench);
        // An exit status is set exactly when an error is written, and the error is followed by the
        // usage line.
        EXPECT_EQ(parsed.arguments.exitStatus.has_value(), !error.empty());
        EXPECT_EQ(parsed.err, error.empty() ? "" : error + usage);
    }
    const std::string help = Parse({"--help"}, workbench).out;
    EXPECT_EQ(help.substr(0, usage.size()), usage);
    // Every summary starts in one column, past the longest option.
    std::set<std::size_t> summaryColumns;
    for (const char* action : {"--encrypt ", "--decrypt ", "--hash ", "--verify ", "--move-to-age ",
                               "--verify-signature "}) {
        const std::size_t line = help.find(std::string("\n  ") + action);
        ASSERT_NE(line, std::string::npos) << action;
        // The search starts past the two-space indent, the option and one space. For "--hash ",
        // which is 7 characters, it starts 10 characters after the line feed. The first non-space
        // found there gives the summary's column, and all six columns must be equal.
        summaryColumns.insert(help.find_first_not_of(' ', line + 3 + std::strlen(action)) - line);
    }
    EXPECT_EQ(summaryColumns.size(), 1u) << help;
}

TEST(ProgramArguments, UnknownOptionsAndUnwantedFilesAreUsageErrorsOnStandardError) {
    // An unknown option gives exit status 2, nothing on standard output, and the error plus usage
    // on standard error.
    const TParse unknown = Parse({"a.vd", "--frobnicate"});
    EXPECT_EQ(unknown.arguments.exitStatus, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "veldesk: unknown option --frobnicate\n"
                           "Usage: veldesk [--help] [--version] [FILE...]\n");
    // With no file description, the program takes no files and its usage line leaves out
    // [FILE...].
    const TProgramInfo help{"Help", "Help", "org.velkora.Help", "velkora", nullptr, "Tutorial."};
    const TParse file = Parse({"index.htm"}, help);
    EXPECT_EQ(file.arguments.exitStatus, 2);
    EXPECT_EQ(file.err, "Help: takes no files\nUsage: Help [--help] [--version]\n");
}

} // namespace
