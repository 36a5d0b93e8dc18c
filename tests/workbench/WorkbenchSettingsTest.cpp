// The workbench's remembered choices: kept across a restart in the configuration folder, never
// a secret, a damaged file ignored, Reset settings, the Recent submenu, and the command line's
// files taking precedence.
#include "LogPanel.h"
#include "support/Control.h"
#include "support/JobWait.h"
#include "support/PickItem.h"
#include "support/RememberingWindow.h"
#include "support/TempDir.h"

#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/RememberedSettings.h"
#include "workbench/CommandLineFiles.h"
#include "workbench/Vkde1.h"
#include "workbench/WorkbenchSettings.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <memory>
#include <random>

#include <gtest/gtest.h>

namespace {

// What is logged about settings files while one is alive (the offscreen platform logs its own
// lines besides).
class SettingsWarnings {
public:
    // The previous handler is kept so that the destructor can put it back.
    SettingsWarnings() { previous_ = qInstallMessageHandler(&Capture); }
    ~SettingsWarnings() {
        qInstallMessageHandler(previous_);
        // The list is shared through a static, so it is cleared here, letting a later instance
        // start with an empty list.
        Lines().clear();
    }
    // A function-local static lets the static Capture reach the list without an instance.
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }

private:
    // Only messages containing "Settings" are recorded.
    static void Capture(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (message.contains("Settings"))
            Lines() << message;
    }
    QtMessageHandler previous_;
};

// The base class supplies Start, Restart, Find, window and prompts, which the tests below use.
class WorkbenchSettings : public RememberingWindowTest<TVkDE, RememberWorkbenchSettings> {
protected:
    QString SettingsFile() const { return TRememberedSettings::FileName("veldesk"); }
    // Returns the stored bytes, or an empty array when the file cannot be opened.
    QByteArray Stored() const {
        QFile file(SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Writes the bytes unchanged into the temporary folder and returns the file's path.
    QString Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder.File(name), std::ios::binary) << bytes;
        return QString::fromStdString(folder.File(name));
    }
    // The entries of the Recent submenu, newest first.
    QList<QAction*> RecentEntries() { return Find<QMenu>("RecentFiles").actions(); }

    TempDir folder;
};

TEST_F(WorkbenchSettings, ChoicesAndTheWindowsPlaceSurviveARestart) {
    Start();
    Find<QTabWidget>("PCMain").setCurrentWidget(&Find("TSH"));
    Find<QTabWidget>("PCHash").setCurrentWidget(&Find("TSHF"));
    PickItem(Find<QComboBox>("CBSCM"), 1);
    PickItem(Find<QComboBox>("SYPr"), 5);
    PickItem(Find<QComboBox>("ASYPr"), 0);
    PickItem(Find<QComboBox>("CBASKS"), 4);
    Find<TRadioGroup>("rgHashMethod").Button(1)->click();
    Find<TRadioGroup>("rgHFHA").Button(1)->click();
    // The geometry is read back only after pending events, since the window may adjust what was
    // asked for.
    window->setGeometry(40, 30, 910, 700);
    QCoreApplication::processEvents();
    const QRect geometry = window->geometry();

    Restart();
    EXPECT_EQ(Find<QTabWidget>("PCMain").currentWidget(), &Find("TSH"));
    EXPECT_EQ(Find<QTabWidget>("PCHash").currentWidget(), &Find("TSHF"));
    EXPECT_EQ(Find<QComboBox>("CBSCM").currentText(), "Blowfish (CBC)");
    EXPECT_EQ(Find<QComboBox>("SYPr").currentText(), "Highest");
    EXPECT_EQ(Find<QComboBox>("ASYPr").currentText(), "Idle");
    EXPECT_EQ(Find<QComboBox>("CBASKS").currentText(), "1024");
    EXPECT_EQ(Find<TRadioGroup>("rgHashMethod").ItemIndex(), 1);
    EXPECT_EQ(Find<TRadioGroup>("rgHFHA").ItemIndex(), 1);
    EXPECT_EQ(window->geometry(), geometry);
    // Restored as the user would choose them: what follows each choice follows it too.
    EXPECT_EQ(Find<TFileDialog>("ODSYCT").FilterIndex(), 2);
    EXPECT_EQ(window->KeyPair().KeySize(), aks1024);
    EXPECT_EQ(Find<TFileDialog>("SDMD").FilterIndex(), 2);
    EXPECT_TRUE(Find<QToolButton>("HSSel").isEnabled());
    EXPECT_TRUE(prompts.Shown().empty());
}

// The session's end stops the message loop without closing the window.
TEST_F(WorkbenchSettings, ChoicesAreStoredWhenTheProgramEndsWithoutAClose) {
    Start();
    PickItem(Find<QComboBox>("CBSCM"), 4);
    // A zero timer runs once exec has started the loop, so exec returns 143 with the window still
    // open.
    QTimer::singleShot(0, [] { QCoreApplication::exit(143); });
    ASSERT_EQ(QCoreApplication::exec(), 143);
    // Starting again reads what was stored when the loop ended.
    Start();
    EXPECT_EQ(Find<QComboBox>("CBSCM").currentText(), "Triple DES");
}

TEST_F(WorkbenchSettings, ASplitMovedByTheUserComesBackAtTheSameSize) {
    Start();
    auto& splitter = Find<QSplitter>("SYS");
    // 30 pixels move from the first pane to the second; the ASSERT makes sure the splitter
    // accepted exactly these sizes.
    const QList<int> moved{splitter.sizes()[0] - 30, splitter.sizes()[1] + 30};
    splitter.setSizes(moved);
    ASSERT_EQ(splitter.sizes(), moved);
    Restart();
    EXPECT_EQ(Find<QSplitter>("SYS").sizes(), moved);
}

// A page not shown in a run keeps its split for the next run that shows it.
TEST_F(WorkbenchSettings, ASplitOnAPageNotShownIsKeptForTheNextRun) {
    Start();
    // The page is shown first, so its splitter is laid out before it is moved.
    Find<QTabWidget>("PCMain").setCurrentWidget(&Find("TSA"));
    QCoreApplication::processEvents();
    auto& splitter = Find<QSplitter>("ASYS");
    const QList<int> moved{splitter.sizes()[0] - 30, splitter.sizes()[1] + 30};
    splitter.setSizes(moved);
    Find<QTabWidget>("PCMain").setCurrentWidget(&Find("TSS"));
    Restart();
    // The second run never shows the page, yet its split must survive into the third.
    Restart();
    Find<QTabWidget>("PCMain").setCurrentWidget(&Find("TSA"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<QSplitter>("ASYS").sizes(), moved);
}

TEST_F(WorkbenchSettings, TheStoredFileHoldsNoPassphraseAndNoText) {
    Start();
    Find<TLabeledEdit>("SOPP").setText("swordfish-passphrase");
    Find<TLabeledEdit>("ASOPP").setText("public-key-passphrase");
    Find<TLabeledEdit>("ASOPPr").setText("private-key-passphrase");
    Find<QPlainTextEdit>("SPT").setPlainText("plain text of a letter");
    Find<QPlainTextEdit>("HSM").setPlainText("message to hash");
    // Closing stores the settings file.
    window->close();

    const QByteArray stored = Stored();
    // CBSCM shows that the file was written, so the checks below are not passed by an empty file.
    ASSERT_TRUE(stored.contains("CBSCM")) << stored.toStdString();
    for (const char* secret : {"swordfish", "public-key-passphrase", "private-key-passphrase",
                               "plain text", "message to hash"})
        EXPECT_FALSE(stored.contains(secret)) << secret;
}

TEST_F(WorkbenchSettings, ADamagedFileIsIgnoredWithALogLineAndReplaced) {
    QDir().mkpath(QFileInfo(SettingsFile()).path());
    // A fixed seed makes the 600 bytes of noise the same on every run.
    std::mt19937 random(27);
    std::string noise(600, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    std::ofstream(SettingsFile().toStdString(), std::ios::binary) << noise;

    {
        const SettingsWarnings warnings;
        Start();
        // Exactly one line, naming the file and saying it cannot be read.
        ASSERT_EQ(SettingsWarnings::Lines().size(), 1);
        EXPECT_TRUE(SettingsWarnings::Lines()[0].contains(SettingsFile()));
        EXPECT_TRUE(SettingsWarnings::Lines()[0].contains("cannot be read"));
    }
    // The damaged file gives the default method and page.
    EXPECT_EQ(Find<QComboBox>("CBSCM").currentText(), "DES");
    EXPECT_EQ(Find<QTabWidget>("PCMain").currentWidget(), &Find("TSS"));

    PickItem(Find<QComboBox>("CBSCM"), 6);
    // The first capture has ended and cleared the list, so any line found here comes from this
    // restart.
    const SettingsWarnings warnings;
    Restart();
    EXPECT_EQ(Find<QComboBox>("CBSCM").currentText(), "Rijndael");
    // After a restart, the file written in this run reads back without a warning.
    EXPECT_TRUE(SettingsWarnings::Lines().isEmpty());
}

TEST_F(WorkbenchSettings, StoredValuesTheControlsDoNotHaveAreIgnored) {
    QDir().mkpath(QFileInfo(SettingsFile()).path());
    // An index past the list, a negative page, a key size that is not a number and three sizes for
    // a two-pane splitter, none of which the controls can take.
    std::ofstream(SettingsFile().toStdString())
        << "[General]\nFormat=1\n[Choices]\nCBSCM=99\nPCMain=-3\nCBASKS=many\n"
           "[Splitters]\nSYS=1, 2, 3\n";
    Start();
    EXPECT_EQ(Find<QComboBox>("CBSCM").currentText(), "DES");
    EXPECT_EQ(Find<QTabWidget>("PCMain").currentWidget(), &Find("TSS"));
    EXPECT_EQ(Find<QComboBox>("CBASKS").currentText(), "512");
}

TEST_F(WorkbenchSettings, ResetSettingsAsksThenGoesBackToTheDefaults) {
    const QString list = Write("SHA256SUMS", "");
    // A file on the command line gives the Recent submenu its one entry.
    Start({list});
    PickItem(Find<QComboBox>("CBSCM"), 0);
    PickItem(Find<QComboBox>("CBASKS"), 0);
    Find<QTabWidget>("PCMain").setCurrentWidget(&Find("TSA"));
    auto& reset = Find<QAction>("ResetSettings");

    prompts.AnswerConfirm(false);
    reset.trigger();
    // Answered No, the choices and the Recent entry stay.
    EXPECT_EQ(Find<QComboBox>("CBSCM").currentText(), "Blowfish");
    EXPECT_EQ(RecentEntries().size(), 1);

    prompts.AnswerConfirm(true);
    reset.trigger();
    // The question defaults to No.
    EXPECT_EQ(prompts.Shown().back().byDefault, TPrompts::TDefaultAnswer::No);
    EXPECT_EQ(Find<QComboBox>("CBSCM").currentText(), "DES");
    EXPECT_EQ(Find<QComboBox>("CBASKS").currentText(), "512");
    EXPECT_EQ(window->KeyPair().KeySize(), aks512);
    EXPECT_EQ(Find<QTabWidget>("PCMain").currentWidget(), &Find("TSS"));
    EXPECT_TRUE(RecentEntries().isEmpty());
    // With no entries, the Recent submenu is disabled.
    EXPECT_FALSE(Find<QMenu>("RecentFiles").isEnabled());

    window->setGeometry(40, 30, 910, 700);
    Restart();
    EXPECT_EQ(Find<QComboBox>("CBSCM").currentText(), "DES");
    // Geometry set after the reset is not restored at the next start.
    EXPECT_NE(window->width(), 910);
    EXPECT_TRUE(RecentEntries().isEmpty());
}

TEST_F(WorkbenchSettings, RecentFilesOpenAsTheCommandLineOpensThem) {
    const QString list = Write("SHA256SUMS", "");
    const QString encrypted = Write("report.doc.vdc", std::string(16, 'x'));
    Start({list});
    prompts.AnswerFiles({encrypted});
    // The encrypted file is chosen after the list, so it leads the Recent submenu.
    Find<QToolButton>("SYSel").click();
    Restart();

    const QList<QAction*> recent = RecentEntries();
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0]->data().toString(), encrypted);
    EXPECT_EQ(recent[1]->data().toString(), list);
    // Each entry's text is "&" and its number, then the path; its data holds the path.
    EXPECT_EQ(recent[0]->text(), "&1 " + encrypted);
    // The Recent submenu sits two places after Exit1 in the File menu.
    EXPECT_EQ(Find<QMenu>("File1").actions().indexOf(Find<QMenu>("RecentFiles").menuAction()),
              Find<QMenu>("File1").actions().indexOf(&Find<QAction>("Exit1")) + 2);

    // Opening the list from Recent must do what the command line does: show the hash-files page,
    // put the list in the checksum dialog and log it.
    recent[1]->trigger();
    ASSERT_TRUE(WaitForJobsToFinish(window.get()));
    EXPECT_EQ(Find<QTabWidget>("PCMain").currentWidget(), &Find("TSH"));
    EXPECT_EQ(Find<QTabWidget>("PCHash").currentWidget(), &Find("TSHF"));
    EXPECT_EQ(Find<TFileDialog>("ChecksumListDialog").Files(), QStringList{list});
    EXPECT_EQ(LogLines(Find<QComboBox>("CBLP")).back(), "Checksum list to verify: " + list);
    // The list is moved to the top of Recent only once pending events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(RecentEntries()[0]->data().toString(), list);
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(WorkbenchSettings, ARecentFileThatIsGoneGetsTheErrorBox) {
    const QString gone = Write("gone.vdc", "x");
    Start({gone});
    // The file is removed after it entered Recent, so triggering its entry must show one error box
    // naming it.
    QFile::remove(gone);
    RecentEntries()[0]->trigger();
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_TRUE(prompts.Messages()[0].contains(gone));
}

TEST_F(WorkbenchSettings, EachDialogOpensInTheFolderItLastChoseIn) {
    QDir().mkpath(QString::fromStdString(folder.File("texts")));
    const QString text = QString::fromStdString(folder.File("texts/a.txt"));
    std::ofstream(text.toStdString()) << "a";
    Start();
    prompts.AnswerFiles({text});
    Find<QToolButton>("SYOPT").click();
    Restart();

    // One answer for each of the two clicks below.
    prompts.AnswerFiles({text});
    prompts.AnswerFiles({text});
    Find<QToolButton>("SYOPT").click();
    Find<QToolButton>("HSOM").click();
    // Three dialogs in all: the one from the first run and the two from this one.
    ASSERT_EQ(prompts.DialogsShown().size(), 3);
    EXPECT_EQ(prompts.DialogsShown()[1].name, "ODSYPT");
    // ODSYPT opens in the folder it chose from in the earlier run.
    EXPECT_EQ(prompts.DialogsShown()[1].folder, QFileInfo(text).path());
    EXPECT_EQ(prompts.DialogsShown()[2].name, "ODM");
    // ODM has never chosen a file, so it has no folder.
    EXPECT_EQ(prompts.DialogsShown()[2].folder, QString());
}

// The file's own method and page win over the remembered ones; what it does not decide stays
// as remembered.
TEST_F(WorkbenchSettings, TheCommandLinesFilesWinOverTheRememberedChoices) {
    Start();
    Find<QTabWidget>("PCMain").setCurrentWidget(&Find("TSH"));
    PickItem(Find<QComboBox>("CBSCM"), 0);
    PickItem(Find<QComboBox>("SYPr"), 1);
    const QString encrypted = Write("report.doc.vdc", std::string(16, 'x'));
    // Closing stores the page, method and SYPr choices.
    window->close();

    Start();
    OpenCommandLineFiles(*window, prompts, {encrypted});
    // The .vdc file selects its own page and method, overriding the remembered ones, while SYPr
    // keeps the remembered "Lowest".
    EXPECT_EQ(Find<QTabWidget>("PCMain").currentWidget(), &Find("TSS"));
    EXPECT_EQ(Find<QComboBox>("CBSCM").currentText(), "DES (CBC)");
    EXPECT_EQ(Find<QComboBox>("SYPr").currentText(), "Lowest");
    window->close();

    // Decrypting asks for the passphrase with the file's method chosen; cancelled, nothing runs.
    Start();
    // std::nullopt answers the passphrase prompt as a cancel.
    prompts.AnswerPassphrase(std::nullopt);
    ActOnCommandLineFiles(*window, prompts, "--decrypt", {encrypted});
    ASSERT_TRUE(WaitForJobsToFinish(window.get()));
    EXPECT_EQ(Find<QComboBox>("CBSCM").currentText(), "DES (CBC)");
    // No output file was created: the folder holds only the encrypted file.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"report.doc.vdc"});
}

} // namespace
