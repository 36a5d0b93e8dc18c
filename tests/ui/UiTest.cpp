// The shared Qt pieces: dialog state, error guard, priorities, program lookup, pane text.
#include "support/ControlNames.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include "platform/Exceptions.h"
#include "ui/ErrorGuard.h"
#include "ui/Job.h"
#include "ui/NewPassphraseDialog.h"
#include "ui/PaneText.h"
#include "ui/ProgramStart.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <stdexcept>
#include <sys/stat.h>

namespace {

// Converts a UTF-8 std::string, such as a path under the temp folder, to QString so it compares
// with what the dialogs and panes return.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Copies the bytes into a std::string, zero bytes included, so file contents compare with string
// literals.
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// An Open dialog that is cancelled empties Files() but keeps FileName(), and the next showing is
// seeded with that kept name.
TEST(FileDialog, OpenDialogForgetsItsChoiceBeforeShowingAndKeepsTheName) {
    TScriptedPrompts prompts;
    TFileDialog dialog(nullptr, prompts, TFileDialog::Open, "Select", "All files|*.*", "*", true);
    prompts.AnswerFiles({"/a/one", "/a/two"});
    // FileName() is the first of the chosen files, so two answers give "/a/one".
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Files(), QStringList({"/a/one", "/a/two"}));
    EXPECT_EQ(dialog.FileName(), "/a/one");

    // The scripted user cancels this time: Execute() returns false, and the dialog shown still
    // carries the earlier name.
    prompts.CancelFileDialog();
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(dialog.Files().isEmpty());
    EXPECT_EQ(dialog.FileName(), "/a/one");
    EXPECT_EQ(prompts.DialogsShown().back().fileName, "/a/one");
}

// A Save dialog starts on filter 1 and asks before overwriting; the filter the user picks is kept
// and offered again at the next showing.
TEST(FileDialog, RemembersTheFilterTheUserSelected) {
    TScriptedPrompts prompts;
    TFileDialog dialog(nullptr, prompts, TFileDialog::Save, "Save", "A|*.a|B|*.b|C|*.c", "a");
    // FilterIndex counts from 1: before any choice it names the first pair, A|*.a.
    EXPECT_EQ(dialog.FilterIndex(), 1);
    EXPECT_TRUE(dialog.OverwritePrompt());
    // The second argument is the filter the scripted user leaves selected, here 3, the pair C|*.c.
    prompts.AnswerFiles({"/x.c"}, 3);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FilterIndex(), 3);
    prompts.CancelFileDialog();
    // The cancel is ignored here; only the state it leaves behind is checked.
    dialog.Execute();
    EXPECT_EQ(prompts.DialogsShown().back().filterIndex, 3);
    EXPECT_EQ(dialog.Files(), QStringList{"/x.c"}); // a save dialog keeps its last choice
}

// The filter string alternates description and pattern between bars, so four parts give two
// entries, and the double space inside the description is kept.
TEST(FileDialog, SplitsItsFilterIntoDescriptionAndPattern) {
    TScriptedPrompts prompts;
    TFileDialog dialog(nullptr, prompts, TFileDialog::Open, "Open",
                       "DES files  (Base64 Encoded)|*.vd64|All files|*.*", "vd64");
    const QList<TFileDialog::Entry> entries = dialog.FilterEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].description, "DES files  (Base64 Encoded)");
    EXPECT_EQ(entries[0].pattern, "*.vd64");
    EXPECT_EQ(QtNameFilter(entries[0].description, entries[0].pattern),
              "DES files  (Base64 Encoded) (*.vd64)");
    // QtNameFilter writes "description (pattern)", and the pattern *.* is passed to Qt as *.
    EXPECT_EQ(QtNameFilter(entries[1].description, entries[1].pattern), "All files (*)");
}

// OK is enabled only when the legacy field equals the passphrase given to the constructor exactly,
// case and spaces included, and the two new fields are non-empty and equal.
TEST(NewPassphraseDialog, OffersOkOnlyForTheLegacyPassphraseAndTwoEqualNewOnes) {
    TNewPassphraseDialog dialog(nullptr, "Move to age", "Why the passphrase is asked.", "old");
    // findChild looks controls up by object name; the ASSERT below stops the test before any null
    // pointer is used.
    auto* legacy = dialog.findChild<QLineEdit*>("RepeatLegacyPassphrase");
    auto* first = dialog.findChild<QLineEdit*>("NewPassphrase");
    auto* second = dialog.findChild<QLineEdit*>("RepeatNewPassphrase");
    auto* agreement = dialog.findChild<QLabel*>("NewPassphraseAgreement");
    auto* ok = dialog.findChild<QPushButton*>("NewPassphraseOK");
    ASSERT_TRUE(legacy && first && second && agreement && ok);
    // All three fields mask what is typed.
    for (const QLineEdit* edit : {legacy, first, second})
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.windowTitle(), "Move to age");
    // A screen reader names each field, and each caption is the label of its field.
    EXPECT_EQ(legacy->accessibleName(), "Repeat legacy passphrase");
    EXPECT_EQ(first->accessibleName(), "New passphrase");
    EXPECT_EQ(second->accessibleName(), "Repeat new passphrase");
    // Captions are found through each label's buddy, so the comparison also fixes the order in
    // which findChildren returns them.
    QStringList captions;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() == legacy || label->buddy() == first || label->buddy() == second)
            captions << label->text();
    EXPECT_EQ(
        captions,
        QStringList({"Repeat legacy passphrase:", "New passphrase:", "Repeat new passphrase:"}));
    EXPECT_EQ(agreement->accessibleName(), "Passphrase agreement");

    // Each row sets all three fields and expects an OK state and a message. The rows show the
    // order of the checks: the legacy field first, then an empty first new field, then an empty
    // second one, then a mismatch. For example, "" and "secret" reports the emptiness rather than
    // the difference.
    const struct {
        const char* legacy;
        const char* first;
        const char* second;
        bool accepted;
        const char* told;
    } cases[] = {
        {"", "secret", "secret", false, "Type the legacy passphrase again, as on the page."},
        {"Old", "secret", "secret", false,
         "The legacy passphrase differs from the one on the page."},
        {"old ", "secret", "secret", false,
         "The legacy passphrase differs from the one on the page."},
        {"old", "", "", false, "Type the new passphrase; it may not be empty."},
        {"old", "", "secret", false, "Type the new passphrase; it may not be empty."},
        {"old", "secret", "", false, "Type the new passphrase again in the second field."},
        {"old", "secret", "Secret", false, "The two passphrases differ."},
        {"old", "secret", "secret ", false, "The two passphrases differ."},
        {"old", "  ", "  ", true, "The passphrases match."},
        {"old", "secret", "secret", true, "The passphrases match."},
    };
    for (const auto& c : cases) {
        // Labels a failure with the row's three inputs, joined by bars.
        SCOPED_TRACE(std::string(c.legacy) + "|" + c.first + "|" + c.second);
        legacy->setText(c.legacy);
        first->setText(c.first);
        second->setText(c.second);
        EXPECT_EQ(ok->isEnabled(), c.accepted);
        EXPECT_EQ(agreement->text(), c.told);
        // The accessible description follows the label text, so a screen reader hears each new
        // message.
        EXPECT_EQ(agreement->accessibleDescription(), c.told);
    }
    // The last row leaves "old", "secret" and "secret", so OK is enabled and clicking it accepts
    // the dialog with the new passphrase.
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Passphrase(), "secret");
}

// A legacy passphrase left empty on the page (its absence confirmed) is typed again as nothing.
// Encrypting files that have no passphrase yet: no legacy one to type again.
// The strength row's Show button names what it does next, for a screen reader as in its hint.
TEST(NewPassphraseDialog, EveryControlIsNamedForScreenReadersAndCaptioned) {
    TNewPassphraseDialog dialog(nullptr, "Move to age", "Why the passphrase is asked.", "old");
    // The Show button's texts are a parameter because clicking it switches them from Show to Hide.
    const auto names = [](const QString& show) {
        return std::vector<TControlNames>{
            {"NewPassphraseExplanation", "Why the passphrase is asked.", ""},
            {"RepeatLegacyPassphraseLabel", "Repeat legacy passphrase:", ""},
            {"RepeatLegacyPassphrase", "Repeat legacy passphrase", "Repeat legacy passphrase:"},
            {"NewPassphraseLabel", "New passphrase:", ""},
            {"NewPassphrase", "New passphrase", "New passphrase:"},
            {"NewPassphraseField", "Passphrase strength and generation", ""},
            {"NewPassphraseStrength", "Passphrase strength", ""},
            {"NewGeneratePassphrase", "Generate a passphrase of words",
             "Generate a passphrase of words"},
            {"NewShowPassphrase", show, show},
            {"RepeatNewPassphraseLabel", "Repeat new passphrase:", ""},
            {"RepeatNewPassphrase", "Repeat new passphrase", "Repeat new passphrase:"},
            {"NewPassphraseAgreement", "Passphrase agreement", ""},
            {"NewPassphraseButtons", "", ""},
            {"NewPassphraseOK", "OK", ""},
            {"NewPassphraseCancel", "Cancel", ""}};
    };
    ExpectControlNames(dialog, names("Show the passphrase"));
    dialog.findChild<QToolButton*>("NewShowPassphrase")->click();
    ExpectControlNames(dialog, names("Hide the passphrase"));
}

TEST(NewPassphraseDialog, WithoutALegacyPassphraseAsksOnlyForTheNewOneTwice) {
    // A null QString means there is no legacy passphrase: its field is hidden and only the two new
    // fields decide OK.
    TNewPassphraseDialog dialog(nullptr, "Encrypt", "Type it twice.", QString());
    auto* legacy = dialog.findChild<QLineEdit*>("RepeatLegacyPassphrase");
    auto* first = dialog.findChild<QLineEdit*>("NewPassphrase");
    auto* second = dialog.findChild<QLineEdit*>("RepeatNewPassphrase");
    auto* ok = dialog.findChild<QPushButton*>("NewPassphraseOK");
    ASSERT_TRUE(legacy && first && second && ok);
    // isHidden() reports explicit hiding, so it can be checked on a dialog that was never shown,
    // unlike isVisible().
    EXPECT_TRUE(legacy->isHidden());
    EXPECT_FALSE(first->isHidden());
    first->setText("new");
    EXPECT_FALSE(ok->isEnabled());
    second->setText("new");
    EXPECT_TRUE(ok->isEnabled());
    // Passphrase() is readable before the dialog is accepted.
    EXPECT_EQ(dialog.Passphrase(), "new");
}

TEST(NewPassphraseDialog, AnEmptyLegacyPassphraseIsMatchedByAnEmptyField) {
    // An empty but non-null legacy passphrase keeps the field, which must stay empty: any text,
    // such as "x", disables OK.
    TNewPassphraseDialog dialog(nullptr, "Move to age", "Why.", "");
    dialog.findChild<QLineEdit*>("NewPassphrase")->setText("secret");
    dialog.findChild<QLineEdit*>("RepeatNewPassphrase")->setText("secret");
    EXPECT_TRUE(dialog.findChild<QPushButton*>("NewPassphraseOK")->isEnabled());
    dialog.findChild<QLineEdit*>("RepeatLegacyPassphrase")->setText("x");
    EXPECT_FALSE(dialog.findChild<QPushButton*>("NewPassphraseOK")->isEnabled());
}

// RunGuarded shows one error prompt for each escaping throw, whatever its type, and nothing when
// the body returns normally, so five calls give four prompts.
TEST(ErrorGuard, ShowsTheMessageOfWhateverEscapesTitledWithTheApplicationTitle) {
    TScriptedPrompts prompts;
    RunGuarded(prompts, [] { throw EFOpenError("/missing"); });
    RunGuarded(prompts, [] { throw std::runtime_error("plain"); });
    RunGuarded(prompts, [] { throw 42; });
    // An exception with an empty message is reported like a non-exception throw, as "Unknown
    // error".
    RunGuarded(prompts, [] { throw std::runtime_error(""); });
    bool ran = false;
    RunGuarded(prompts, [&] { ran = true; });
    EXPECT_TRUE(ran);
    ASSERT_EQ(prompts.Shown().size(), 4u);
    for (const auto& shown : prompts.Shown()) {
        EXPECT_EQ(shown.kind, TScriptedPrompts::Error);
        // Every prompt is titled with the application's title.
        EXPECT_EQ(shown.title, "Velkora Deluxe Edition");
    }
    EXPECT_EQ(prompts.Messages(), QStringList({"Cannot open file /missing", "plain",
                                               "Unknown error", "Unknown error"}));
}

// Indexes 0 to 6 map in order onto QThread priorities from idle to time-critical; an index outside
// that range, here -1, gives NormalPriority.
TEST(Priority, SevenEntriesMapOneToOne) {
    const QThread::Priority expected[] = {QThread::IdlePriority,        QThread::LowestPriority,
                                          QThread::LowPriority,         QThread::NormalPriority,
                                          QThread::HighPriority,        QThread::HighestPriority,
                                          QThread::TimeCriticalPriority};
    for (int index = 0; index < 7; ++index)
        EXPECT_EQ(PriorityFromIndex(index), expected[index]) << index;
    EXPECT_EQ(PriorityFromIndex(-1), QThread::NormalPriority);
}

class ProgramLookup : public testing::Test {
protected:
    // Creates the folder under the temp dir, if needed, and returns its path as QString.
    QString Folder(const std::string& name) {
        std::filesystem::create_directories(dir.Path() / name);
        return Q((dir.Path() / name).string());
    }
    // Writes a two-byte "#!" file; only the mode bits, 0755 or 0644, decide whether the lookup
    // treats it as runnable.
    static void Place(const QString& folder, const char* name, bool executable = true) {
        const std::string path = (folder + "/" + name).toStdString();
        WriteAllBytes(path, {'#', '!'});
        ::chmod(path.c_str(), executable ? 0755 : 0644);
    }
    TempDir dir;
};

// The folder beside the running program is searched before the PATH entries, which are taken left
// to right; the first runnable match wins. Placing the program in second, then first, then beside
// moves the result each time.
TEST_F(ProgramLookup, BesideTheRunningProgramComesFirstThenPathInOrder) {
    const QString beside = Folder("bin"), first = Folder("first"), second = Folder("second");
    Place(second, "velkeys");
    const QString path = first + ":" + second;
    EXPECT_EQ(FindProgram("velkeys", beside, path), second + "/velkeys");
    Place(first, "velkeys");
    EXPECT_EQ(FindProgram("velkeys", beside, path), first + "/velkeys");
    Place(beside, "velkeys");
    EXPECT_EQ(FindProgram("velkeys", beside, path), beside + "/velkeys");
}

// A file without the executable bit is not found. The PATH ".::bin" holds only relative entries
// (dot, an empty one, and bin), so the runnable Help placed in the current directory is still not
// found.
TEST_F(ProgramLookup, SkipsFilesThatCannotRunAndTheCurrentDirectory) {
    const QString beside = Folder("bin"), other = Folder("other");
    Place(other, "Help", false);
    EXPECT_EQ(FindProgram("Help", beside, other), "");
    // Relative PATH entries would search the current directory.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    Place(Q(dir.Path().string()), "Help");
    EXPECT_EQ(FindProgram("Help", beside, ".::bin"), "");
    // Restores the working directory so later tests resolve relative paths as before.
    std::filesystem::current_path(previous);
    // StartProgram reports failure when the program cannot be found.
    EXPECT_FALSE(StartProgram("no-such-velkora-program", {}));
}

// Pane text leaves as UTF-8 with CRLF breaks; on the way in, CRLF, a lone CR and a lone LF all
// become LF.
TEST(PaneText, LinesAreJoinedWithCrLfAsUtf8) {
    EXPECT_EQ(TextToBytes("one\ntwo\n"), "one\r\ntwo\r\n");
    // The literal is split because "e" is a hex digit and would otherwise extend the \x9F escape.
    EXPECT_EQ(TextToBytes(QString::fromUtf8("Grüße")), "Gr\xC3\xBC\xC3\x9F"
                                                       "e");
    EXPECT_EQ(BytesToText("a\r\nb\rc\nd"), "a\nb\nc\nd");
}

// SetPaneBytes followed by PaneBytes returns the bytes with every line break as CRLF; a
// non-breaking space, a tab and trailing spaces pass unchanged.
TEST(PaneText, APaneGivesBackWhatItWasGivenWithLineBreaksAsCrLf) {
    QPlainTextEdit pane;
    const struct {
        std::string given, held;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"abc\r\n", "abc\r\n"},
        {"a\nb\rc", "a\r\nb\r\nc"},
        {"no\xC2\xA0"
         "break\tspace  ",
         "no\xC2\xA0"
         "break\tspace  "},
    };
    for (const auto& c : cases) {
        SetPaneBytes(pane, c.given);
        EXPECT_EQ(PaneBytes(pane), c.held) << c.given;
    }
}

// Saving writes CRLF over the existing "old" file, and loading returns LF text. A failed load
// throws and leaves the pane as it was. A failed save onto a folder leaves nothing behind.
TEST(PaneText, FilesAreReadAndWrittenExactlyAndReplacedOnlyWhole) {
    TempDir dir;
    QPlainTextEdit pane;
    const QString name = Q(dir.File("pane.txt"));
    WriteAllBytes(dir.File("pane.txt"), {'o', 'l', 'd'});
    pane.setPlainText("first\nsecond");
    SavePaneToFile(pane, name);
    EXPECT_EQ(Bytes(ReadAllBytes(dir.File("pane.txt"))), "first\r\nsecond");

    pane.clear();
    LoadPaneFromFile(pane, name);
    EXPECT_EQ(pane.toPlainText(), "first\nsecond");

    try {
        LoadPaneFromFile(pane, Q(dir.File("missing.txt")));
        ADD_FAILURE() << "a missing file was read";
    } catch (const EFOpenError& error) {
        // The error message names the full path that could not be opened.
        EXPECT_EQ(Q(error.what()), "Cannot open file " + Q(dir.File("missing.txt")));
    }
    EXPECT_EQ(pane.toPlainText(), "first\nsecond");

    std::filesystem::create_directory(dir.Path() / "folder");
    EXPECT_THROW(SaveBytesToFile("x", Q(dir.File("folder"))), EFCreateError);
    // Only the folder and the saved file remain, so the failed save left no partial or extra file.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "pane.txt"}));
}

} // namespace
