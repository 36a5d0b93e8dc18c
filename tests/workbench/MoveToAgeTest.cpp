// "Move to age..." on the Symmetric page: legacy files decrypted with the page's method and
// passphrase straight into age files for a new passphrase, read back by the age module and by
// Debian's age; the legacy files untouched; failures and refusals writing nothing.
#include "AgeFiles.h"
#include "FileJobFixture.h"
#include "cli/Processes.h"
#include "support/Control.h"
#include "support/WrongPassphrases.h"

#include "app/CipherMethods.h"
#include "ui/Controls.h"
#include "workbench/CommandLineFiles.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kDES = 2;
constexpr int kRijndael = 6;
constexpr int kRijndaelCBC = 7;
const std::string kLegacyPassphrase = "the old secret";
const std::string kNewPassphrase = "a long new passphrase";
// scrypt at the module's default takes a second a file; the page's setting is lowered here.
constexpr int kTestWorkFactor = 10;
const QString kAdvice = "Before you delete a legacy file, open its new age file and look at the "
                        "content: the legacy formats cannot confirm a passphrase, so a wrong one "
                        "can go unnoticed.";

// A file of the legacy method as the library's file routine writes it.
std::string LegacyBytes(int method, const std::string& plain, const std::string& passphrase) {
    TMemoryStream input;
    input.Write(plain.data(), static_cast<int32_t>(plain.size()));
    input.Seek(0, TSeekOrigin::soBeginning);
    TMemoryStream output;
    const velapp::SymmetricKeys keys{velapp::SecretText(passphrase)};
    velapp::CipherMethodAt(method).CipherStream(input, output, keys, true);
    return {reinterpret_cast<const char*>(output.Memory()),
            static_cast<std::size_t>(output.Size())};
}

class MoveToAge : public TFileJobFixture {
protected:
    void SetUp() override {
        window.SetAgeWorkFactor(kTestWorkFactor);
        Control<TLabeledEdit>(window, "SOPP").setText(Q(kLegacyPassphrase));
        ChooseMethod(kRijndaelCBC);
        Attach(Control<QProgressBar>(window, "PBSY"), "SYSel");
    }
    void ChooseMethod(int method) {
        Control<QComboBox>(window, "CBSCM").setCurrentIndex(method);
        emit Control<QComboBox>(window, "CBSCM").activated(method);
    }
    std::string Legacy(const std::string& name, int method, const std::string& plain,
                       const std::string& passphrase = kLegacyPassphrase) {
        return Source(name, LegacyBytes(method, plain, passphrase));
    }
    void Answer(const std::vector<std::string>& files) {
        QStringList names;
        for (const std::string& file : files)
            names << Q(file);
        prompts.AnswerFiles(names);
    }
    std::string Opened(const std::string& ageFile) const {
        return AgeDecryptWithPassphrase(Content(ageFile), kNewPassphrase);
    }
    bool Idle() { return !TJobQueue::Of(&window).Busy(); }
};

TEST_F(MoveToAge, TwoLegacyFilesBecomeAgeFilesOfTheNewPassphraseAndStayAsTheyWere) {
    // Past one age chunk, and an empty one.
    const std::string content = "%PDF-1.7\n" + SomeBytes(70000, 3);
    const std::string report = Legacy("report.doc.vric", kRijndaelCBC, content);
    const std::string empty = Legacy("empty.vric", kRijndaelCBC, "");
    const std::string reportBefore = Content(report);
    const std::string emptyBefore = Content(empty);
    Answer({report, empty});
    prompts.AnswerNewPassphrase(Q(kNewPassphrase));
    Run("MoveToAge");

    const std::string reportAge = dir.File("report.doc.age");
    const std::string emptyAge = dir.File("empty.age");
    const QStringList expected = FileLines("Moving file to age:", report, reportAge) +
                                 QStringList{"Decrypted content looks like a PDF document"} +
                                 FileLines("Moving file to age:", empty, emptyAge) +
                                 QStringList{"Decrypted content is empty", kAdvice, "Complete!"};
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(Opened(reportAge), content);
    EXPECT_EQ(Opened(emptyAge), "");
    EXPECT_THROW(AgeDecryptWithPassphrase(Content(reportAge), kLegacyPassphrase), std::exception);
    EXPECT_EQ(Content(report), reportBefore);
    EXPECT_EQ(Content(empty), emptyBefore);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>(
                                 {"empty.age", "empty.vric", "report.doc.age", "report.doc.vric"}));

    // The dialog offered the page's method's files; one question for the new passphrase, in
    // which the page's passphrase is typed again.
    ASSERT_EQ(prompts.DialogsShown().size(), 1u);
    EXPECT_EQ(prompts.DialogsShown()[0].name, "MoveToAgeDialog");
    EXPECT_EQ(prompts.DialogsShown()[0].filterIndex, kRijndaelCBC + 1);
    EXPECT_EQ(prompts.NewPassphraseQuestions(), 1);
    EXPECT_EQ(prompts.LegacyPassphrasesConfirmed(), QStringList{Q(kLegacyPassphrase)});
    EXPECT_TRUE(prompts.Shown().empty());
    EXPECT_NE(std::find(progress.begin(), progress.end(), 50), progress.end());
    EXPECT_EQ(Control<QProgressBar>(window, "PBSY").value(), 0);
}

// Debian's age reads passphrases only from a terminal: it gets one of its own here.
TEST_F(MoveToAge, TheAgeCommandOpensAFileMovedFromTheMenu) {
    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSH"));
    ChooseMethod(kDES);
    const std::string content = SomeBytes(1000, 4);
    const std::string notes = Legacy("notes.vd", kDES, content);
    Answer({notes});
    prompts.AnswerNewPassphrase(Q(kNewPassphrase));
    Control<QAction>(window, "MoveToAgeItem").trigger();
    EXPECT_EQ(Control<QTabWidget>(window, "PCMain").currentWidget(),
              &Control<QWidget>(window, "TSS"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Idle() && !Log().isEmpty() && Log().back() == "Complete!"; }, 20000));

    const TerminalSession age = RunProgramOnTerminal(
        "age", {"-d", "-o", dir.File("notes.out"), dir.File("notes.age")}, {kNewPassphrase});
    EXPECT_EQ(age.status, 0) << age.screen;
    EXPECT_EQ(Content(dir.File("notes.out")), content);
}

// An existing output is replaced only when the user says so, and even then stays as it was
// when the legacy file does not open.
TEST_F(MoveToAge, AWrongPagePassphraseNamesTheFileAndWritesNothing) {
    ChooseMethod(kRijndael);
    const std::string legacy = Legacy("photo.vri", kRijndael, SomeBytes(5000, 5), "the right one");
    const std::string legacyBefore = Content(legacy);
    Source("photo.age", "an age file of the same name");
    Answer({legacy});
    prompts.AnswerConfirm(true);
    prompts.AnswerNewPassphrase(Q(kNewPassphrase));
    Run("MoveToAge");

    EXPECT_EQ(Log(),
              QStringList({"Moving file to age:", Q(legacy), Q(legacy) + ": Invalid file format"}));
    EXPECT_EQ(prompts.Messages(), QStringList{"These files already exist:\n\n" +
                                              Q(dir.File("photo.age")) + "\n\nReplace them?"});
    EXPECT_EQ(Content(dir.File("photo.age")), "an age file of the same name");
    EXPECT_EQ(Content(legacy), legacyBefore);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>({"photo.age", "photo.vri"}));
}

// The legacy formats have no check value: the content's kind is the only sign of a wrong
// passphrase, and the log says so, with text recognised as such.
TEST_F(MoveToAge, TheLogTellsTextFromNoiseAndAdvisesOpeningTheNewFiles) {
    const std::string text = "Dear Sir,\r\nplease find enclosed " + std::string(4000, '.') + "\r\n";
    const std::string letter = Legacy("letter.txt.vric", kRijndaelCBC, text, "the right one");
    const std::string wrong =
        WrongPassphraseThatDecrypts(velapp::CipherMethodAt(kRijndaelCBC), Content(letter));
    const auto MovedLetter = [&](const QString& kind) {
        return FileLines("Moving file to age:", letter, dir.File("letter.txt.age")) +
               QStringList{kind, kAdvice, "Complete!"};
    };
    Control<TLabeledEdit>(window, "SOPP").setText(Q(wrong));
    Answer({letter});
    prompts.AnswerNewPassphrase(Q(kNewPassphrase));
    Run("MoveToAge");
    EXPECT_EQ(Log(), MovedLetter("Warning: decrypted content looks random: the passphrase or "
                                 "method may be wrong, and the new file may be garbage"));
    EXPECT_EQ(prompts.LegacyPassphrasesConfirmed(), QStringList{Q(wrong)});

    Control<TLabeledEdit>(window, "SOPP").setText("the right one");
    Answer({letter});
    prompts.AnswerConfirm(true);
    prompts.AnswerNewPassphrase(Q(kNewPassphrase));
    Run("MoveToAge");
    EXPECT_EQ(Log(), MovedLetter("Decrypted content looks like UTF-8 text"));
    EXPECT_EQ(Opened(dir.File("letter.txt.age")), text);
}

// DES is the slowest legacy method: a cancel lands while the file is read.
TEST_F(MoveToAge, ACancelMidFileLeavesNoOutputAndLogsTheFilesDone) {
    ChooseMethod(kDES);
    const std::string legacy = Legacy("large.vd", kDES, SomeBytes(48u << 20, 6));
    Answer({legacy});
    prompts.AnswerNewPassphrase(Q(kNewPassphrase));
    Control<QToolButton>(window, "MoveToAge").click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Control<QProgressBar>(window, "PBSY").value() > 0; }, 20000));
    Control<QPushButton>(window, "SymmetricCancel").click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Log(),
              QStringList({"Moving file to age:", Q(legacy), "Cancelled: 0 of 1 files done"}));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"large.vd"});
}

TEST_F(MoveToAge, StartsNothingWhenTheMethodIsAgeOrTheUserStops) {
    const std::string legacy = Legacy("a.vric", kRijndaelCBC, "legacy");

    // age chosen on the page: said plainly, nothing asked.
    ChooseMethod(velapp::kAgeMethod);
    Start("MoveToAge");
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Warning);
    EXPECT_TRUE(prompts.Shown()[0].message.contains("eight legacy methods"));
    EXPECT_TRUE(prompts.DialogsShown().empty());
    ChooseMethod(kRijndaelCBC);

    // The file dialog cancelled.
    prompts.CancelFileDialog();
    Start("MoveToAge");

    // An existing output the user keeps.
    Source("a.age", "kept");
    Answer({legacy});
    prompts.AnswerConfirm(false);
    Start("MoveToAge");
    std::filesystem::remove(dir.File("a.age"));

    // The new passphrase cancelled.
    Answer({legacy});
    prompts.CancelNewPassphrase();
    Start("MoveToAge");

    EXPECT_EQ(prompts.NewPassphraseQuestions(), 1);
    EXPECT_FALSE(TJobQueue::Of(&window).Busy());
    EXPECT_EQ(Log(), QStringList{"earlier work"});
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.vric"});
}

// `veldesk --move-to-age`: the method follows the extension and the legacy passphrase, not on
// the page yet, is asked once before the usual questions.
TEST_F(MoveToAge, FromTheCommandLineTheFilesNeedNoDialogAndThePassphraseIsAsked) {
    const std::string old = Legacy("minutes.vd", kDES, "minutes of the meeting");
    Control<TLabeledEdit>(window, "SOPP").setText("");
    ChooseMethod(kRijndael);
    prompts.AnswerPassphrase(Q(kLegacyPassphrase));
    prompts.AnswerNewPassphrase(Q(kNewPassphrase));
    ActOnCommandLineFiles(window, prompts, "--move-to-age", {Q(old)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Idle() && dir.Entries().size() == 2; }, 20000));
    EXPECT_EQ(Opened(dir.File("minutes.age")), "minutes of the meeting");
    EXPECT_EQ(prompts.LegacyPassphrasesConfirmed(), QStringList{Q(kLegacyPassphrase)});
    EXPECT_TRUE(prompts.DialogsShown().empty());
}

TEST_F(MoveToAge, FromTheCommandLineAnAgeFileIsRefusedAsTheMenuRefusesIt) {
    const std::string file = Source("new.age", "age-encryption.org/v1\n");
    ActOnCommandLineFiles(window, prompts, "--move-to-age", {Q(file)});
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Warning);
    EXPECT_EQ(prompts.NewPassphraseQuestions(), 0);
}

} // namespace
