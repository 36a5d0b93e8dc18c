// The Asymmetric page's age method: files and text encrypted to the recipients checked in the
// list of the key manager's address book and the user's identities, read by the age command;
// the age command's files opened with the user's identities.
#include "FileJobFixture.h"
#include "cli/Processes.h"
#include "support/Control.h"

#include "app/AgeKeyStore.h"
#include "support/JobWait.h"
#include "ui/FileDialog.h"
#include "workbench/CommandLineFiles.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>

namespace {

// Someone with a key of age-keygen's making: their recipient and identity file.
struct TAgeCommandKey {
    std::string identityFile;
    std::string recipient;
};

class AsymmetricAge : public TFileJobFixture {
protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        Attach(Control<QProgressBar>(window, "PBASY"), "ASYSel");
    }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    TAgeCommandKey MadeByAgeKeygen(const std::string& name) {
        const std::string file = dir.File(name + ".key");
        const ProcessResult made = RunProgram("age-keygen", {"-o", file});
        EXPECT_EQ(made.status, 0) << made.err;
        std::string recipient = RunProgram("age-keygen", {"-y", file}).out;
        recipient.erase(recipient.find_last_not_of('\n') + 1);
        return {file, recipient};
    }
    velapp::AgeKeyStore Store() const { return velapp::AgeKeyStore(velapp::DefaultAgeKeyFolder()); }
    void ChooseAge() { Control<QComboBox>(window, "AsymmetricMethod").setCurrentIndex(1); }
    QListWidget& Recipients() const { return Control<QListWidget>(window, "AgeRecipients"); }
    void Check(const QString& entryStart) {
        for (int row = 0; row < Recipients().count(); ++row)
            if (Recipients().item(row)->text().startsWith(entryStart))
                Recipients().item(row)->setCheckState(Qt::Checked);
    }
    static int StanzasOf(const std::string& file, const std::string& type) {
        const std::string header = ReadText(file);
        int count = 0;
        for (std::size_t at = header.find("\n-> " + type + " "); at != std::string::npos;
             at = header.find("\n-> " + type + " ", at + 1))
            ++count;
        return count;
    }
    // A text job: it logs its direction and its last line after what was logged before.
    void Transform(const char* button) {
        window.ClearLog();
        Control<QToolButton>(window, button).click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QComboBox>(window, "CBLP").count() >= 2; },
                                    20000));
    }
    static std::string ReadText(const std::string& file) { return Bytes(ReadAllBytes(file)); }
};

TEST_F(AsymmetricAge, IsListedAfterRsaWhichStaysAsItWas) {
    auto& method = Control<QComboBox>(window, "AsymmetricMethod");
    ASSERT_EQ(method.count(), 2);
    EXPECT_EQ(method.itemText(1), "age (recipients)");
    EXPECT_EQ(method.currentIndex(), 0);
    EXPECT_TRUE(Recipients().isHidden());
    const char* commands[] = {"ASYEPT", "ASYDCT", "ASYE", "ASYD"};
    for (const char* button : commands)
        EXPECT_FALSE(Control<QToolButton>(window, button).isEnabled()) << button;
    // age needs no loaded key; back on RSA its buttons wait for the keys again.
    ChooseAge();
    EXPECT_FALSE(Recipients().isHidden());
    for (const char* button : commands)
        EXPECT_TRUE(Control<QToolButton>(window, button).isEnabled()) << button;
    method.setCurrentIndex(0);
    for (const char* button : commands)
        EXPECT_FALSE(Control<QToolButton>(window, button).isEnabled()) << button;
}

TEST_F(AsymmetricAge, FilesGoToTheCheckedRecipientsOnlyAndTheAgeCommandOpensThem) {
    const TAgeCommandKey bob = MadeByAgeKeygen("bob");
    const TAgeCommandKey carol = MadeByAgeKeygen("carol");
    {
        velapp::AgeKeyStore store = Store();
        store.AddContact("Bob", bob.recipient);
        store.AddContact("Carol", carol.recipient);
        store.CreateIdentity("me", "");
    }
    ChooseAge();
    ASSERT_EQ(Recipients().count(), 3);
    EXPECT_TRUE(Recipients().item(2)->text().startsWith("me (yours) (age1"));

    const std::string content = SomeBytes(150000, 7);
    const std::string a = Source("a.bin", content);
    Select({a});
    Start("ASYE"); // nothing checked: nothing to encrypt to
    EXPECT_EQ(Log(), QStringList{"earlier work"});
    ASSERT_EQ(prompts.Shown().size(), 1u);

    Check("Bob");
    Run("ASYE");
    EXPECT_EQ(Log(), FileLines("Encrypting file:", a, a + ".age") + QStringList{"Complete!"});
    EXPECT_EQ(StanzasOf(a + ".age", "X25519"), 1);
    const ProcessResult opened =
        RunProgram("age", {"-d", "-i", bob.identityFile, "-o", dir.File("a.out"), a + ".age"});
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(Content(dir.File("a.out")), content);
    EXPECT_NE(RunProgram("age", {"-d", "-i", carol.identityFile, a + ".age"}).status, 0);
}

// The age command's files opened with the user's identities: a protected one's passphrase is
// asked once for the whole job; a file for nobody here names the identity files tried.
TEST_F(AsymmetricAge, TheAgeCommandsFilesOpenWithTheUsersIdentities) {
    std::string mine, protectedFile;
    {
        velapp::AgeKeyStore store = Store();
        const velapp::AgeIdentityEntry entry = store.CreateIdentity("me", "my passphrase");
        mine = entry.recipients.at(0);
        protectedFile = entry.file;
    }
    const std::string b = Source("b", "first for me");
    const std::string c = Source("c", "second for me");
    for (const std::string& file : {b, c})
        ASSERT_EQ(RunProgram("age", {"-r", mine, "-o", file + ".age", file}).status, 0);
    std::filesystem::remove(b);
    std::filesystem::remove(c);
    ChooseAge();
    Select({b + ".age", c + ".age"});
    prompts.AnswerPassphrase(QStringLiteral("my passphrase"));
    Run("ASYD");
    EXPECT_EQ(Log().back(), "Complete!");
    EXPECT_EQ(Content(b), "first for me");
    EXPECT_EQ(Content(c), "second for me");
    EXPECT_EQ(prompts.PassphraseQuestions(), QStringList{"age identity"});
    EXPECT_TRUE(prompts.Shown().empty());

    const TAgeCommandKey stranger = MadeByAgeKeygen("stranger");
    const std::string d = Source("d", "not for me");
    ASSERT_EQ(RunProgram("age", {"-r", stranger.recipient, "-o", d + ".age", d}).status, 0);
    std::filesystem::remove(d);
    Select({d + ".age"});
    // A new job asks again: the file could be for this identity until it is opened.
    prompts.AnswerPassphrase(QStringLiteral("my passphrase"));
    Run("ASYD");
    EXPECT_EQ(Log().back(), Q("no identity matches (identity files tried: " + protectedFile + ")"));
    EXPECT_FALSE(std::filesystem::exists(d));
}

// Text goes armored, with Linux line breaks, to the checked recipients; the pane reads back
// armor of the age command's making with the user's identity.
TEST_F(AsymmetricAge, TextIsArmoredForTheRecipientsAndTheAgeCommandsArmorIsRead) {
    const TAgeCommandKey bob = MadeByAgeKeygen("bob");
    std::string mine;
    {
        velapp::AgeKeyStore store = Store();
        store.AddContact("Bob", bob.recipient);
        mine = store.CreateIdentity("me", "").recipients.at(0);
    }
    ChooseAge();
    Check("Bob");
    Control<QPlainTextEdit>(window, "ASPT").setPlainText(QString::fromUtf8("Grüße\nto Bob"));
    Transform("ASYEPT");
    EXPECT_EQ(Log(), QStringList({"Encrypting text", "Complete!"}));
    const std::string armored = Control<QPlainTextEdit>(window, "ASCT").toPlainText().toStdString();
    EXPECT_EQ(armored.rfind("-----BEGIN AGE ENCRYPTED FILE-----\n", 0), 0u) << armored;
    const ProcessResult read = RunProgram("age", {"-d", "-i", bob.identityFile}, armored);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "Grüße\nto Bob");

    const ProcessResult theirs = RunProgram("age", {"-a", "-r", mine}, "from the age command");
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    Control<QPlainTextEdit>(window, "ASCT").setPlainText(Q(theirs.out));
    Transform("ASYDCT");
    EXPECT_EQ(Log(), QStringList({"Decrypting text", "Complete!"}));
    EXPECT_EQ(Control<QPlainTextEdit>(window, "ASPT").toPlainText(), "from the age command");
}

// `veldesk FILE.age` for a file made for recipients opens here with age chosen; --decrypt opens
// it with the user's identities at once.
TEST_F(AsymmetricAge, AnAgeFileForRecipientsOpensOnThisPage) {
    const std::string mine = Store().CreateIdentity("me", "").recipients.at(0);
    const std::string e = Source("e", "for me");
    ASSERT_EQ(RunProgram("age", {"-a", "-r", mine, "-o", dir.File("e.txt.age"), e}).status, 0);
    std::filesystem::remove(e);
    const QString file = Q(dir.File("e.txt.age"));

    OpenCommandLineFiles(window, prompts, {file});
    EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentWidget(),
              &Control<QWidget>(window, "TSA"));
    EXPECT_EQ(Control<QComboBox>(window, "AsymmetricMethod").currentText(), "age (recipients)");
    EXPECT_EQ(Control<TFileDialog>(window, "ODASYOF").Files(), QStringList{file});

    Control<QComboBox>(window, "AsymmetricMethod").setCurrentIndex(0);
    ActOnCommandLineFiles(window, prompts, "--decrypt", {file});
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_EQ(Log().back(), "Complete!");
    EXPECT_EQ(Content(dir.File("e.txt")), "for me");
    EXPECT_TRUE(prompts.Shown().empty());
}

} // namespace
