// The Asymmetric page's keys and text jobs: key files written by the library loaded with right
// and wrong passphrases, the key size taken from the dialog's filter, the confirmation of an
// empty passphrase, text round trips against RSAEncryptString, failures logged, and the panes.
#include "LogPanel.h"
#include "PaneDialogs.h"
#include "RSAKeyPairs.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include "support/JobWait.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/PaneText.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

const QString kPlainText = QString::fromUtf8("Grüße aus Köln,\nzweite Zeile\n\n\tlast line ");
const std::string kPlainBytes = "Gr\xC3\xBC\xC3\x9F"
                                "e aus K\xC3\xB6ln,\r\nzweite Zeile\r\n\r\n\tlast line ";

// The filter entry of each key size, 1-based.
int FilterOf(TLbAsymKeySize size) {
    // Each size's entry is its enumerator plus one. aks256 is enumerator 1, so its entry is 2,
    // which the first test also passes by hand. aks1024 gives 5, and aks768 gives 4.
    return static_cast<int>(size) + 1;
}

// What the library says when it loads the file with the passphrase.
QString LibraryLoadError(const std::string& file, const std::string& passphrase) {
    // The size passed to the constructor plays no part in the result. Only the text of a thrown
    // exception is kept.
    TLbRSAKey key(aks512);
    key.SetPassphrase(passphrase);
    try {
        key.LoadFromFile(file);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    // An empty result means the library loaded the file without error, and the callers skip such a
    // case.
    return {};
}

// Each test gets a fresh temporary folder, scripted prompts and a new window built on those
// prompts. The window is declared after the prompts, so it is constructed after them and destroyed
// before them.
class AsymmetricPage : public testing::Test {
protected:
    QToolButton* Button(const char* name) { return &Control<QToolButton>(window, name); }
    QStringList Log() const { return LogLines(Control<QComboBox>(window, "CBLP")); }
    bool Enabled(const char* name) { return Button(name)->isEnabled(); }
    // A status label is red only while its key is absent, so this compares the label's window-text
    // colour with pure red.
    bool Red(const QLabel& status) const {
        return status.palette().color(QPalette::WindowText) == QColor(Qt::red);
    }

    // Stores the key under the passphrase in the temporary folder and returns the path. The first
    // test stores two files under one name and expects the later one to be loaded.
    std::string KeyFile(const TLbRSAKey& key, const std::string& name,
                        const std::string& passphrase) {
        StoreKeyFile(key, dir.File(name), passphrase);
        return dir.File(name);
    }
    // The passphrase edit is filled before the click because the load reads it there. An empty
    // passphrase brings a confirmation before the file dialog, and Yes is queued for it. The file
    // and the filter entry are queued for the dialog that the click opens.
    void LoadPublic(const std::string& file, int filter, const QString& passphrase) {
        Control<TLabeledEdit>(window, "ASOPP").setText(passphrase);
        if (passphrase.isEmpty())
            prompts.AnswerConfirm(true);
        prompts.AnswerFiles({Q(file)}, filter);
        Button("ASYLPK")->click();
    }
    // Does the same as LoadPublic for the private half, through its own edit and button.
    void LoadPrivate(const std::string& file, int filter, const QString& passphrase) {
        Control<TLabeledEdit>(window, "ASOPPr").setText(passphrase);
        if (passphrase.isEmpty())
            prompts.AnswerConfirm(true);
        prompts.AnswerFiles({Q(file)}, filter);
        Button("ASYLPrK")->click();
    }
    // Loads both halves of the cached pair of one size, each under its own passphrase, through
    // that size's filter entry. An ASSERT here returns only from this helper, so the log is
    // printed to show why the private load failed.
    void LoadPair(TLbAsymKeySize size) {
        const TKeyPair& pair = KeyPair(size);
        LoadPublic(KeyFile(*pair.publicKey, "key.pub", "pub pass"), FilterOf(size), "pub pass");
        LoadPrivate(KeyFile(*pair.privateKey, "key.pr", "pr pass"), FilterOf(size), "pr pass");
        ASSERT_EQ(Control<QLabel>(window, "ASYST2").text(), "Private key is ok!")
            << Log().join('|').toStdString();
    }
    // Empties the log, clicks the button and waits until its job ended; it logged two lines.
    void RunJob(const char* button) {
        // Clearing the log first makes a count of two mean the two lines of this job alone.
        Control<QComboBox>(window, "CBLP").clear();
        Button(button)->click();
        ASSERT_TRUE(WaitForJobsToFinish(&window));
        ASSERT_EQ(Control<QComboBox>(window, "CBLP").count(), 2) << Log().join(" | ").toStdString();
    }
    // toStdString converts the pane's text to UTF-8.
    std::string CipherText() const {
        return Control<QPlainTextEdit>(window, "ASCT").toPlainText().toStdString();
    }

    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
};

TEST_F(AsymmetricPage, KeysLoadWithTheirPassphrasesAndEnableTheirButtons) {
    // A fresh window starts at 512 bits and 20 prime test iterations, with both statuses red and
    // absent. All four encrypt and decrypt buttons start disabled.
    EXPECT_EQ(window.KeyPair().KeySize(), aks512);
    EXPECT_EQ(window.KeyPair().PrimeTestIterations(), 20);
    EXPECT_EQ(Control<QLabel>(window, "ASYST1").text(), "Public key is absent!");
    EXPECT_EQ(Control<QLabel>(window, "ASYST2").text(), "Private key is absent!");
    EXPECT_TRUE(Red(Control<QLabel>(window, "ASYST1")) && Red(Control<QLabel>(window, "ASYST2")));
    for (const char* button : {"ASYEPT", "ASYE", "ASYDCT", "ASYD"})
        EXPECT_FALSE(Enabled(button)) << button;

    const TKeyPair& pair = KeyPair(aks256);
    // Entry 2 sets the key size to aks256, and the size list follows at index 1. A public key
    // alone enables only the two encrypt buttons.
    LoadPublic(KeyFile(*pair.publicKey, "k.rp2", "pub secret"), 2, "pub secret");
    EXPECT_EQ(Control<QLabel>(window, "ASYST1").text(), "Public key is ok!");
    EXPECT_FALSE(Red(Control<QLabel>(window, "ASYST1")));
    EXPECT_TRUE(Enabled("ASYEPT") && Enabled("ASYE"));
    EXPECT_FALSE(Enabled("ASYDCT") || Enabled("ASYD"));
    EXPECT_EQ(Control<QLabel>(window, "ASYST2").text(), "Private key is absent!");
    EXPECT_EQ(window.KeyPair().PublicKey().GetModulusAsString(),
              pair.publicKey->GetModulusAsString());
    EXPECT_EQ(window.KeyPair().PublicKey().GetExponentAsString(),
              pair.publicKey->GetExponentAsString());
    EXPECT_EQ(window.KeyPair().KeySize(), aks256);
    EXPECT_EQ(Control<QComboBox>(window, "CBASKS").currentIndex(), 1);

    // The private key enables the decrypt buttons. Its exponent must match the one stored in the
    // file.
    LoadPrivate(KeyFile(*pair.privateKey, "k.rpr2", "pr secret"), 2, "pr secret");
    EXPECT_EQ(Control<QLabel>(window, "ASYST2").text(), "Private key is ok!");
    EXPECT_FALSE(Red(Control<QLabel>(window, "ASYST2")));
    EXPECT_TRUE(Enabled("ASYDCT") && Enabled("ASYD"));
    EXPECT_EQ(window.KeyPair().PrivateKey().GetExponentAsString(),
              pair.privateKey->GetExponentAsString());

    // A second public key replaces the first.
    const TKeyPair& other = KeyPair(aks256, 1);
    // This file is stored with an empty passphrase but loaded with " ". The load fails, so the
    // first public key stays loaded.
    LoadPublic(KeyFile(*other.publicKey, "other.rp2", ""), 2, " ");
    EXPECT_EQ(window.KeyPair().PublicKey().GetModulusAsString(),
              pair.publicKey->GetModulusAsString())
        << "a blank is a passphrase";
    // Stored and loaded with " ", the other key now replaces the first.
    LoadPublic(KeyFile(*other.publicKey, "other.rp2", " "), 2, " ");
    EXPECT_EQ(window.KeyPair().PublicKey().GetModulusAsString(),
              other.publicKey->GetModulusAsString());
    EXPECT_EQ(Control<QLabel>(window, "ASYST1").text(), "Public key is ok!");
    // No prompt appeared in this test: " " is not empty, so no confirmation was asked.
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(AsymmetricPage, AKeyThatDoesNotLoadIsLoggedAndChangesNothing) {
    const TKeyPair& pair = KeyPair(aks512);
    const std::string publicFile = KeyFile(*pair.publicKey, "k.rp5", "right");
    // Entry 3 is aks512, the size of this pair.
    LoadPublic(publicFile, 3, "right");
    ASSERT_EQ(Control<QLabel>(window, "ASYST1").text(), "Public key is ok!");

    // A wrong passphrase, and a foreign file, for the key already loaded and for one absent.
    const std::string foreign = dir.File("notes.txt");
    // A file of forty 'x' bytes stands for a file that is not a key.
    WriteAllBytes(foreign, std::vector<uint8_t>(40, 'x'));
    const std::string privateFile = KeyFile(*pair.privateKey, "k.rpr5", "right");
    const struct {
        std::string file;
        std::string passphrase;
    } cases[] = {{publicFile, "wrong"}, {foreign, "any"}, {foreign, ""}, {publicFile, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " / " + c.passphrase);
        // Bytes that happen to read as a key structure load as a wrong key, without error.
        const QString expected = LibraryLoadError(c.file, c.passphrase);
        // For the private load, the public file is replaced by the private key stored under the
        // same "right" passphrase. The wrong and empty passphrases are therefore tried on a real
        // private key too.
        const std::string privateCase = c.file == publicFile ? privateFile : c.file;
        const QString expectedPrivate = LibraryLoadError(privateCase, c.passphrase);
        // If the library loads either file without error, the page would take it as a key, so the
        // case tells nothing about failure and is skipped.
        if (expected.isEmpty() || expectedPrivate.isEmpty())
            continue;
        window.ClearLog();
        LoadPublic(c.file, 3, Q(c.passphrase));
        // The log must hold exactly the library's message, and it must be the current line at
        // index 0.
        EXPECT_EQ(Log(), QStringList{expected});
        EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 0);
        // A failed load keeps the key, status and modulus of the earlier successful load.
        EXPECT_EQ(Control<QLabel>(window, "ASYST1").text(), "Public key is ok!");
        EXPECT_EQ(window.KeyPair().PublicKey().GetModulusAsString(),
                  pair.publicKey->GetModulusAsString());
        EXPECT_EQ(window.KeyPair().PublicKey().GetExponentAsString(),
                  pair.publicKey->GetExponentAsString());

        window.ClearLog();
        LoadPrivate(privateCase, 3, Q(c.passphrase));
        EXPECT_EQ(Log(), QStringList{expectedPrivate});
        // No private key was ever loaded here, so the status stays red and absent and decryption
        // stays disabled.
        EXPECT_EQ(Control<QLabel>(window, "ASYST2").text(), "Private key is absent!");
        EXPECT_TRUE(Red(Control<QLabel>(window, "ASYST2")));
        EXPECT_FALSE(Enabled("ASYDCT") || Enabled("ASYD"));
    }
    // Every prompt shown was an empty-passphrase confirmation; no error box appeared.
    for (const auto& shown : prompts.Shown())
        EXPECT_EQ(shown.kind, TScriptedPrompts::Confirmation);
}

TEST_F(AsymmetricPage, AKeyFileThatCannotBeOpenedIsShownInTheErrorBox) {
    // Entry 4 is aks768. The unopened file gives an error box and no log line, yet the key size is
    // already set from the chosen entry.
    LoadPrivate(dir.File("missing.rpr7"), 4, "pass");
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Error);
    EXPECT_EQ(prompts.Shown()[0].message, "Cannot open file " + Q(dir.File("missing.rpr7")));
    EXPECT_EQ(window.KeyPair().KeySize(), aks768);
    EXPECT_EQ(Control<QLabel>(window, "ASYST2").text(), "Private key is absent!");
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(AsymmetricPage, TheKeySizeComesFromTheFilterAndFromTheList) {
    // Both dialogs start on the first entry and then keep the one last used.
    const TKeyPair& pair = KeyPair(aks128);
    const std::string file = KeyFile(*pair.publicKey, "k.rp1", "p");
    // Entry 1 is aks128, list index 0. Both halves of the window's pair report that size.
    LoadPublic(file, 1, "p");
    EXPECT_EQ(prompts.DialogsShown().back().filterIndex, 1);
    EXPECT_EQ(Control<QComboBox>(window, "CBASKS").currentIndex(), 0);
    EXPECT_EQ(window.KeyPair().KeySize(), aks128);
    EXPECT_EQ(window.KeyPair().PrivateKey().KeySize(), aks128);
    EXPECT_TRUE(Log().isEmpty());
    // The second open of the public dialog again starts on entry 1, the entry the previous load
    // chose.
    LoadPublic(file, 0, "p");
    EXPECT_EQ(prompts.DialogsShown().back().filterIndex, 1);

    // A loaded key stays when the size is picked in the list.
    Control<QComboBox>(window, "CBASKS").setCurrentIndex(4);
    emit Control<QComboBox>(window, "CBASKS").activated(4);
    EXPECT_EQ(window.KeyPair().KeySize(), aks1024);
    // The loaded public key takes the new size while keeping its modulus.
    EXPECT_EQ(window.KeyPair().PublicKey().KeySize(), aks1024);
    EXPECT_EQ(window.KeyPair().PublicKey().GetModulusAsString(),
              pair.publicKey->GetModulusAsString());

    Control<TLabeledEdit>(window, "ASOPPr").setText("p");
    // The cancelled private dialog opens on its own entry 1, not on the size picked in the list,
    // and the key size stays aks1024.
    prompts.CancelFileDialog();
    Button("ASYLPrK")->click();
    EXPECT_EQ(prompts.DialogsShown().back().name, "ODASYOPrK");
    EXPECT_EQ(prompts.DialogsShown().back().filterIndex, 1);
    EXPECT_EQ(window.KeyPair().KeySize(), aks1024);
}

// A key file does not record its size; a filter entry of another size than the key's would
// give cipher text that never decrypts.
TEST_F(AsymmetricPage, AKeyLoadedUnderAnotherSizeSetsKeySizeToItsOwnWithALogLine) {
    const TKeyPair& pair = KeyPair(aks512);
    // FilterOf(aks1024) is 5, but the key is 512 bits. The page sets the size to aks512, which is
    // list index 2, and logs one line that becomes the current one.
    LoadPublic(KeyFile(*pair.publicKey, "k.rp10", "p"), FilterOf(aks1024), "p");
    EXPECT_EQ(Control<QComboBox>(window, "CBASKS").currentIndex(), 2);
    EXPECT_EQ(window.KeyPair().KeySize(), aks512);
    EXPECT_EQ(Log(), QStringList{"The key is 512 bits: Key Size set to 512"});
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 0);
    EXPECT_EQ(Control<QLabel>(window, "ASYST1").text(), "Public key is ok!");

    // Picked in the list afterwards, the other size refuses the job: the pane stays.
    Control<QComboBox>(window, "CBASKS").setCurrentIndex(4);
    emit Control<QComboBox>(window, "CBASKS").activated(4);
    Control<QPlainTextEdit>(window, "ASPT").setPlainText("secret");
    Control<QPlainTextEdit>(window, "ASCT").setPlainText("unchanged");
    // Clearing first leaves only the refusal in the log.
    Control<QComboBox>(window, "CBLP").clear();
    Button("ASYEPT")->click();
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_EQ(Log(), QStringList{"The public key is 512 bits, but Key Size is 1024: nothing was "
                                 "done"});
    EXPECT_EQ(Control<QPlainTextEdit>(window, "ASCT").toPlainText(), "unchanged");
}

TEST_F(AsymmetricPage, AnEmptyPassphraseIsUsedOnlyAfterYes) {
    const TKeyPair& pair = KeyPair(aks128);
    // Both halves are stored with an empty passphrase.
    const std::string publicFile = KeyFile(*pair.publicKey, "k.rp1", "");
    const std::string privateFile = KeyFile(*pair.privateKey, "k.rpr1", "");
    // The buttons are clicked without helpers, and each confirmation is answered No. Because the
    // question comes before the dialog, no file dialog opens.
    prompts.AnswerConfirm(false);
    Button("ASYLPK")->click();
    prompts.AnswerConfirm(false);
    Button("ASYLPrK")->click();
    EXPECT_EQ(prompts.Messages(), QStringList({"Public Key Passphrase is absent! \n Continue?",
                                               "Private Key Passphrase is absent! \n Continue?"}));
    EXPECT_TRUE(prompts.DialogsShown().empty());

    // The helpers answer Yes this time. The four prompts are the two refused confirmations and the
    // two accepted ones.
    LoadPublic(publicFile, 1, "");
    LoadPrivate(privateFile, 1, "");
    EXPECT_EQ(prompts.Shown().size(), 4u);
    EXPECT_EQ(Control<QLabel>(window, "ASYST1").text(), "Public key is ok!");
    EXPECT_EQ(Control<QLabel>(window, "ASYST2").text(), "Private key is ok!");
    EXPECT_EQ(window.KeyPair().PrivateKey().GetModulusAsString(),
              pair.privateKey->GetModulusAsString());
}

TEST_F(AsymmetricPage, TextRoundTripsAgreeWithTheLibraryAtEveryKeySize) {
    // Each size reloads both halves, overwriting key.pub and key.pr, so the size and keys change
    // on every pass.
    for (const TLbAsymKeySize size : {aks128, aks256, aks512, aks768, aks1024}) {
        SCOPED_TRACE(static_cast<int>(size));
        const TKeyPair& pair = KeyPair(size);
        LoadPair(size);
        for (const QString& text : {kPlainText, QString()}) {
            // The empty text must encrypt to cipher text that decrypts to no bytes.
            const std::string bytes = text.isEmpty() ? std::string() : kPlainBytes;
            Control<QPlainTextEdit>(window, "ASPT").setPlainText(text);
            RunJob("ASYEPT");
            EXPECT_EQ(Log(), QStringList({"Encrypting text", "Complete!"}));
            EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 1);
            // The library decrypts the pane's cipher text with the private key; false selects
            // decryption, as true selects encryption below. The result must be the bytes, with
            // "\r\n" line ends.
            EXPECT_EQ(RSAEncryptString(CipherText(), *pair.privateKey, false), bytes);
            // The bytes split into plain blocks of the size's length, with at least one block even
            // for no bytes. Each block becomes a cipher block, and Base64 gives 4 characters per 3
            // bytes, rounded up. For example, one cipher block of 64 bytes would give (64 + 2) / 3
            // * 4 = 88 characters.
            const std::size_t blocks = std::max<std::size_t>(
                1, (bytes.size() + cRSAPlainBlockSize[size] - 1) / cRSAPlainBlockSize[size]);
            EXPECT_EQ(CipherText().size(), (blocks * cRSACipherBlockSize[size] + 2) / 3 * 4);

            // The cipher text comes from the library's encryption with the public key, so
            // decryption is checked apart from the page's own encryption. The placeholder shows
            // the plain pane is overwritten.
            Control<QPlainTextEdit>(window, "ASCT")
                .setPlainText(Q(RSAEncryptString(bytes, *pair.publicKey, true)));
            Control<QPlainTextEdit>(window, "ASPT").setPlainText("to be replaced");
            RunJob("ASYDCT");
            EXPECT_EQ(Log(), QStringList({"Decrypting text", "Complete!"}));
            // The decrypted pane equals the original text, so the "\r\n" in the bytes come back as
            // "\n".
            EXPECT_EQ(Control<QPlainTextEdit>(window, "ASPT").toPlainText(), text);
        }
    }
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(AsymmetricPage, FileRoundTripsAgreeWithTheLibraryAtEveryKeySize) {
    const std::string content(300, '\x5A');
    // Queues the file for the selection dialog, selects it, then runs the job with the log
    // cleared. The ASSERT inside the lambda returns from the lambda only; the last log line must
    // be "Complete!".
    const auto runFileJob = [&](const char* select, const std::string& file, const char* job) {
        prompts.AnswerFiles({Q(file)});
        Button(select)->click();
        Control<QComboBox>(window, "CBLP").clear();
        Button(job)->click();
        ASSERT_TRUE(WaitForJobsToFinish(&window));
        EXPECT_EQ(Log().last(), "Complete!");
    };
    for (const TLbAsymKeySize size : {aks128, aks256, aks512, aks768, aks1024}) {
        SCOPED_TRACE(static_cast<int>(size));
        LoadPair(size);
        const std::string plain = dir.File("plain");
        WriteAllBytes(plain, {content.begin(), content.end()});
        // Encryption writes the plain file's name plus ".rsa". The library decrypts that into
        // "check" with the private key, which must give back the content.
        runFileJob("ASYSel", plain, "ASYE");
        RSAEncryptFile(plain + ".rsa", dir.File("check"), *KeyPair(size).privateKey, false);
        EXPECT_EQ(Bytes(ReadAllBytes(dir.File("check"))), content);
        // The plain file is removed so that only decryption of the ".rsa" file can bring it back.
        std::filesystem::remove(plain);
        runFileJob("ASYSel", plain + ".rsa", "ASYD");
        EXPECT_EQ(Bytes(ReadAllBytes(plain)), content);
        // The ".rsa" file is removed so the next size starts from the plain file alone.
        std::filesystem::remove(plain + ".rsa");
    }
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(AsymmetricPage, CipherTextThatDoesNotDecryptIsLoggedInPlaceOfComplete) {
    LoadPair(aks256);
    // Text encrypted for the second pair of the same size cannot be decrypted with the first
    // pair's private key. The library's message for this is what the page must log.
    const std::string foreign =
        RSAEncryptString("for another key", *KeyPair(aks256, 1).publicKey, true);
    std::string directError;
    try {
        RSAEncryptString(foreign, *KeyPair(aks256).privateKey, false);
    } catch (const std::exception& error) {
        directError = error.what();
    }
    // Without a library failure there is nothing to compare the page's log line against, so the
    // test stops.
    ASSERT_FALSE(directError.empty()) << "the foreign block happened to decode";
    const std::string own = RSAEncryptString("text", *KeyPair(aks256).publicKey, true);
    const struct {
        std::string cipherText;
        std::string message;
    } cases[] = {{own.substr(0, 20) + "\n" + own.substr(20), "Invalid Base64 Character"},
                 {foreign, directError}};
    for (const auto& c : cases) {
        // "kept" shows that a failed decryption leaves the plain pane untouched.
        Control<QPlainTextEdit>(window, "ASPT").setPlainText("kept");
        Control<QPlainTextEdit>(window, "ASCT").setPlainText(Q(c.cipherText));
        RunJob("ASYDCT");
        EXPECT_EQ(Log(), QStringList({"Decrypting text", Q(c.message)}));
        // Index 1 means the failure line, not the start line, is the current one.
        EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 1);
        EXPECT_EQ(Control<QPlainTextEdit>(window, "ASPT").toPlainText(), "kept");
    }
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(AsymmetricPage, PanesAreLoadedAndSavedThroughTheirOwnDialogs) {
    // Each pane has its own open and save buttons, each with its own dialog name, and the helper
    // checks all four per pane.
    ExpectPanesLoadAndSave(
        window, prompts, dir,
        {{"ASYOPT", "ODASYPT", "ASYSPT", "SDASYPT", &Control<QPlainTextEdit>(window, "ASPT")},
         {"ASYOCT", "ODASYCT", "ASYSCT", "SDASYCT", &Control<QPlainTextEdit>(window, "ASCT")}});
    // The cipher pane's open dialog defaults to the "rsa" extension.
    EXPECT_EQ(Control<TFileDialog>(window, "ODASYCT").DefaultExt(), "rsa");
}

} // namespace
