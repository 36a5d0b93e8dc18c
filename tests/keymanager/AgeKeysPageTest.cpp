// The key manager's age page, driven through its controls: new and imported identities, the
// recipient copied and exported, removal from the list, and the address book; the files it
// leaves are checked with the real age, age-keygen and ssh-keygen.
#include "KeyManager.h"

#include "cli/Processes.h"
#include "support/ControlNames.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Strips every trailing '\n' (not '\r'), so "abc\n\n" becomes "abc" and program output can be
// compared with a recipient read from a list column; empty text stays empty.
std::string WithoutNewline(std::string text) {
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The helpers reach controls by the object names checked in the first test and read the trees as
// text, so each test can drive the page only as a user would.
class AgeKeysPage : public KeyManager {
protected:
    // click() emits the button's signals at once, so the page has acted on the press before the
    // next line runs.
    void Press(const char* button) { Find<QPushButton>(button)->click(); }
    QTreeWidget* List(const char* name) { return Find<QTreeWidget>(name); }
    // Each row's columns, joined by " | ".
    QStringList Rows(const char* list) {
        // List is looked up again at each step rather than held, and a row with columns "a", "b",
        // "c" becomes "a | b | c"; the expected strings in the import test depend on this
        // separator and on the column order.
        QStringList rows;
        for (int i = 0; i < List(list)->topLevelItemCount(); ++i) {
            QStringList columns;
            const QTreeWidgetItem* item = List(list)->topLevelItem(i);
            for (int column = 0; column < item->columnCount(); ++column)
                columns << item->text(column);
            rows << columns.join(" | ");
        }
        return rows;
    }
    // Copy, export and remove act on the current item, so after a removal row 0 must be chosen
    // again to reach the row that moved up.
    void Choose(const char* list, int row) {
        List(list)->setCurrentItem(List(list)->topLevelItem(row));
    }
    // setText emits textChanged but not textEdited, so the page sees the text as if it had been
    // set in code.
    void Type(const char* edit, const QString& text) { Find<QLineEdit>(edit)->setText(text); }
    // The row must exist, because topLevelItem gives null past the end; columns are 0 name, 1
    // recipient, 2 "yes"/"no" for a passphrase, 3 file path.
    std::string Column(const char* list, int row, int column) {
        return List(list)->topLevelItem(row)->text(column).toStdString();
    }

    // Every program runs in the test's directory, so the relative names passed to age match the
    // files written through File.
    ProcessSetting In() const { return {.directory = dir.Path().string()}; }
    // A nonzero status fails the test without stopping it and shows stderr; the returned stdout
    // has its trailing newlines removed.
    std::string Output(const std::string& program, const std::vector<std::string>& arguments) {
        const ProcessResult result = RunProgram(program, arguments, "", In());
        EXPECT_EQ(result.status, 0) << program << ": " << result.err;
        return WithoutNewline(result.out);
    }
    // "plain" encrypted by age to the recipient, then opened by age -d with the identity.
    std::string RoundTripThroughAge(const std::string& recipient, const std::string& identity,
                                    const std::string& passphrase = {}) {
        // The plaintext carries the recipient, so the comparison also proves that this key, and
        // not an earlier one, was used.
        WriteAllText(File("plain"), "to " + recipient);
        Output("age", {"-r", recipient, "-o", "sealed.age", "plain"});
        // Removing the old output keeps a failed decryption from passing on the previous round's
        // file.
        fs::remove(File("opened"));
        // Runs on a terminal because age reads an identity's passphrase from the terminal; for an
        // unprotected identity the single answer is empty.
        const TerminalSession session = RunProgramOnTerminal(
            "age", {"-d", "-i", identity, "-o", "opened", "sealed.age"}, {passphrase}, In());
        EXPECT_EQ(session.status, 0) << session.screen;
        return ReadAllText(File("opened"));
    }
};

// Each entry gives the object name, the name a screen reader hears and, for the edits, the caption
// of the label beside them.
TEST_F(AgeKeysPage, EveryControlIsNamedForScreenReadersAndCaptioned) {
    ExpectControlNames(*Find("AgeKeys"), {{"AgeIdentities", "Your identities", ""},
                                          {"AgeIdentityNameLabel", "Name", ""},
                                          {"AgeIdentityName", "Identity name", "Name"},
                                          {"AgeProtectIdentity", "Protect with a passphrase", ""},
                                          {"AgeIdentityList", "Your identities", ""},
                                          {"NewAgeIdentity", "New identity...", ""},
                                          {"ImportAgeIdentity", "Import identity...", ""},
                                          {"CopyAgeRecipient", "Copy recipient", ""},
                                          {"ExportAgeRecipient", "Export recipient...", ""},
                                          {"RemoveAgeIdentity", "Remove from list", ""},
                                          {"AgeAddressBook", "Address book", ""},
                                          {"AgeContactNameLabel", "Name", ""},
                                          {"AgeContactName", "Contact name", "Name"},
                                          {"AgeContactRecipientLabel", "Recipient", ""},
                                          {"AgeContactRecipient", "Contact recipient", "Recipient"},
                                          {"AddAgeContact", "Add", ""},
                                          {"AgeContactList", "Address book", ""},
                                          {"ImportAgeContacts", "Import .keys file...", ""},
                                          {"RemoveAgeContact", "Remove", ""}});
}

TEST_F(AgeKeysPage, NewIdentitiesAreProtectedByDefaultAndOpenInAge) {
    EXPECT_TRUE(Find<QCheckBox>("AgeProtectIdentity")->isChecked());
    Type("AgeIdentityName", "Laptop");
    // Cancelling the new-passphrase question must leave the list empty: no identity is made
    // without the passphrase the checked box asks for.
    prompts.CancelNewPassphrase();
    Press("NewAgeIdentity");
    EXPECT_TRUE(Rows("AgeIdentityList").isEmpty());

    prompts.AnswerNewPassphrase("correct horse battery staple");
    Press("NewAgeIdentity");
    ASSERT_EQ(Rows("AgeIdentityList").size(), 1);
    const std::string file = Column("AgeIdentityList", 0, 3);
    EXPECT_EQ(Column("AgeIdentityList", 0, 0), "Laptop");
    EXPECT_EQ(Column("AgeIdentityList", 0, 2), "yes");
    // rfind(prefix, 0) == 0 is a starts-with test: new identities go into the data folder's
    // identities directory.
    EXPECT_EQ(file.rfind(dir.File("data/velkora/identities/"), 0), 0u) << file;
    EXPECT_EQ(Status().toStdString(), "New identity \"Laptop\" in " + file);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the owner may read or write the file holding the identity.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string recipient = Column("AgeIdentityList", 0, 1);
    // Decrypting with the identity file and its passphrase shows the file is a protected identity
    // that age itself opens.
    EXPECT_EQ(RoundTripThroughAge(recipient, file, "correct horse battery staple"),
              "to " + recipient);

    // With the box cleared the identity is stored in the clear, so age-keygen -y can read its
    // recipient directly and must print the one listed.
    Find<QCheckBox>("AgeProtectIdentity")->setChecked(false);
    Type("AgeIdentityName", "");
    Press("NewAgeIdentity");
    ASSERT_EQ(Rows("AgeIdentityList").size(), 2);
    EXPECT_EQ(Column("AgeIdentityList", 1, 2), "no");
    EXPECT_EQ(Output("age-keygen", {"-y", Column("AgeIdentityList", 1, 3)}),
              Column("AgeIdentityList", 1, 1));
    // Two questions: the cancelled one and the answered one; the unprotected identity asked none.
    EXPECT_EQ(prompts.NewPassphraseQuestions(), 2);
}

TEST_F(AgeKeysPage, ImportsAgeIdentitiesProtectedOrNotAndSshKeysWhereTheyLie) {
    Output("age-keygen", {"-o", "mine.txt"});
    const std::string mine = Output("age-keygen", {"-y", "mine.txt"});
    // age -p protects it, typing the passphrase on age's terminal.
    const TerminalSession protectedByAge = RunProgramOnTerminal(
        "age", {"-p", "-o", "mine.age", "mine.txt"}, {"file secret", "file secret"}, In());
    ASSERT_EQ(protectedByAge.status, 0) << protectedByAge.screen;
    Output("ssh-keygen", {"-q", "-t", "ed25519", "-N", "key secret", "-C", "me@host", "-f", "ed"});
    // Cutting ed.pub at its last space leaves the key type and key without the comment or the
    // newline, which is the form the list shows.
    const std::string sshKey =
        ReadAllText(File("ed.pub")).substr(0, ReadAllText(File("ed.pub")).rfind(' '));

    prompts.AnswerFiles({QString::fromStdString(File("mine.age"))});
    // A wrong passphrase imports nothing and the status says why.
    prompts.AnswerPassphrase(QStringLiteral("wrong"));
    Press("ImportAgeIdentity");
    EXPECT_TRUE(Rows("AgeIdentityList").isEmpty());
    EXPECT_TRUE(Status().contains("wrong passphrase")) << Status().toStdString();

    prompts.AnswerFiles({QString::fromStdString(File("mine.age"))});
    prompts.AnswerPassphrase(QStringLiteral("file secret"));
    // With the name box empty the row is named after the file, here "mine.age".
    Press("ImportAgeIdentity");
    prompts.AnswerFiles({QString::fromStdString(File("mine.txt"))});
    // A typed name is used instead; mine.txt holds the key in the clear, so nothing is asked.
    Type("AgeIdentityName", "plain copy");
    Press("ImportAgeIdentity");
    // An OpenSSH key shows its public key without asking the passphrase.
    prompts.AnswerFiles({QString::fromStdString(File("ed"))});
    Type("AgeIdentityName", "");
    Press("ImportAgeIdentity");
    // Both questions came from mine.age, the wrong answer and the right one; the plain file and
    // the SSH key asked none.
    EXPECT_EQ(prompts.PassphraseQuestions().size(), 2);
    const QString folder = QString::fromStdString(dir.Path().string());
    // Imported files stay at their own paths, and both age files show the same recipient since
    // they hold one key.
    EXPECT_EQ(
        Rows("AgeIdentityList"),
        QStringList(
            {QString::fromStdString("mine.age | " + mine + " | yes | ") + folder + "/mine.age",
             QString::fromStdString("plain copy | " + mine + " | no | ") + folder + "/mine.txt",
             QString::fromStdString("ed | " + sshKey + " | yes | ") + folder + "/ed"}));

    // The list outlives the window.
    TRSAKM again(prompts);
    EXPECT_EQ(Control<QTreeWidget>(again, "AgeIdentityList").topLevelItemCount(), 3);
}

TEST_F(AgeKeysPage, CopiesAndExportsTheRecipientOfTheChosenIdentity) {
    Press("CopyAgeRecipient");
    EXPECT_EQ(Status(), "Choose an identity in the list first");
    Find<QCheckBox>("AgeProtectIdentity")->setChecked(false);
    Type("AgeIdentityName", "Desk");
    Press("NewAgeIdentity");
    const std::string recipient = Column("AgeIdentityList", 0, 1);
    Choose("AgeIdentityList", 0);
    // Clearing first keeps a value left on the clipboard from satisfying the check.
    QApplication::clipboard()->clear();
    Press("CopyAgeRecipient");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), recipient);

    prompts.AnswerFiles({QString::fromStdString(File("desk.txt"))});
    Press("ExportAgeRecipient");
    // The export is a comment line with the identity's name, then the recipient.
    EXPECT_EQ(ReadAllText(File("desk.txt")), "# Desk\n" + recipient + "\n");
    WriteAllText(File("plain"), "exported");
    // age -R reads the exported file as a recipients list, and the unprotected identity decrypts
    // without a terminal.
    Output("age", {"-R", "desk.txt", "-o", "sealed.age", "plain"});
    EXPECT_EQ(Output("age", {"-d", "-i", Column("AgeIdentityList", 0, 3), "sealed.age"}),
              "exported");
}

TEST_F(AgeKeysPage, RemovingFromTheListDeletesAFileOnlyWhenTheUserSaysSo) {
    Find<QCheckBox>("AgeProtectIdentity")->setChecked(false);
    Press("NewAgeIdentity");
    Press("NewAgeIdentity");
    Output("age-keygen", {"-o", "outside.txt"});
    prompts.AnswerFiles({QString::fromStdString(File("outside.txt"))});
    Press("ImportAgeIdentity");
    // New identities take rows 0 and 1 and the import row 2; once row 0 is removed, row 1 moves
    // up, so the second removal, answered Yes, deletes the file named here.
    const std::string kept = Column("AgeIdentityList", 0, 3);
    const std::string deleted = Column("AgeIdentityList", 1, 3);

    prompts.AnswerConfirm(false);
    Choose("AgeIdentityList", 0);
    Press("RemoveAgeIdentity");
    EXPECT_TRUE(fs::exists(kept));
    // The deletion question defaults to No.
    EXPECT_EQ(prompts.Shown().back().byDefault, TPrompts::TDefaultAnswer::No);
    prompts.AnswerConfirm(true);
    Choose("AgeIdentityList", 0);
    Press("RemoveAgeIdentity");
    EXPECT_FALSE(fs::exists(deleted));
    // A file listed where it lay is never offered for deletion.
    Choose("AgeIdentityList", 0);
    Press("RemoveAgeIdentity");
    EXPECT_TRUE(fs::exists(File("outside.txt")));
    // The third removal asked nothing, so only the two earlier questions were shown.
    EXPECT_EQ(prompts.Shown().size(), 2u);
    // All three rows are gone, including the one whose file was kept.
    EXPECT_TRUE(Rows("AgeIdentityList").isEmpty());
}

TEST_F(AgeKeysPage, AddressBookAddsImportsAndRemoves) {
    for (const std::string type : {"ed25519", "rsa", "ecdsa"})
        Output("ssh-keygen", {"-q", "-t", type, "-N", "", "-f", type});
    WriteAllText(File("friend.keys"), ReadAllText(File("ed25519.pub")) +
                                          ReadAllText(File("ecdsa.pub")) +
                                          ReadAllText(File("rsa.pub")));
    Output("age-keygen", {"-o", "alice.txt"});
    const std::string alice = Output("age-keygen", {"-y", "alice.txt"});

    Type("AgeContactName", "Alice");
    // An invalid recipient adds nothing and leaves a message in the status bar.
    Type("AgeContactRecipient", "age1notakey");
    Press("AddAgeContact");
    EXPECT_TRUE(Rows("AgeContactList").isEmpty());
    EXPECT_FALSE(Status().isEmpty());
    Type("AgeContactRecipient", QString::fromStdString(alice));
    Press("AddAgeContact");
    EXPECT_EQ(Status(), "\"Alice\" added to the address book");
    // The recipient box is emptied after a successful add.
    EXPECT_EQ(Find<QLineEdit>("AgeContactRecipient")->text(), "");

    prompts.AnswerFiles({QString::fromStdString(File("friend.keys"))});
    Press("ImportAgeContacts");
    // The contact takes the file's stem as its name, and the status counts the keys added before
    // naming the ignored line.
    EXPECT_TRUE(
        Status().startsWith("2 keys of friend.keys added as \"friend\"; friend.keys line 2: "
                            "ignored: unsupported SSH key type"))
        << Status().toStdString();
    ASSERT_EQ(Rows("AgeContactList").size(), 2);
    EXPECT_EQ(Rows("AgeContactList")[0].toStdString(), "Alice | " + alice);
    EXPECT_TRUE(Rows("AgeContactList")[1].startsWith("friend | ssh-ed25519 "));
    // A contact with several keys shows its first and counts the rest.
    EXPECT_TRUE(Rows("AgeContactList")[1].endsWith("(+1 more)"));

    // Everyone in the book opens what age encrypts to it.
    WriteAllText(File("plain"), "for the book");
    // The address book in the data folder is a recipients file that age -R reads as it stands.
    Output("age", {"-R", dir.File("data/velkora/address-book.txt"), "-o", "book.age", "plain"});
    // The SSH private keys serve as age identities for their public keys in the book.
    for (const std::string identity : {"alice.txt", "ed25519", "rsa"})
        EXPECT_EQ(Output("age", {"-d", "-i", identity, "book.age"}), "for the book") << identity;

    Choose("AgeContactList", 0);
    Press("RemoveAgeContact");
    EXPECT_EQ(Status(), "\"Alice\" removed from the address book");
    TRSAKM again(prompts);
    // A second window reads the saved book, so the removal of Alice persisted.
    EXPECT_EQ(Control<QTreeWidget>(again, "AgeContactList").topLevelItemCount(), 1);
}

} // namespace
