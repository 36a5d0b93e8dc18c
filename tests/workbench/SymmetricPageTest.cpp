// The Symmetric page's text jobs and panes: each cipher method against the library and
// OpenSSL, the empty-passphrase confirmation, failures logged in place of "Complete!", and
// loading and saving the panes through their dialogs.
#include "../cipher/OpenSSLReference.h"
#include "LogPanel.h"
#include "PaneDialogs.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/SymmetricReference.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include "app/CipherMethods.h"
#include "support/JobWait.h"
#include "ui/Controls.h"
#include "ui/PaneText.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

namespace {

// Non-ASCII letters, an empty line, a tab and a trailing blank, so encoding, line ends and
// whitespace all pass through the jobs.
const QString kPlainText = QString::fromUtf8("Grüße aus Köln,\nzweite Zeile\n\n\tlast line ");
// The bytes the jobs must encrypt for kPlainText: its UTF-8 with each "\n" written as "\r\n";
// decrypting them must give kPlainText back in the pane, as the round trips below check.
const std::string kPlainBytes = "Gr\xC3\xBC\xC3\x9F"
                                "e aus K\xC3\xB6ln,\r\nzweite Zeile\r\n\r\n\tlast line ";

// Each test gets a fresh temporary folder, its own scripted prompts and a new window built over
// those prompts; members are constructed in declaration order, so the prompts exist before the
// window is given them.
class SymmetricPage : public testing::Test {
protected:
    QToolButton* Button(const char* name) { return &Control<QToolButton>(window, name); }
    QStringList Log() const { return LogLines(Control<QComboBox>(window, "CBLP")); }
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick, so it
    // is emitted here to run what a real choice runs.
    void ChooseMethod(int index) {
        Control<QComboBox>(window, "CBSCM").setCurrentIndex(index);
        emit Control<QComboBox>(window, "CBSCM").activated(index);
    }
    // Empties the log, clicks the button and waits until the jobs it started ended; they logged
    // `lines`.
    void RunJobs(const char* button, int lines) {
        // Clearing first makes the count checked below hold only the lines of this run.
        Control<QComboBox>(window, "CBLP").clear();
        Button(button)->click();
        // An ASSERT in a void helper ends only the helper, so the calling test goes on after a
        // failure here.
        ASSERT_TRUE(WaitForJobsToFinish(&window));
        // On a wrong count the whole log is printed, joined with " | ".
        ASSERT_EQ(Control<QComboBox>(window, "CBLP").count(), lines)
            << Log().join(" | ").toStdString();
    }
    // A text job that succeeds logs two lines: its start and "Complete!".
    void Encrypt() { RunJobs("SYEPT", 2); }
    void Decrypt() { RunJobs("SYDCT", 2); }
    std::string CipherText() const {
        return Control<QPlainTextEdit>(window, "SCT").toPlainText().toStdString();
    }
    void SetCipherText(const std::string& text) {
        Control<QPlainTextEdit>(window, "SCT").setPlainText(Q(text));
    }

    TempDir dir;
    TScriptedPrompts prompts;
    // Every confirm, file dialog and error box the window shows is answered from prompts.
    TVkDE window{prompts};
};

// The method list must hold exactly kMethodCount items, each named as CipherMethodAt gives it.
TEST_F(SymmetricPage, MethodsAreTheItemsOfTheMethodList) {
    ASSERT_EQ(Control<QComboBox>(window, "CBSCM").count(), velapp::kMethodCount);
    for (int index = 0; index < velapp::kMethodCount; ++index)
        EXPECT_EQ(Control<QComboBox>(window, "CBSCM").itemText(index),
                  velapp::CipherMethodAt(index).name);
}

TEST_F(SymmetricPage, BesideTheMethodListALabelSaysWhatTheMethodProtects) {
    const QString legacy = "legacy: no integrity check, key without salt; use for old files";
    const QString age = "authenticated, salted (scrypt): recommended for new files";
    // The label must follow the choice both when it is activated and when the index is set in
    // code, and its accessible description must match its text.
    const QLabel& label = Control<QLabel>(window, "SymmetricMethodProtection");
    EXPECT_EQ(label.text(), legacy); // the method chosen at start, the third
    ChooseMethod(velapp::kAgeMethod);
    EXPECT_EQ(label.text(), age);
    EXPECT_EQ(label.accessibleDescription(), age);
    // Set without the user, as a file named on the command line sets it.
    Control<QComboBox>(window, "CBSCM").setCurrentIndex(0);
    EXPECT_EQ(label.text(), legacy);
    EXPECT_EQ(label.accessibleDescription(), legacy);
}

// The strength row lies under the passphrase, as wide, and drives the page's own edit.
TEST_F(SymmetricPage, PassphraseHasItsStrengthGenerateAndShowUnderIt) {
    // Geometry is compared only after the window is shown and exposed, when its layout has been
    // done.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto& passphrase = Control<TLabeledEdit>(window, "SOPP");
    const auto& bar = Control<QProgressBar>(window, "SymmetricPassphraseStrength");
    // The strength bar's parent is the row whose place is compared with the passphrase edit.
    const QRect row = bar.parentWidget()->geometry();
    EXPECT_EQ(row.left(), passphrase.x());
    EXPECT_EQ(row.width(), passphrase.width());
    EXPECT_GT(row.top(), passphrase.geometry().bottom());
    // The row must end within the height of the SOP widget.
    EXPECT_LE(row.bottom(), Control<QWidget>(window, "SOP").height());

    passphrase.setText("correct horse battery");
    // The bar's format begins with the rating, then " · ".
    EXPECT_TRUE(bar.format().startsWith("weak · ")) << bar.format().toStdString();
    // Each click on Show toggles the echo mode, between Normal and Password.
    Control<QToolButton>(window, "SymmetricShowPassphrase").click();
    EXPECT_EQ(passphrase.echoMode(), QLineEdit::Normal);
    Control<QToolButton>(window, "SymmetricShowPassphrase").click();
    EXPECT_EQ(passphrase.echoMode(), QLineEdit::Password);
    // Generating fills in a passphrase with six hyphens, rates it "excellent" and leaves it shown
    // in Normal mode, even though it was hidden just before.
    Control<QToolButton>(window, "SymmetricGeneratePassphrase").click();
    EXPECT_EQ(passphrase.text().count(QLatin1Char('-')), 6);
    EXPECT_TRUE(bar.format().startsWith("excellent · ")) << bar.format().toStdString();
    EXPECT_EQ(passphrase.echoMode(), QLineEdit::Normal);
}

TEST_F(SymmetricPage, EachMethodEncryptsAndDecryptsThePanesAsTheLibraryDoes) {
    // The library is given the passphrase's UTF-8 bytes, so the page must derive its key from the
    // same bytes.
    Control<TLabeledEdit>(window, "SOPP").setText(QString::fromUtf8("pässphrase"));
    const std::vector<TDirectMethod> direct = DirectMethods("p\xC3\xA4ssphrase");
    // Only the legacy methods are compared; DirectMethods is indexed in the order of the method
    // list.
    for (int index = 0; index < velapp::kLegacyMethodCount; ++index) {
        const TDirectMethod& library = direct[static_cast<std::size_t>(index)];
        SCOPED_TRACE(library.name);
        ChooseMethod(index);
        Control<QPlainTextEdit>(window, "SPT").setPlainText(kPlainText);
        Encrypt();
        EXPECT_EQ(Log(), QStringList({"Encrypting text", "Complete!"}));
        // After the job, the log's current item is its last line.
        EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 1);
        // For every method, the library must decrypt the page's output back to the expected bytes.
        EXPECT_EQ(library.string(CipherText(), false), kPlainBytes);
        // CBC methods are checked only by the round trip above; the others must also match the
        // library's encryption byte for byte.
        if (!library.cbc) {
            EXPECT_EQ(CipherText(), library.string(kPlainBytes, true));
        }

        // The pane starts with other text, so a pass shows that the job replaced it with its own
        // result.
        SetCipherText(library.string(kPlainBytes, true));
        Control<QPlainTextEdit>(window, "SPT").setPlainText("to be replaced");
        Decrypt();
        EXPECT_EQ(Log(), QStringList({"Decrypting text", "Complete!"}));
        EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), kPlainText);
    }
}

// The encrypted format's ECB form built here from its description (whole blocks, then a final
// block of the rest, zeros and the count in its last byte) and encrypted by OpenSSL.
std::string OpenSSLCipherText(const char* cipher, std::size_t block, std::size_t keyLength,
                              const std::string& passphrase, const std::string& plain) {
    // The key is derived from the passphrase with GenerateLMDKey, keyLength bytes long.
    std::vector<uint8_t> key(keyLength);
    GenerateLMDKey(key.data(), static_cast<int32_t>(keyLength), passphrase);
    // whole counts the bytes in full blocks: 35 bytes with 8-byte blocks give 32.
    const std::size_t whole = plain.size() / block * block;
    std::vector<uint8_t> formatted(plain.begin(), plain.end());
    // One more block is added and zero-filled, so a final block always follows: 35 bytes become
    // 40, 16 bytes with 16-byte blocks become 32, and empty text becomes a single block.
    formatted.resize(whole + block, 0);
    // The last byte holds the count of leftover bytes: 3 for 35 bytes with 8-byte blocks, 0 when
    // the text fills whole blocks.
    formatted.back() = static_cast<uint8_t>(plain.size() - whole);
    // ECB takes no IV, so an empty one is passed; true asks for encryption.
    const std::vector<uint8_t> encrypted = OpenSSLCrypt(cipher, key, {}, formatted, true);
    // Base64 gives 4 characters for each started group of 3 bytes: 24 bytes give 32 characters.
    std::string base64(4 * ((encrypted.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), encrypted.data(),
                    static_cast<int>(encrypted.size()));
    return base64;
}

TEST_F(SymmetricPage, EcbCipherTextIsOpenSSLsOnTheEncryptedFormat) {
    const struct {
        int method;
        const char* cipher;
        std::size_t block;
        std::size_t keyLength;
    } methods[] = {{2, "DES-ECB", 8, 8}, {4, "DES-EDE-ECB", 8, 16}, {6, "AES-128-ECB", 16, 16}};
    Control<TLabeledEdit>(window, "SOPP").setText("secret");
    // Besides kPlainText: 16 bytes, a whole AES block or two DES blocks, and empty text, which
    // still yields one encrypted block.
    for (const QString& text : {kPlainText, QString("exactly16bytes!!"), QString()}) {
        // Only kPlainText holds newlines and non-ASCII letters; the other two texts are ASCII, so
        // their UTF-8 serves as their bytes.
        const std::string bytes = text == kPlainText ? kPlainBytes : text.toStdString();
        for (const auto& m : methods) {
            SCOPED_TRACE(m.cipher);
            ChooseMethod(m.method);
            Control<QPlainTextEdit>(window, "SPT").setPlainText(text);
            Encrypt();
            EXPECT_EQ(CipherText(),
                      OpenSSLCipherText(m.cipher, m.block, m.keyLength, "secret", bytes));
        }
    }
}

TEST_F(SymmetricPage, CipherTextTheMethodCannotProcessIsLoggedInPlaceOfComplete) {
    // Each piece of cipher text with the message the log must show in place of "Complete!".
    const struct {
        std::string cipherText;
        const char* message;
    } cases[] = {
        {DESEncryptStringEx("text", TKey64{}, true) + "\n", "Invalid Base64 Character"},
        {"", "Invalid file format"},
        {"QUJD", "Invalid file format"},
    };
    Control<TLabeledEdit>(window, "SOPP").setText("secret");
    for (const auto& c : cases) {
        // Set before each case, so the check below shows that a failed job leaves the pane
        // untouched.
        Control<QPlainTextEdit>(window, "SPT").setPlainText("kept");
        SetCipherText(c.cipherText);
        Decrypt();
        EXPECT_EQ(Log(), QStringList({"Decrypting text", c.message}));
        EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 1);
        EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), "kept");
    }
    // Failures are reported only in the log; no message box is shown.
    EXPECT_TRUE(prompts.Shown().empty());
}

// A wrong passphrase is found only where the last block decrypts to an impossible count;
// otherwise the pane shows whatever bytes the library returns.
TEST_F(SymmetricPage, AWrongPassphraseGivesWhatTheLibraryGives) {
    Control<TLabeledEdit>(window, "SOPP").setText("right");
    Control<QPlainTextEdit>(window, "SPT").setPlainText(kPlainText);
    Encrypt();
    const std::string cipherText = CipherText();
    // Each wrong passphrase is judged by the library: if it throws, the page must log its message
    // and keep the pane; otherwise the pane must show the same bytes.
    for (const std::string wrong : {"wrong", "wrong1", "wrong2", "wrong3"}) {
        Control<TLabeledEdit>(window, "SOPP").setText(Q(wrong));
        Control<QPlainTextEdit>(window, "SPT").setPlainText("kept");
        Decrypt();
        try {
            // Index 2 is the method chosen at start, the one that encrypted above.
            const std::string bytes = DirectMethods(wrong)[2].string(cipherText, false);
            EXPECT_EQ(Log(), QStringList({"Decrypting text", "Complete!"}));
            // BytesToText converts the library's bytes into the text the pane is expected to show.
            EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), BytesToText(bytes));
        } catch (const std::exception& error) {
            EXPECT_EQ(Log(), QStringList({"Decrypting text", error.what()}));
            EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), "kept");
        }
    }
}

TEST_F(SymmetricPage, AnEmptyPassphraseIsUsedOnlyAfterYes) {
    Control<QPlainTextEdit>(window, "SPT").setPlainText(kPlainText);
    Control<QPlainTextEdit>(window, "SCT").setPlainText("untouched");
    // The two text buttons and the SYE and SYD buttons all ask before using an empty passphrase;
    // each answer here is No.
    for (const char* button : {"SYEPT", "SYDCT", "SYE", "SYD"}) {
        prompts.AnswerConfirm(false);
        Button(button)->click();
    }
    // Four identical questions, one for each click.
    EXPECT_EQ(prompts.Messages(), QStringList(4, "Passphrase is absent! \n Continue?"));

    // Jobs run in the order they were started, so any job of a No would have logged first.
    prompts.AnswerConfirm(true);
    Encrypt();
    EXPECT_EQ(Log(), QStringList({"Encrypting text", "Complete!"}));
    // Five prompts: the four answered No and this Yes.
    EXPECT_EQ(prompts.Shown().size(), 5u);
    // An empty passphrase encrypts as the library does with an empty one, under the method chosen
    // at start.
    EXPECT_EQ(CipherText(), DirectMethods("")[2].string(kPlainBytes, true));

    // A blank is a passphrase.
    Control<TLabeledEdit>(window, "SOPP").setText(" ");
    Encrypt();
    // A single blank is not an absent passphrase, so no further question is asked.
    EXPECT_EQ(prompts.Shown().size(), 5u);
    EXPECT_EQ(CipherText(), DirectMethods(" ")[2].string(kPlainBytes, true));
}

TEST_F(SymmetricPage, TwoQuickJobsKeepTheirLinesTogether) {
    Control<TLabeledEdit>(window, "SOPP").setText("secret");
    // 200000 characters make the first job long enough that the second click comes while it runs.
    Control<QPlainTextEdit>(window, "SPT").setPlainText(QString(200000, 'a'));
    Button("SYEPT")->click();
    // The first click is not waited for; RunJobs clicks again and waits for both jobs, expecting
    // four lines.
    RunJobs("SYEPT", 4);
    // Each job's start and "Complete!" must stay next to each other, not interleaved with the
    // other job's lines.
    EXPECT_EQ(Log(), QStringList({"Encrypting text", "Complete!", "Encrypting text", "Complete!"}));
}

TEST_F(SymmetricPage, PanesAreLoadedAndSavedThroughTheirOwnDialogs) {
    // For each pane: its open button, open dialog, save button and save dialog, then the pane
    // itself.
    ExpectPanesLoadAndSave(
        window, prompts, dir,
        {{"SYOPT", "ODSYPT", "SYSPT", "SDSYPT", &Control<QPlainTextEdit>(window, "SPT")},
         {"SYOCT", "ODSYCT", "SYSCT", "SDSYCT", &Control<QPlainTextEdit>(window, "SCT")}});
}

TEST_F(SymmetricPage, ASavedCipherTextLoadsAndDecryptsUnderTheChosenMethodsFilter) {
    Control<TLabeledEdit>(window, "SOPP").setText("secret");
    ChooseMethod(7);
    Control<QPlainTextEdit>(window, "SPT").setPlainText(kPlainText);
    Encrypt();
    const std::string file = dir.File("message.vric64");
    // The second argument is the filter index the dialog answers with; the loop below checks that
    // every dialog shown used index 8.
    prompts.AnswerFiles({Q(file)}, 8);
    Button("SYSCT")->click();
    // The saved file must hold exactly the pane's cipher text, with nothing added.
    EXPECT_EQ(Bytes(ReadAllBytes(file)), CipherText());

    // Both panes are emptied, so the decrypted text can only come from the loaded file.
    Control<QPlainTextEdit>(window, "SCT").clear();
    Control<QPlainTextEdit>(window, "SPT").clear();
    prompts.AnswerFiles({Q(file)}, 8);
    Button("SYOCT")->click();
    Decrypt();
    EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), kPlainText);
    for (const auto& shown : prompts.DialogsShown())
        EXPECT_EQ(shown.filterIndex, 8) << shown.name.toStdString();
    // The open dialog's default extension is "vd64", whatever name the saved file had.
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYCT").DefaultExt(), "vd64");
}

TEST_F(SymmetricPage, APaneFileThatCannotBeReadOrWrittenIsShownInTheErrorBox) {
    Control<QPlainTextEdit>(window, "SPT").setPlainText("kept");
    // The file does not exist, so opening it must show one error box with the program's title and
    // leave the pane as it was.
    prompts.AnswerFiles({Q(dir.File("missing.txt"))});
    Button("SYOPT")->click();
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Error);
    EXPECT_EQ(prompts.Shown()[0].title, "Velkora Deluxe Edition");
    EXPECT_EQ(prompts.Shown()[0].message, "Cannot open file " + Q(dir.File("missing.txt")));
    EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), "kept");

    // A folder chosen as the save target fails with "Is a directory".
    std::filesystem::create_directory(dir.Path() / "folder");
    prompts.AnswerFiles({Q(dir.File("folder"))});
    Button("SYSCT")->click();
    EXPECT_EQ(prompts.Shown().back().message,
              "Cannot create file " + Q(dir.File("folder")) + ": Is a directory");
    // The failed save must leave no file behind: only the folder remains.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"folder"});
}

// A pane holds text: bytes that are not UTF-8 would be changed on the way in.
TEST_F(SymmetricPage, APaneRefusesFilesOver64MiBAndFilesThatAreNotUtf8) {
    const std::string big = dir.File("big.txt");
    WriteAllBytes(big, {});
    // 64 MiB plus one byte is 67108865, one byte over the limit the message names.
    std::filesystem::resize_file(big, 64 * 1024 * 1024 + 1); // sparse: no time, no space
    const std::string binary = dir.File("binary.bin");
    // 0xFF and 0xFE never occur in UTF-8, so this file is not UTF-8 text.
    WriteAllBytes(binary, {'a', 0xFF, 0xFE, 'b'});
    Control<QPlainTextEdit>(window, "SPT").setPlainText("kept");
    // Both loads are refused with an error box each, and the pane keeps its text.
    for (const std::string& file : {big, binary}) {
        prompts.AnswerFiles({Q(file)});
        Button("SYOPT")->click();
    }
    EXPECT_EQ(prompts.Messages(),
              QStringList({Q(big) + " is 67108865 bytes: a text pane takes files of up to 64 "
                                    "MiB. Use the file commands for larger files.",
                           Q(binary) + " is not UTF-8 text: a text pane would change its bytes. "
                                       "Use the file commands for binary data."}));
    for (const auto& shown : prompts.Shown())
        EXPECT_EQ(shown.kind, TScriptedPrompts::Error);
    EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), "kept");
}

TEST_F(SymmetricPage, DecryptedBytesThatAreNotUtf8AreLoggedAndSavedUnchangedExactly) {
    Control<TLabeledEdit>(window, "SOPP").setText("p");
    ChooseMethod(7);
    // A lone 0xE9 and a 0xFF are not UTF-8, and the bytes mix "\r\n" with a lone "\n".
    const std::string bytes = "caf\xE9 \xFF\r\nline\n";
    SetCipherText(DirectMethods("p")[7].string(bytes, true));
    // Three lines: a warning comes between the start and "Complete!".
    RunJobs("SYDCT", 3);
    EXPECT_EQ(Log(), QStringList({"Decrypting text",
                                  "The text is not UTF-8: shown as best it can be; saved "
                                  "unchanged, it keeps its bytes",
                                  "Complete!"}));
    // Each invalid byte is shown as U+FFFD, and "\r\n" is shown as "\n".
    EXPECT_TRUE(Control<QPlainTextEdit>(window, "SPT")
                    .toPlainText()
                    .startsWith(QStringLiteral("caf\uFFFD \uFFFD\nline")));

    const std::string saved = dir.File("saved");
    prompts.AnswerFiles({Q(saved)});
    Button("SYSPT")->click();
    // Saving the unedited pane writes the decrypted bytes exactly, invalid bytes and both line
    // ends included.
    EXPECT_EQ(Bytes(ReadAllBytes(saved)), bytes);
    // Encrypting the pane unchanged encrypts those bytes too.
    RunJobs("SYEPT", 2);
    // The library must decrypt the new cipher text to the very same bytes.
    EXPECT_EQ(DirectMethods("p")[7].string(CipherText(), false), bytes);

    // Once the pane is edited, its own text is saved and the kept bytes no longer apply.
    Control<QPlainTextEdit>(window, "SPT").setPlainText("edited");
    prompts.AnswerFiles({Q(saved)});
    Button("SYSPT")->click();
    EXPECT_EQ(Bytes(ReadAllBytes(saved)), "edited");
    EXPECT_TRUE(prompts.Shown().empty());
}

} // namespace
