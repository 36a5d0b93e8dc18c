// The Asymmetric page's file jobs: ".rsa" appended and the last extension removed, the files
// against RSAEncryptFile, log lines, progress, and a failing file ending the job with its
// message logged while the files after it stay untouched.
#include "FileJobFixture.h"
#include "RSAKeyPairs.h"
#include "support/Control.h"

#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "workbench/AsymmetricFileJob.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

namespace {

// Loads a 512-bit key pair through the page's own buttons, so both file commands are enabled. The
// keys live in their own temp dir, so dir.Entries() sees only the jobs' files.
class AsymmetricFileJob : public TFileJobFixture {
protected:
    void SetUp() override {
        const TKeyPair& pair = KeyPair(aks512);
        Control<TLabeledEdit>(window, "ASOPP").setText(" ");
        Control<TLabeledEdit>(window, "ASOPPr").setText(" ");
        StoreKeyFile(*pair.publicKey, keys.File("k.rp5"), " ");
        StoreKeyFile(*pair.privateKey, keys.File("k.rpr5"), " ");
        // The scripted user picks filter 3 along with the public key file.
        prompts.AnswerFiles({Q(keys.File("k.rp5"))}, 3);
        Control<QToolButton>(window, "ASYLPK").click();
        prompts.AnswerFiles({Q(keys.File("k.rpr5"))}, 3);
        Control<QToolButton>(window, "ASYLPrK").click();
        // Every test below relies on both commands being ready.
        ASSERT_TRUE(Control<QToolButton>(window, "ASYE").isEnabled() &&
                    Control<QToolButton>(window, "ASYD").isEnabled());
        Attach(Control<QProgressBar>(window, "PBASY"), "ASYSel");
    }
    TempDir keys;
};

TEST_F(AsymmetricFileJob, FilesRoundTripAndAgreeWithTheLibrary) {
    const TKeyPair& pair = KeyPair(aks512);
    const std::string a = Source("report.doc", SomeBytes(1000, 1));
    const std::string b = Source("empty", "");
    Select({a, b});
    Run("ASYE");
    EXPECT_EQ(Log(), FileLines("Encrypting file:", a, a + ".rsa") +
                         FileLines("Encrypting file:", b, b + ".rsa") + QStringList{"Complete!"});
    // The log list selects its last line: two files of four lines each plus "Complete!" make nine,
    // so the index is 8.
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 8);
    // Progress rises by half per file and is reset to 0 when the job ends.
    EXPECT_EQ(progress, (std::vector<int>{50, 100, 0}));
    // A 1000-byte file gives 19 blocks of 64 bytes, the 512-bit key's size; an empty file still
    // gives one block.
    EXPECT_EQ(Content(a + ".rsa").size(), 19u * 64u);
    EXPECT_EQ(Content(b + ".rsa").size(), 64u);
    // With the private key and false, the same library call reads the job's output back.
    RSAEncryptFile(a + ".rsa", dir.File("check"), *pair.privateKey, false);
    EXPECT_EQ(Content(dir.File("check")), SomeBytes(1000, 1));

    // Decryption replaces the existing files after Yes, whatever the extension.
    Source("report.doc", "an older report");
    // The output of decrypting b.other is b, because the last extension is removed whatever it is.
    RSAEncryptFile(b, dir.File("b.other"), *pair.publicKey, true);
    std::filesystem::remove(dir.File("check"));
    Select({a + ".rsa", dir.File("b.other")});
    prompts.AnswerConfirm(true);
    Run("ASYD");
    EXPECT_EQ(Log(), FileLines("Decrypting file:", a + ".rsa", a) +
                         FileLines("Decrypting file:", dir.File("b.other"), dir.File("b")) +
                         QStringList{"Complete!"});
    EXPECT_EQ(Content(a), SomeBytes(1000, 1));
    EXPECT_EQ(Content(dir.File("b")), "");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"b", "b.other", "empty", "empty.rsa",
                                                       "report.doc", "report.doc.rsa"}));
    EXPECT_EQ(prompts.Messages(),
              QStringList{"These files already exist:\n\n" + Q(a) + "\n\nReplace them?"});
}

TEST_F(AsymmetricFileJob, OutputNames) {
    // Encryption appends ".rsa"; decryption removes only the last extension of the file name, so a
    // dot in a folder name leaves "/da.ta/report" unchanged.
    EXPECT_EQ(RSAEncryptedFileName("/data/report.doc"), "/data/report.doc.rsa");
    EXPECT_EQ(DecryptedFileName("/data/report.doc.rsa"), "/data/report.doc");
    EXPECT_EQ(DecryptedFileName("/da.ta/report"), "/da.ta/report");
}

TEST_F(AsymmetricFileJob, FourFilesMoveTheProgressByQuarters) {
    Select({Source("1", "a"), Source("2", "b"), Source("3", "c"), Source("4", "d")});
    Run("ASYE");
    // Four lines are logged for each file, plus "Complete!": 4 × 4 + 1 = 17.
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100, 0}));
    EXPECT_EQ(Log().size(), 17);
}

TEST_F(AsymmetricFileJob, AnEmptySelectionEmptiesTheLogAndCloses) {
    // Cancelling the selection leaves no files, so the job logs only "Complete!" and resets a
    // progress bar left at 40 to 0.
    prompts.CancelFileDialog();
    ClickSelect();
    Control<QProgressBar>(window, "PBASY").setValue(40);
    Run("ASYD");
    EXPECT_EQ(Log(), QStringList{"Complete!"});
    EXPECT_EQ(Control<QProgressBar>(window, "PBASY").value(), 0);
}

// The second of three files is missing. The job logs its error and stops, so c.txt gets no output,
// progress reaches only 33 (one third, rounded down) before the reset, and no prompt is shown.
TEST_F(AsymmetricFileJob, AMissingFileEndsTheJobWithItsErrorLogged) {
    const std::string a = Source("a.txt", "one");
    const std::string missing = dir.File("missing.txt");
    const std::string c = Source("c.txt", "three");
    Select({a, missing, c});
    Run("ASYE");
    EXPECT_EQ(Log(),
              FileLines("Encrypting file:", a, a + ".rsa") +
                  QStringList({"Encrypting file:", Q(missing), "Cannot open file " + Q(missing)}));
    // 4 lines for a, plus 3 for the failing file, make 7 lines, so the last index is 6.
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 6);
    EXPECT_EQ(progress, (std::vector<int>{33, 0}));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.txt", "a.txt.rsa", "c.txt"}));
    EXPECT_TRUE(prompts.Shown().empty());
}

// The file is encrypted with a different 512-bit pair, index 1. The job must log the same message
// that the library throws when it decrypts directly. The existing output "foreign" survives even
// though replacing was confirmed.
TEST_F(AsymmetricFileJob, AFileForAnotherKeyEndsTheJobAndLeavesTheExistingOutput) {
    const std::string foreign = dir.File("foreign.rsa");
    RSAEncryptFile(Source("plain", SomeBytes(200, 2)), foreign, *KeyPair(aks512, 1).publicKey,
                   true);
    std::string directError;
    try {
        RSAEncryptFile(foreign, dir.File("check"), *KeyPair(aks512).privateKey, false);
    } catch (const std::exception& error) {
        directError = error.what();
    }
    // Stops the test if, by chance, the foreign blocks decrypt without an error.
    ASSERT_FALSE(directError.empty()) << "the foreign blocks happened to decode";
    const std::string kept = Source("foreign", "an existing file");
    Select({foreign});
    prompts.AnswerConfirm(true);
    Run("ASYD");
    EXPECT_EQ(Log(), QStringList({"Decrypting file:", Q(foreign), Q(directError)}));
    EXPECT_EQ(Content(kept), "an existing file");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"foreign", "foreign.rsa", "plain"}));
}

// Without an extension, the decrypted name equals the input name, so the job refuses to create the
// file and the input keeps its content.
TEST_F(AsymmetricFileJob, DecryptingANameWithoutExtensionRefusesToWriteOverItsInput) {
    const std::string content = SomeBytes(64, 4);
    const std::string plain = Source("plain", content);
    Select({plain});
    Run("ASYD");
    EXPECT_EQ(Log(), QStringList({"Decrypting file:", Q(plain), "Cannot create file " + Q(plain)}));
    EXPECT_EQ(Content(plain), content);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plain"});
}

} // namespace

// Answering No to the replace question starts no job and keeps the old output; answering Yes
// replaces it with one 64-byte block.
TEST_F(AsymmetricFileJob, AnExistingOutputIsReplacedOnlyAfterYes) {
    const std::string plain = Source("plain", "plain text");
    const std::string cipher = Source("plain.rsa", "keep");
    Select({plain});
    prompts.AnswerConfirm(false);
    Start("ASYE");
    ASSERT_EQ(prompts.Messages(),
              QStringList{"These files already exist:\n\n" + Q(cipher) + "\n\nReplace them?"});
    EXPECT_EQ(Log(), QStringList{"earlier work"});
    EXPECT_EQ(Content(cipher), "keep");

    prompts.AnswerConfirm(true);
    Run("ASYE");
    EXPECT_EQ(Log(), FileLines("Encrypting file:", plain, cipher) + QStringList{"Complete!"});
    EXPECT_EQ(Content(cipher).size(), 64u);
}

// Cipher text made at a size that is not the key's never decrypts: the job does not start.
TEST_F(AsymmetricFileJob, AKeyOfAnotherSizeThanKeySizeWritesNothing) {
    const std::string a = Source("a", "text");
    Select({a});
    // Index 4 selects a Key Size of 1024. activated() is emitted by hand because setCurrentIndex()
    // emits only currentIndexChanged, not activated().
    Control<QComboBox>(window, "CBASKS").setCurrentIndex(4);
    emit Control<QComboBox>(window, "CBASKS").activated(4);
    Start("ASYE");
    // Both directions refuse when the loaded key's size differs from Key Size, log why, and write
    // no file.
    EXPECT_EQ(Log(), QStringList({"earlier work",
                                  "The public key is 512 bits, but Key Size is 1024: nothing was "
                                  "done"}));
    // Two log lines, so the last one, at index 1, is selected.
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 1);
    Start("ASYD");
    EXPECT_EQ(Log().last(), "The private key is 512 bits, but Key Size is 1024: nothing was done");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a"});
}
