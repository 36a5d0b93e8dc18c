// The Symmetric page's ninth method, age with a passphrase: armored text and .age files, each
// read back by the age module on its own and by Debian's age, and files of both read by the page.
#include "AgeFiles.h"
#include "FileJobFixture.h"
#include "cli/Processes.h"
#include "support/Control.h"

#include "age/AgeFile.h"
#include "app/CipherMethods.h"
#include "ui/Controls.h"

#include <QPlainTextEdit>

#include <filesystem>

namespace {

// The passphrase is shared by the page's field, the repeat question, the module's decryption and
// the age command's terminal. The wrong-passphrase test also checks that no log line contains it.
const std::string kPassphrase = "age on the page";
// scrypt at the module's default takes a second a run; the tests choose less unless they look
// at the default itself.
constexpr int kTestWorkFactor = 10;

// Encrypts a file with the age module directly, using one scrypt recipient at the test work
// factor. This gives files that were not written by the page.
void LibraryEncryptFile(const std::string& input, const std::string& output,
                        const std::string& passphrase) {
    // The recipient lives on the stack and only its address is passed, so it must outlive
    // AgeEncryptFile, which it does.
    const age::ScryptRecipient recipient(passphrase, kTestWorkFactor);
    age::AgeEncryptFile(input, output, {&recipient}, false);
}

// SetUp lowers the page's scrypt work factor, fills in the passphrase and selects the age method
// before each test.
class SymmetricAge : public TFileJobFixture {
protected:
    void SetUp() override {
        window.SetAgeWorkFactor(kTestWorkFactor);
        Control<TLabeledEdit>(window, "SOPP").setText(Q(kPassphrase));
        // setCurrentIndex does not emit activated, because Qt sends that signal only on user
        // interaction. It is emitted by hand so the page reacts as it would to a user's choice.
        Control<QComboBox>(window, "CBSCM").setCurrentIndex(velapp::kAgeMethod);
        emit Control<QComboBox>(window, "CBSCM").activated(velapp::kAgeMethod);
        Attach(Control<QProgressBar>(window, "PBSY"), "SYSel");
    }
    // Encrypting with age has the passphrase typed again: typed right here.
    void RepeatPassphraseRight() { prompts.AnswerPassphrase(Q(kPassphrase)); }
    // The cipher-text pane's content, read as plain text.
    std::string CipherText() const {
        return Control<QPlainTextEdit>(window, "SCT").toPlainText().toStdString();
    }
    // Empties the log, clicks the button and waits up to 20000 ms for two log lines: a text job
    // writes its opening line and then either "Complete!" or an error.
    void Transform(const char* button) {
        window.ClearLog();
        Control<QToolButton>(window, button).click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QComboBox>(window, "CBLP").count() >= 2; },
                                    20000));
    }
};

// The age entry sits at kAgeMethod in a list of kMethodCount items, and its method table gives
// ".age" as the file extension.
TEST_F(SymmetricAge, IsTheNinthItemAfterTheEightMethods) {
    ASSERT_EQ(Control<QComboBox>(window, "CBSCM").count(), velapp::kMethodCount);
    EXPECT_EQ(Control<QComboBox>(window, "CBSCM").itemText(velapp::kAgeMethod), "age (passphrase)");
    EXPECT_STREQ(velapp::CipherMethodAt(velapp::kAgeMethod).extension, ".age");
}

TEST_F(SymmetricAge, TextIsArmoredAndReadBack) {
    // Non-ASCII text checks that the pane's text survives encoding and decoding unchanged.
    const QString plain = QString::fromUtf8("Grüße aus Köln, age");
    Control<QPlainTextEdit>(window, "SPT").setPlainText(plain);
    RepeatPassphraseRight();
    Transform("SYEPT");
    EXPECT_EQ(Log(), QStringList({"Encrypting text", "Complete!"}));
    const std::string armored = CipherText();
    // rfind with start 0 can only match at position 0, so this is a starts-with check for the
    // armor header.
    EXPECT_EQ(armored.rfind("-----BEGIN AGE ENCRYPTED FILE-----\n", 0), 0u) << armored;
    EXPECT_EQ(AgeDecryptWithPassphrase(armored, kPassphrase), plain.toStdString());

    // The plain pane is filled with other text first, so a passing check proves decryption wrote
    // it.
    Control<QPlainTextEdit>(window, "SPT").setPlainText("to be replaced");
    Transform("SYDCT");
    EXPECT_EQ(Log(), QStringList({"Decrypting text", "Complete!"}));
    EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), plain);

    // With a wrong passphrase the job logs exactly two lines, the second not "Complete!", and the
    // plain pane keeps its text.
    Control<TLabeledEdit>(window, "SOPP").setText("wrong");
    Control<QPlainTextEdit>(window, "SPT").setPlainText("kept");
    Transform("SYDCT");
    ASSERT_EQ(Log().size(), 2);
    EXPECT_NE(Log()[1], "Complete!");
    EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), "kept");
}

TEST_F(SymmetricAge, FilesGoToAgeAndBack) {
    const std::string content = SomeBytes(200000, 5);
    const std::string a = Source("a.bin", content);
    Select({a});
    RepeatPassphraseRight();
    Run("SYE");
    EXPECT_EQ(Log(), FileLines("Encrypting file:", a, a + ".age") + QStringList{"Complete!"});
    const std::string sealed = Content(a + ".age");
    // A binary .age file must start with the version line followed by an scrypt stanza.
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
    // Neither output existed beforehand, so no replace question is shown.
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(SymmetricAge, AWrongPassphraseWritesNothingAndKeepsTheOutput) {
    // c.age is made under another passphrase, and c is then rewritten to hold other bytes. The
    // queued yes answers the replace question, yet the failed decryption must leave c as it was.
    const std::string c = Source("c", "secret bytes");
    LibraryEncryptFile(c, dir.File("c.age"), "another passphrase");
    Source("c", "the existing c");
    Select({dir.File("c.age")});
    prompts.AnswerConfirm(true);
    Run("SYD");
    ASSERT_FALSE(Log().isEmpty());
    EXPECT_NE(Log().back(), "Complete!");
    EXPECT_EQ(Content(c), "the existing c");
    EXPECT_EQ(prompts.Shown().size(), 1u); // replacing the existing c
    // The error line names what went wrong, never a passphrase.
    for (const QString& line : Log())
        EXPECT_FALSE(line.contains(Q(kPassphrase)) || line.contains("another passphrase"))
            << line.toStdString();
}

// A fresh window never had SetAgeWorkFactor called, so its scrypt stanza must carry the module's
// default factor. It waits up to 30000 ms for five log lines: four for the one file plus the
// closing line, as the thirteen lines for three files elsewhere show.
TEST_F(SymmetricAge, NewFilesTakeTheModulesDefaultWorkFactor) {
    TVkDE fresh{prompts};
    Control<TLabeledEdit>(fresh, "SOPP").setText(Q(kPassphrase));
    Control<QComboBox>(fresh, "CBSCM").setCurrentIndex(velapp::kAgeMethod);
    // An empty source keeps the run's time down to the key derivation itself.
    const std::string d = Source("d", "");
    prompts.AnswerFiles({Q(d)});
    Control<QToolButton>(fresh, "SYSel").click();
    RepeatPassphraseRight();
    Control<QToolButton>(fresh, "SYE").click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Control<QComboBox>(fresh, "CBLP").count() >= 5; }, 30000));
    const std::string header = Content(d + ".age");
    // Takes the text between the last space before the line's newline and that newline. For "->
    // scrypt S N" followed by a newline, this gives N, the work factor.
    const std::size_t line = header.find("-> scrypt ");
    ASSERT_NE(line, std::string::npos);
    const std::size_t end = header.find('\n', line);
    EXPECT_EQ(header.substr(header.rfind(' ', end) + 1, end - header.rfind(' ', end) - 1),
              std::to_string(age::kDefaultScryptWorkFactor));
}

// Debian's age reads passphrases only from a terminal: it gets one of its own here.
TEST_F(SymmetricAge, TheAgeCommandReadsThePagesFilesAndTextAndThePageReadsItsFiles) {
    // RunProgramOnTerminal gives the age command a terminal, types each listed line into it, and
    // returns the exit status and the screen text for the failure message.
    const std::string content = SomeBytes(70000, 6);
    const std::string e = Source("e", content);
    Select({e});
    RepeatPassphraseRight();
    Run("SYE");
    const TerminalSession file =
        RunProgramOnTerminal("age", {"-d", "-o", dir.File("e.out"), e + ".age"}, {kPassphrase});
    EXPECT_EQ(file.status, 0) << file.screen;
    EXPECT_EQ(Content(dir.File("e.out")), content);

    Control<QPlainTextEdit>(window, "SPT").setPlainText("armored for age");
    RepeatPassphraseRight();
    Transform("SYEPT");
    // The armored text is written to a file so the age command can read it.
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
    // age's armored output is put in the cipher pane and the plain pane emptied, so a passing
    // check shows the text came from the decryption.
    Control<QPlainTextEdit>(window, "SCT").setPlainText(Q(Content(g + ".age")));
    Control<QPlainTextEdit>(window, "SPT").clear();
    Transform("SYDCT");
    EXPECT_EQ(Log(), QStringList({"Decrypting text", "Complete!"}));
    EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), "armored by age");
}

} // namespace

namespace {

// The age command refuses an empty passphrase ("passphrase can't be empty"): no such file is
// written; the legacy methods keep their question.
TEST_F(SymmetricAge, AnEmptyPassphraseIsRefusedWhereTheLegacyMethodsAsk) {
    // With an empty passphrase, both the text and the file button stop before any work. The log
    // keeps only the fixture's "earlier work" line, and each button shows one warning.
    Control<TLabeledEdit>(window, "SOPP").clear();
    Control<QPlainTextEdit>(window, "SPT").setPlainText("no passphrase");
    Select({Source("h", "a file")});
    for (const char* button : {"SYEPT", "SYE"}) {
        Start(button);
        EXPECT_EQ(Log(), QStringList{"earlier work"}) << button;
    }
    ASSERT_EQ(prompts.Shown().size(), 2u);
    for (const TScriptedPrompts::TShown& shown : prompts.Shown()) {
        EXPECT_EQ(shown.kind, TScriptedPrompts::Warning);
        EXPECT_EQ(shown.message, "Type a passphrase: \"age (passphrase)\" does not encrypt with an "
                                 "empty one, because the age command cannot open such a file.");
    }
    EXPECT_TRUE(CipherText().empty());
    // Only the source h remains: no .age file was written.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"h"});

    // Index 0 is a legacy method. With the same empty passphrase it asks a confirmation instead,
    // and declining it ends the job.
    Control<QComboBox>(window, "CBSCM").setCurrentIndex(0);
    prompts.AnswerConfirm(false);
    Start("SYEPT");
    ASSERT_EQ(prompts.Shown().size(), 3u);
    EXPECT_EQ(prompts.Shown().back().kind, TScriptedPrompts::Confirmation);
    EXPECT_EQ(prompts.Shown().back().message, kPassphraseAbsent);
}

// A mistyped age passphrase would lock the output away for good: it is typed twice first.
TEST_F(SymmetricAge, EncryptingAsksThePassphraseAgainAndAMismatchWritesNothing) {
    // The file button and the text button each get a mistyped repeat and must warn without
    // writing. A cancelled repeat (nullopt) then adds no prompt, which is why the count stays 2.
    const std::string a = Source("a", "plain bytes");
    Select({a});
    Control<QPlainTextEdit>(window, "SPT").setPlainText("plain text");
    const QString mistyped = Q(kPassphrase + "!");
    for (const char* button : {"SYE", "SYEPT"}) {
        prompts.AnswerPassphrase(mistyped);
        Start(button);
        EXPECT_EQ(Log(), QStringList{"earlier work"}) << button;
        ASSERT_FALSE(prompts.Shown().empty());
        EXPECT_EQ(prompts.Shown().back().kind, TScriptedPrompts::Warning);
        EXPECT_EQ(prompts.Shown().back().message,
                  "The passphrase typed again differs from the one on the page: nothing was "
                  "encrypted.");
    }
    prompts.AnswerPassphrase(std::nullopt);
    Start("SYE");
    EXPECT_EQ(prompts.Shown().size(), 2u); // a cancel says nothing
    EXPECT_TRUE(CipherText().empty());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a"});

    RepeatPassphraseRight();
    Run("SYE");
    EXPECT_EQ(AgeDecryptWithPassphrase(Content(a + ".age"), kPassphrase), "plain bytes");
    // Four repeat questions in all: two mistyped, one cancelled, one right.
    EXPECT_EQ(prompts.PassphraseQuestions().size(), 4);
}

// age text is Linux text: the age command gives back the pane's lines joined with LF alone.
TEST_F(SymmetricAge, TextIsEncryptedWithLinuxLineBreaks) {
    // The text ends with a newline, so the check also shows that a trailing line break is kept and
    // that no CR is added.
    Control<QPlainTextEdit>(window, "SPT").setPlainText("first line\nsecond line\n");
    RepeatPassphraseRight();
    Transform("SYEPT");
    Source("lines.age", CipherText());
    const TerminalSession session = RunProgramOnTerminal(
        "age", {"-d", "-o", dir.File("lines"), dir.File("lines.age")}, {kPassphrase});
    ASSERT_EQ(session.status, 0) << session.screen;
    EXPECT_EQ(Content(dir.File("lines")), "first line\nsecond line\n");

    Control<QPlainTextEdit>(window, "SPT").clear();
    Transform("SYDCT");
    EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), "first line\nsecond line\n");
}

} // namespace
