// Files named on veldesk's command line, and the command line of the three windows.
#include "gui/LogPanel.h"
#include "gui/ScriptedPrompts.h"
#include "support/TempDir.h"

#include "support/JobWait.h"
#include "ui/CommandLine.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "workbench/CommandLineFiles.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

class CommandLineFiles : public testing::Test {
protected:
    // Writes the bytes in binary mode and returns the file's full path as the window expects it.
    QString Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
        return QString::fromStdString(dir.File(name));
    }
    // Opens the files in the shown window; a job it wrongly started would have ended after.
    void Open(const QStringList& files) {
        // Shown first, so the window stays visible through the opening of the files that the
        // error-box test checks.
        window.show();
        OpenCommandLineFiles(window, prompts, files);
        ASSERT_TRUE(WaitForJobsToFinish(&window));
    }

    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
};

TEST_F(CommandLineFiles, EncryptedFilesWaitOnTheSymmetricPageForTheDecryptionCommand) {
    // Both names end in .vdc, so both go to the Symmetric page with the method that extension
    // names.
    const QString first = Write("report.doc.vdc", std::string(16, 'x'));
    const QString second = Write("notes.txt.vdc", std::string(8, 'y'));
    window.PCMain->setCurrentWidget(window.TSH);
    Open({first, second});
    EXPECT_EQ(window.PCMain->currentWidget(), window.TSS);
    // DES (CBC) is chosen from the .vdc extension, not from any earlier choice on the page.
    EXPECT_EQ(window.CBSCM->currentText(), "DES (CBC)");
    EXPECT_EQ(window.ODSYOF->Files(), QStringList({first, second}));
    EXPECT_EQ(LogLines(*window.CBLP),
              QStringList{"Selected file or file's: " + first + ", " + second});
    EXPECT_TRUE(prompts.Shown().empty());
    // Nothing decrypted: the folder holds the two inputs only.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"notes.txt.vdc", "report.doc.vdc"}));
}

TEST_F(CommandLineFiles, EachKindOpensOnItsPage) {
    const QString rsa = Write("letter.txt.rsa", "ciphered");
    const QString text = Write("note.vri64", "QUJD");
    const QString digest = Write("report.pdf.sha1", "A9993E364706816ABA3E25717850C26C9CD0D89D");

    // Each Open adds to the same log, so the three lines are checked together at the end.
    Open({rsa});
    EXPECT_EQ(window.PCMain->currentWidget(), window.TSA);
    EXPECT_EQ(window.ODASYOF->Files(), QStringList{rsa});

    Open({text});
    EXPECT_EQ(window.PCMain->currentWidget(), window.TSS);
    // A .vri64 file is read as text: its content goes into SCT and the method becomes Rijndael.
    EXPECT_EQ(window.CBSCM->currentText(), "Rijndael");
    EXPECT_EQ(window.SCT->toPlainText(), "QUJD");

    Open({digest});
    EXPECT_EQ(window.PCMain->currentWidget(), window.TSH);
    EXPECT_EQ(window.PCHash->currentWidget(), window.TSHS);
    // A .sha1 digest file selects the string-hash sub-page, hash method index 1, and its text
    // becomes the digest to compare with.
    EXPECT_EQ(window.rgHashMethod->ItemIndex(), 1);
    EXPECT_EQ(window.MV->toPlainText(), "A9993E364706816ABA3E25717850C26C9CD0D89D");

    EXPECT_EQ(LogLines(*window.CBLP),
              QStringList({"Selected file or file's: " + rsa, "Cipher text: " + text,
                           "Digest to verify against: " + digest}));
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(CommandLineFiles, AFileThatCannotBeReadGetsTheErrorBoxAndTheOthersStillOpen) {
    const QString missing = QString::fromStdString(dir.File("gone.vd"));
    const QString present = Write("here.vd", std::string(8, 'z'));
    // A missing file, the folder itself and a readable file; the first two each give one prompt,
    // and only the readable one reaches the file list.
    Open({missing, QString::fromStdString(dir.Path().string()), present});
    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Error);
    EXPECT_EQ(prompts.Shown()[0].message, "Cannot open file " + missing);
    EXPECT_EQ(window.ODSYOF->Files(), QStringList{present});
    EXPECT_TRUE(window.isVisible());
}

TEST(CommandLineFileKind, FollowsTheExtensionInAnyLetterCase) {
    using K = TCommandLineFileKind;
    // Extensions match in any letter case; unknown ones such as .pdf, and a name with none, fall
    // back to SymmetricFile, while .v64 is a file but .vric64 is text.
    const std::vector<std::pair<QString, K>> cases = {
        {"a.vb", K::SymmetricFile},     {"a.VTDC", K::SymmetricFile}, {"a.pdf", K::SymmetricFile},
        {"a.vric64", K::SymmetricText}, {"a.v64", K::SymmetricFile},  {"a.rsa", K::RsaFile},
        {"a.md5", K::Digest},           {"a.ELF", K::Digest},         {"a", K::SymmetricFile},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(CommandLineFileKind(name), kind) << name.toStdString();
    // Gives the method index behind an extension, with or without the 64 suffix, and -1 for one no
    // method uses: .vtdc64 gives 5 (Triple DES (CBC)) and .vb gives 0.
    EXPECT_EQ(CipherMethodOfFile("x.vtdc64"), 5);
    EXPECT_EQ(CipherMethodOfFile("x.vb"), 0);
    EXPECT_EQ(CipherMethodOfFile("x.txt"), -1);
}

// The first field is the name used in usage, error and version output. The fifth, FILE... here, is
// what lets a program take files; the help program below passes nullptr there and refuses them.
const TProgramInfo kProgram{"veldesk", "Title",   "org.velkora.Veldesk",
                            "veldesk", "FILE...", "Summary."};

struct TParse {
    TProgramArguments arguments;
    std::string out, err;
};

// Captures what the parser writes to standard output and standard error as strings, beside the
// parsed result.
TParse Parse(const std::vector<std::string>& arguments, const TProgramInfo& program = kProgram) {
    std::ostringstream out, err;
    TParse result{ParseProgramArguments(program, arguments, out, err), {}, {}};
    result.out = out.str();
    result.err = err.str();
    return result;
}

TEST(ProgramArguments, FilesOptionsAndTheirEnd) {
    // Everything after -- is a file even if it looks like an option, a lone - is a file too, and
    // with only files given exitStatus holds no status and nothing is written.
    const TParse files = Parse({"a.vd", "-", "--", "--help", "-x"});
    EXPECT_FALSE(files.arguments.exitStatus);
    EXPECT_EQ(files.arguments.files, (std::vector<std::string>{"a.vd", "-", "--help", "-x"}));
    EXPECT_EQ(files.out + files.err, "");

    // --help still wins after a file: status 0 and the usage goes to standard output.
    const TParse help = Parse({"a.vd", "--help"});
    EXPECT_EQ(help.arguments.exitStatus, 0);
    EXPECT_EQ(help.out, "Usage: veldesk [--help] [--version] [FILE...]\nSummary.\n");
    EXPECT_EQ(Parse({"--version"}).out, "veldesk " VELKORA_VERSION "\n");
}

TEST(ProgramArguments, UnknownOptionsAndUnwantedFilesAreUsageErrorsOnStandardError) {
    // An unknown option gives status 2, with the message and usage on standard error and nothing
    // on standard output.
    const TParse unknown = Parse({"a.vd", "--frobnicate"});
    EXPECT_EQ(unknown.arguments.exitStatus, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "veldesk: unknown option --frobnicate\n"
                           "Usage: veldesk [--help] [--version] [FILE...]\n");
    const TProgramInfo help{"Help", "Help", "org.velkora.Help", "velkora", nullptr, "Tutorial."};
    // A file given to a program that takes none is a usage error with status 2, and its usage line
    // has no [FILE...].
    const TParse file = Parse({"index.htm"}, help);
    EXPECT_EQ(file.arguments.exitStatus, 2);
    EXPECT_EQ(file.err, "Help: takes no files\nUsage: Help [--help] [--version]\n");
}

} // namespace
