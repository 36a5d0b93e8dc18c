// The Symmetric page's file jobs: outputs beside the sources under the method's names, each
// method against the library, log lines, progress, and a failing file ending the job with its
// message logged while the files after it stay untouched.
#include "FileJobFixture.h"
#include "support/Control.h"
#include "support/SymmetricReference.h"

#include "age/AgeFile.h"
#include "app/CipherMethods.h"
#include "ui/Controls.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

namespace {

// The passphrase the page is given in SetUp and that DirectMethods uses for the library's side.
const std::string kPassphrase = "file secret";

// Sets the passphrase and wires the progress bar and the select button before each test. The
// method is left as the window opens unless a test chooses one.
class SymmetricFileJob : public TFileJobFixture {
protected:
    void SetUp() override {
        Control<TLabeledEdit>(window, "SOPP").setText(Q(kPassphrase));
        Attach(Control<QProgressBar>(window, "PBSY"), "SYSel");
    }
    // Only the index is set and no activated signal is sent, so the tests rely on the job reading
    // the current method when it runs.
    void ChooseMethod(int index) { Control<QComboBox>(window, "CBSCM").setCurrentIndex(index); }
    void Encrypt() { Run("SYE"); }
    void Decrypt() { Run("SYD"); }
};

// For each legacy method index, the page's output is checked against the library entry at the same
// index in DirectMethods, in both directions.
TEST_F(SymmetricFileJob, EachMethodEncryptsAndDecryptsFilesAsTheLibraryDoes) {
    const std::vector<TDirectMethod> direct = DirectMethods(kPassphrase);
    const std::string content = SomeBytes(1000, 1);
    for (int index = 0; index < velapp::kLegacyMethodCount; ++index) {
        const TDirectMethod& library = direct[static_cast<std::size_t>(index)];
        const velapp::CipherMethod& method = velapp::CipherMethodAt(index);
        SCOPED_TRACE(method.name);
        ChooseMethod(index);
        const std::string a = Source("a.bin", content);
        const std::string encrypted = a + method.extension;
        Select({a});
        Encrypt();
        EXPECT_EQ(Log(), FileLines("Encrypting file:", a, encrypted) + QStringList{"Complete!"});
        // The log combo ends on its newest line: five lines for one file (four for the file, one
        // closing line) put it at index 4.
        EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 4);
        library.file(encrypted, dir.File("check"), false);
        EXPECT_EQ(Content(dir.File("check")), content);
        // The page's file is compared byte for byte with the library's only when the entry's cbc
        // flag is false. Otherwise only decryption by the library is checked.
        if (!library.cbc) {
            library.file(a, dir.File("check"), true);
            EXPECT_EQ(Content(encrypted), Content(dir.File("check")));
        }

        // Decryption replaces the existing a.bin, and takes the method from the list, not from
        // the extension, once the user goes on with a file not named for it.
        Source("a.bin", "an older a.bin");
        const std::string b = Source("b.bin", SomeBytes(77, 2));
        library.file(b, dir.File("b.bin.other"), true);
        Select({encrypted, dir.File("b.bin.other")});
        // Two yes answers: one to go on with the file not named for the method, one to replace
        // a.bin.
        prompts.AnswerConfirm(true);
        prompts.AnswerConfirm(true);
        Decrypt();
        EXPECT_EQ(Log(), FileLines("Decrypting file:", encrypted, a) +
                             FileLines("Decrypting file:", dir.File("b.bin.other"), b) +
                             QStringList{method.decryptionClosingLine});
        // Two files of four lines each plus the closing line make nine lines, so the current index
        // is 8.
        EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 8);
        EXPECT_EQ(Content(a), content);
        EXPECT_EQ(Content(b), SomeBytes(77, 2));
        // Each of two files adds half the bar, 50 and then 100, and the bar returns to 0 when the
        // job ends.
        EXPECT_EQ(progress, (std::vector<int>{50, 100, 0}));
        // The folder is emptied and recreated so each method starts with no leftover outputs.
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directory(dir.Path());
    }
    // Only the questions before decrypting b.bin.other and before replacing a.bin.
    EXPECT_EQ(prompts.Shown().size(), static_cast<std::size_t>(2 * velapp::kLegacyMethodCount));
    for (const auto& shown : prompts.Shown())
        EXPECT_EQ(shown.kind, TScriptedPrompts::Confirmation);
}

TEST_F(SymmetricFileJob, ProgressFollowsEachFileAndReturnsToZero) {
    // Three files make 13 log lines, four per file plus the closing line. Progress is integer
    // percent: 100/3 = 33 and 200/3 = 66, then 100 and back to 0.
    const std::string x = Source("x.vb", "Blowfish twice");
    ChooseMethod(0);
    Select({x, Source("y", ""), Source("z.txt", SomeBytes(8, 3))});
    Encrypt();
    EXPECT_EQ(Log().size(), 13);
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100, 0}));
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"x.vb", "x.vb.vb", "y", "y.vb", "z.txt", "z.txt.vb"}));
    // Line index 3 is the first file's output name, x.vb.vb, because the method's extension is
    // appended even to a name that already has it.
    EXPECT_EQ(Log()[3], Q(x + ".vb"));
}

TEST_F(SymmetricFileJob, AnEmptySelectionEmptiesTheLogAndCloses) {
    // A cancelled dialog leaves the selection empty. Decrypting nothing logs only the method's
    // closing line and resets the bar from 40 to 0. Method 1 closes with its own line, as written
    // in its table.
    prompts.CancelFileDialog();
    ClickSelect();
    Control<QProgressBar>(window, "PBSY").setValue(40);
    Decrypt();
    EXPECT_EQ(Log(), QStringList{"Complete!"});
    EXPECT_EQ(Control<QProgressBar>(window, "PBSY").value(), 0);
    ChooseMethod(1);
    Decrypt();
    EXPECT_EQ(Log(), QStringList{"Succes!"});
}

// The missing file ends the job: its three lines end with the open error, c.txt is never
// encrypted, and progress stops at 33 before returning to 0. Seven lines put the log at index 6.
// The method chosen when the window opens writes .vd here.
TEST_F(SymmetricFileJob, AFileThatCannotBeReadEndsTheJobWithItsErrorLogged) {
    const std::string a = Source("a.txt", "one");
    const std::string missing = dir.File("missing.txt");
    const std::string c = Source("c.txt", "three");
    Select({a, missing, c});
    Control<QProgressBar>(window, "PBSY").setValue(0);
    Encrypt();
    EXPECT_EQ(Log(),
              FileLines("Encrypting file:", a, a + ".vd") +
                  QStringList({"Encrypting file:", Q(missing), "Cannot open file " + Q(missing)}));
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 6);
    EXPECT_EQ(progress, (std::vector<int>{33, 0}));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.txt", "a.txt.vd", "c.txt"}));
    EXPECT_TRUE(prompts.Shown().empty());
}

// The library writes good.vd and after.vd under method 2, and short.vd is too short to be cipher
// text. The yes answer covers replacing the existing short. The job stops at short.vd, so short
// keeps its bytes and after is never written.
TEST_F(SymmetricFileJob, ACipherTextTooShortEndsTheJobAndLeavesTheExistingOutput) {
    const std::string good = dir.File("good.vd");
    DirectMethods(kPassphrase)[2].file(Source("good", "good"), good, true);
    const std::string shortFile = Source("short.vd", "abc");
    const std::string kept = Source("short", "an existing file");
    const std::string after = dir.File("after.vd");
    DirectMethods(kPassphrase)[2].file(Source("after", "after"), after, true);
    std::filesystem::remove(dir.File("after"));
    Select({good, shortFile, after});
    prompts.AnswerConfirm(true);
    Decrypt();
    EXPECT_EQ(Log(), FileLines("Decrypting file:", good, dir.File("good")) +
                         QStringList({"Decrypting file:", Q(shortFile), "Invalid file format"}));
    EXPECT_EQ(Content(kept), "an existing file");
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"after.vd", "good", "good.vd", "short", "short.vd"}));
}

// Without an extension the output name equals the input, so the job refuses to create it. The
// input is left intact, and three log lines put the current index at 2.
TEST_F(SymmetricFileJob, DecryptingANameWithoutExtensionRefusesToWriteOverItsInput) {
    const std::string content = SomeBytes(40, 4);
    const std::string plain = Source("plain", content);
    Select({plain});
    prompts.AnswerConfirm(true); // going on with a file that is not of the method
    Decrypt();
    EXPECT_EQ(Log(), QStringList({"Decrypting file:", Q(plain), "Cannot create file " + Q(plain)}));
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 2);
    EXPECT_EQ(Content(plain), content);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plain"});
}

// Files that are not of the chosen method are named in one question before any work; an age file
// is named as one there, and in the job's error if the user goes on.
TEST_F(SymmetricFileJob, FilesOfAnotherMethodAreNamedInOneQuestionBeforeAnyWork) {
    // Method 3's message names it DES (CBC). fits.vdc is of the method, while the age file and
    // data.bin are not. The one question lists the two files that are not, in selection order,
    // with the age file's line pointing to the age method.
    ChooseMethod(3);
    const std::string fits = dir.File("fits.vdc");
    DirectMethods(kPassphrase)[3].file(Source("fits", "fits"), fits, true);
    std::filesystem::remove(dir.File("fits"));
    const age::ScryptRecipient recipient(kPassphrase, 10);
    age::AgeEncryptFile(Source("photo.raw", "pixels"), dir.File("photo.raw.age"), {&recipient},
                        false);
    std::filesystem::remove(dir.File("photo.raw"));
    const std::string age = dir.File("photo.raw.age");
    const std::string bin = Source("data.bin", SomeBytes(64, 7));
    const std::vector<std::string> before = dir.Entries();
    Select({age, fits, bin});

    prompts.AnswerConfirm(false);
    Start("SYD");
    EXPECT_EQ(Log(), QStringList{"earlier work"});
    ASSERT_EQ(prompts.Shown().size(), 1u);
    const QString ageLine = Q(age) + " is an age file: decrypt it with \"age (passphrase)\"";
    EXPECT_EQ(prompts.Shown()[0].message, "These files are not DES (CBC) files:\n\n" + ageLine +
                                              "\n" + Q(bin) +
                                              "\n\nDecrypt them with DES (CBC) anyway?");
    EXPECT_EQ(dir.Entries(), before);

    // Going on, the job reaches the age file first and logs only its line. No output is written.
    prompts.AnswerConfirm(true);
    Decrypt();
    EXPECT_EQ(Log(), QStringList{ageLine});
    EXPECT_EQ(dir.Entries(), before);

    // Files of the method, and age files for age, go without a question.
    Select({fits});
    Decrypt();
    ChooseMethod(velapp::kAgeMethod);
    Select({age});
    Decrypt();
    EXPECT_EQ(Log().back(), "Complete!");
    EXPECT_EQ(Content(dir.File("fits")), "fits");
    EXPECT_EQ(Content(dir.File("photo.raw")), "pixels");
    EXPECT_EQ(prompts.Shown().size(), 2u);
}

// Decrypting with a different passphrase either succeeds with other bytes or throws in the
// library. The test asks the library which one happens and expects the page to match: the same
// bytes and "Complete!", or the library's message logged with data left as it was.
TEST_F(SymmetricFileJob, AWrongPassphraseIsNotTheJobsToDetect) {
    const std::string content = SomeBytes(64, 5);
    ChooseMethod(6);
    Select({Source("data", content)});
    Encrypt();
    Control<TLabeledEdit>(window, "SOPP").setText("another passphrase");
    const std::string encrypted = dir.File("data.vri");
    Select({encrypted});
    prompts.AnswerConfirm(true);
    Decrypt();
    try {
        DirectMethods("another passphrase")[6].file(encrypted, dir.File("check"), false);
        EXPECT_EQ(Log().back(), "Complete!");
        EXPECT_EQ(Content(dir.File("data")), Content(dir.File("check")));
        EXPECT_NE(Content(dir.File("data")), content);
    } catch (const std::exception& error) {
        EXPECT_EQ(Log(), QStringList({"Decrypting file:", Q(encrypted), error.what()}));
        EXPECT_EQ(Content(dir.File("data")), content);
    }
}

// The selection survives a job. The second encryption of a only asks to replace a.vd, and its log
// is the same as the first run's. Once the dialog is cancelled the selection is empty, and a job
// logs only "Complete!".
TEST_F(SymmetricFileJob, TheSelectionStaysForFurtherJobsUntilTheDialogIsShownAgain) {
    const std::string a = Source("a", "a");
    Select({a});
    Encrypt();
    prompts.AnswerConfirm(true);
    Encrypt();
    EXPECT_EQ(Log(), FileLines("Encrypting file:", a, a + ".vd") + QStringList{"Complete!"});
    prompts.CancelFileDialog();
    ClickSelect();
    EXPECT_TRUE(Control<TFileDialog>(window, "ODSYOF").Files().isEmpty());
    Encrypt();
    EXPECT_EQ(Log(), QStringList{"Complete!"});
}

// A wrong passphrase passes the count-byte check now and then and gives other bytes: an
// existing file is replaced only after the user said so.
TEST_F(SymmetricFileJob, ExistingOutputsAreListedInOneConfirmationAndNoEndsBeforeAnyWork) {
    // Outputs of a and c already exist, b's does not. One confirmation lists both existing outputs
    // in selection order. Answering no leaves every file untouched and b.vb unwritten.
    ChooseMethod(0);
    const std::string extension = velapp::CipherMethodAt(0).extension;
    const std::string a = Source("a", "new a");
    const std::string b = Source("b", "new b");
    const std::string c = Source("c", "new c");
    const std::string aOut = Source("a" + extension, "older a");
    const std::string cOut = Source("c" + extension, "older c");
    Select({a, b, c});
    prompts.AnswerConfirm(false);
    Start("SYE");
    EXPECT_EQ(Log(), QStringList{"earlier work"});
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Confirmation);
    EXPECT_EQ(prompts.Shown()[0].message,
              "These files already exist:\n\n" + Q(aOut) + "\n" + Q(cOut) + "\n\nReplace them?");
    EXPECT_EQ(Content(aOut), "older a");
    EXPECT_FALSE(std::filesystem::exists(b + extension));

    // Answering yes runs all three files, giving 13 lines. The library confirms that the old a
    // output now holds "new a".
    prompts.AnswerConfirm(true);
    Encrypt();
    EXPECT_EQ(Log().last(), "Complete!");
    EXPECT_EQ(Log().size(), 13);
    DirectMethods(kPassphrase)[0].file(aOut, dir.File("check"), false);
    EXPECT_EQ(Content(dir.File("check")), "new a");
}

// x.vb and x.other would both decrypt to x, and encrypting y would write y.vb, which is itself
// selected. Each clash gets a warning naming the files, no work is done and the log keeps only
// "earlier work". Prompt 0 is the question about x.other.
TEST_F(SymmetricFileJob, OutputsThatClashAreRefusedBeforeAnyWorkNamingTheFiles) {
    ChooseMethod(0);
    const std::string extension = velapp::CipherMethodAt(0).extension;
    const std::string x1 = Source("x" + extension, "one");
    const std::string x2 = Source("x.other", "two");
    Select({x1, x2});
    prompts.AnswerConfirm(true); // going on with x.other, not of the method
    Start("SYD");
    const std::string y = Source("y", "plain");
    const std::string yOut = Source("y" + extension, "a selected cipher text");
    Select({yOut, y});
    Start("SYE");
    const QStringList warnings = {
        "Nothing was done: these outputs would overwrite each other or a selected file:\n\n" +
            Q(dir.File("x")) + " (from " + Q(x1) + " and " + Q(x2) + ")",
        "Nothing was done: these outputs would overwrite each other or a selected file:\n\n" +
            Q(yOut) + " (a selected file, from " + Q(y) + ")"};
    ASSERT_EQ(prompts.Shown().size(), 3u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Confirmation);
    for (qsizetype next = 0; next < warnings.size(); ++next) {
        const auto& shown = prompts.Shown()[static_cast<std::size_t>(next) + 1];
        EXPECT_EQ(shown.kind, TScriptedPrompts::Warning);
        EXPECT_EQ(shown.message, warnings[next]);
    }
    EXPECT_EQ(Log(), QStringList{"earlier work"});
    EXPECT_EQ(Content(yOut), "a selected cipher text");
    EXPECT_FALSE(std::filesystem::exists(dir.File("x")));
}

} // namespace
