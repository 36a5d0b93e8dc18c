// The Symmetric page's ninth method, age with a passphrase: armored text and .age files, each
// read back by the age module on its own and by Debian's age, and files of both read by the page.
#include "AgeFiles.h"
#include "FileJobFixture.h"
#include "cli/Processes.h"

#include "age/AgeFile.h"
#include "app/CipherMethods.h"
#include "ui/Controls.h"

#include <QPlainTextEdit>

#include <filesystem>

namespace {

const std::string kPassphrase = "age on the page";
// scrypt at the module's default takes a second a run; the tests choose less unless they look
// at the default itself.
constexpr int kTestWorkFactor = 10;

void LibraryEncryptFile(const std::string& input, const std::string& output,
                        const std::string& passphrase) {
    // Calls the age module directly with the low test work factor, without the page.
    const age::ScryptRecipient recipient(passphrase, kTestWorkFactor);
    age::AgeEncryptFile(input, output, {&recipient}, false);
}

class SymmetricAge : public TFileJobFixture {
protected:
    void SetUp() override {
        // Lowers the work factor and fills passphrase and method before each test. activated is
        // emitted by hand because setCurrentIndex alone does not emit it, and the page reacts to
        // activated.
        window.SetAgeWorkFactor(kTestWorkFactor);
        window.SOPP->setText(Q(kPassphrase));
        window.CBSCM->setCurrentIndex(velapp::kAgeMethod);
        emit window.CBSCM->activated(velapp::kAgeMethod);
        Attach(*window.PBSY, "SYSel");
    }
    std::string CipherText() const { return window.SCT->toPlainText().toStdString(); }
    void Transform(const char* button) {
        // The log is cleared first, so waiting for two lines sees only this run's.
        window.ClearLog();
        window.findChild<QToolButton*>(button)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.CBLP->count() >= 2; }, 20000));
    }
};

TEST_F(SymmetricAge, IsTheNinthItemAfterTheEightMethods) {
    ASSERT_EQ(window.CBSCM->count(), velapp::kMethodCount);
    EXPECT_EQ(window.CBSCM->itemText(velapp::kAgeMethod), "age (passphrase)");
    EXPECT_STREQ(velapp::CipherMethodAt(velapp::kAgeMethod).extension, ".age");
}

// Non-ASCII text shows that the round trip keeps UTF-8 intact.
TEST_F(SymmetricAge, TextIsArmoredAndReadBack) {
    const QString plain = QString::fromUtf8("Grüße aus Köln, age");
    window.SPT->setPlainText(plain);
    Transform("SYEPT");
    EXPECT_EQ(Log(), QStringList({"Encrypting text", "Complete!"}));
    const std::string armored = CipherText();
    EXPECT_EQ(armored.rfind("-----BEGIN AGE ENCRYPTED FILE-----\n", 0), 0u) << armored;
    EXPECT_EQ(AgeDecryptWithPassphrase(armored, kPassphrase), plain.toStdString());

    window.SPT->setPlainText("to be replaced");
    Transform("SYDCT");
    EXPECT_EQ(Log(), QStringList({"Decrypting text", "Complete!"}));
    EXPECT_EQ(window.SPT->toPlainText(), plain);

    // With the wrong passphrase the decryption ends without Complete! and leaves the plain-text
    // field as it was.
    window.SOPP->setText("wrong");
    window.SPT->setPlainText("kept");
    Transform("SYDCT");
    ASSERT_EQ(Log().size(), 2);
    EXPECT_NE(Log()[1], "Complete!");
    EXPECT_EQ(window.SPT->toPlainText(), "kept");
}

TEST_F(SymmetricAge, FilesGoToAgeAndBack) {
    const std::string content = SomeBytes(200000, 5);
    const std::string a = Source("a.bin", content);
    Select({a});
    Run("SYE");
    EXPECT_EQ(Log(), FileLines("Encrypting file:", a, a + ".age") + QStringList{"Complete!"});
    const std::string sealed = Content(a + ".age");
    EXPECT_EQ(sealed.rfind("age-encryption.org/v1\n-> scrypt ", 0), 0u);
    EXPECT_EQ(AgeDecryptWithPassphrase(sealed, kPassphrase), content);

    // Any .age decrypts, the module's own included; the output drops ".age".
    std::filesystem::remove(a);
    const std::string b = Source("b.txt", "written by the module");
    LibraryEncryptFile(b, dir.File("b.txt.age"), kPassphrase);
    std::filesystem::remove(b);
    Select({a + ".age", dir.File("b.txt.age")});
    Run("SYD");
    EXPECT_EQ(Log(), FileLines("Decrypting file:", a + ".age", a) +
                         FileLines("Decrypting file:", dir.File("b.txt.age"), b) +
                         QStringList{"Complete!"});
    EXPECT_EQ(Content(a), content);
    EXPECT_EQ(Content(b), "written by the module");
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(SymmetricAge, AWrongPassphraseWritesNothingAndKeepsTheOutput) {
    const std::string c = Source("c", "secret bytes");
    LibraryEncryptFile(c, dir.File("c.age"), "another passphrase");
    Source("c", "the existing c");
    Select({dir.File("c.age")});
    // The replace prompt for the existing c is answered yes, so the content can stay unchanged
    // only because the wrong passphrase stops the write.
    prompts.AnswerConfirm(true);
    Run("SYD");
    ASSERT_FALSE(Log().isEmpty());
    EXPECT_NE(Log().back(), "Complete!");
    EXPECT_EQ(Content(c), "the existing c");
    EXPECT_EQ(prompts.Shown().size(), 1u); // replacing the existing c
}

TEST_F(SymmetricAge, NewFilesTakeTheModulesDefaultWorkFactor) {
    // A new window without SetAgeWorkFactor, so its files use the module's default work factor.
    TVkDE fresh{prompts};
    fresh.SOPP->setText(Q(kPassphrase));
    fresh.CBSCM->setCurrentIndex(velapp::kAgeMethod);
    const std::string d = Source("d", "");
    prompts.AnswerFiles({Q(d)});
    fresh.findChild<QToolButton*>("SYSel")->click();
    fresh.findChild<QToolButton*>("SYE")->click();
    // Up to thirty seconds, for an scrypt at the default work factor.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.CBLP->count() >= 5; }, 30000));
    const std::string header = Content(d + ".age");
    const std::size_t line = header.find("-> scrypt ");
    ASSERT_NE(line, std::string::npos);
    const std::size_t end = header.find('\n', line);
    // Takes the last space-separated word of the scrypt line: for a line ending in " N\n", rfind
    // finds the space before N and substr returns N, which must be the default work factor.
    EXPECT_EQ(header.substr(header.rfind(' ', end) + 1, end - header.rfind(' ', end) - 1),
              std::to_string(age::kDefaultScryptWorkFactor));
}

// Debian's age reads passphrases only from a terminal: it gets one of its own here.
TEST_F(SymmetricAge, TheAgeCommandReadsThePagesFilesAndTextAndThePageReadsItsFiles) {
    const std::string content = SomeBytes(70000, 6);
    const std::string e = Source("e", content);
    Select({e});
    Run("SYE");
    // Runs the age program on its own terminal and types the passphrase there, because it reads it
    // only from a terminal.
    const TerminalSession file =
        RunProgramOnTerminal("age", {"-d", "-o", dir.File("e.out"), e + ".age"}, {kPassphrase});
    EXPECT_EQ(file.status, 0) << file.screen;
    EXPECT_EQ(Content(dir.File("e.out")), content);

    window.SPT->setPlainText("armored for age");
    Transform("SYEPT");
    // The armored text from the page is saved as a file for age to read.
    Source("text.age", CipherText());
    const TerminalSession text = RunProgramOnTerminal(
        "age", {"-d", "-o", dir.File("text.out"), dir.File("text.age")}, {kPassphrase});
    EXPECT_EQ(text.status, 0) << text.screen;
    EXPECT_EQ(Content(dir.File("text.out")), "armored for age");

    // age's own work factor (18): about a second for each to open.
    const TerminalSession theirs =
        RunProgramOnTerminal("age", {"-p", "-o", dir.File("f.age"), e}, {kPassphrase, kPassphrase});
    ASSERT_EQ(theirs.status, 0) << theirs.screen;
    std::filesystem::remove(e);
    Select({dir.File("f.age")});
    Run("SYD");
    EXPECT_EQ(Log().back(), "Complete!");
    EXPECT_EQ(Content(dir.File("f")), content);

    const std::string g = Source("g", "armored by age");
    const TerminalSession armored =
        RunProgramOnTerminal("age", {"-p", "-a", "-o", g + ".age", g}, {kPassphrase, kPassphrase});
    ASSERT_EQ(armored.status, 0) << armored.screen;
    window.SCT->setPlainText(Q(Content(g + ".age")));
    window.SPT->clear();
    Transform("SYDCT");
    EXPECT_EQ(Log(), QStringList({"Decrypting text", "Complete!"}));
    EXPECT_EQ(window.SPT->toPlainText(), "armored by age");
}

} // namespace
