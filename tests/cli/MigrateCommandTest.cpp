// veltool migrate cannot confirm a legacy passphrase: it asks it twice and tells what the
// decrypted content looks like, so that a wrong one that decrypts to noise is noticed.

#include "Processes.h"
#include "app/CipherMethods.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"
#include "support/WrongPassphrases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// The advice follows the per-file lines: on standard error when the passphrase comes from a file,
// and on the screen in a terminal session.
const std::string kAdvice =
    "Before you delete a legacy file, open its new age file and look at the content: the legacy "
    "formats cannot confirm a passphrase, so a wrong one can go unnoticed.\n";
// legacy.pw holds this passphrase followed by a line feed.
const std::string kLegacyPassphrase = "old secret";
// The index passed to CipherMethodAt to make legacy files. Migrate reads those files when given -m
// aes-cbc.
constexpr int kAesCbc = 7;

class MigrateCommand : public testing::Test {
protected:
    // Creates an age key pair in the temporary folder. me.pub receives the public recipient.
    void SetUp() override {
        ASSERT_EQ(Shell("age-keygen -o me.key 2>/dev/null"), 0);
        ASSERT_EQ(Shell("age-keygen -y me.key > me.pub"), 0);
        const auto key = ReadAllBytes(dir.File("me.pub"));
        // Drops the final byte, the line feed that age-keygen -y ends with, so the recipient can
        // be passed after -r.
        recipient.assign(key.begin(), key.end() - 1);
        WriteText("legacy.pw", kLegacyPassphrase + "\n");
    }

    // Runs the command through the shell from inside the folder. Returns its exit code, or -1 if
    // it did not exit normally, for example when killed by a signal.
    int Shell(const std::string& command) const {
        const int raw = std::system(("cd '" + dir.Path().string() + "' && " + command).c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    ProcessSetting In() const { return {.directory = dir.Path().string()}; }
    void WriteText(const std::string& name, const std::string& text) const {
        WriteAllBytes(dir.File(name), {text.begin(), text.end()});
    }
    std::string Text(const std::string& name) const {
        const auto bytes = ReadAllBytes(dir.File(name));
        return {bytes.begin(), bytes.end()};
    }
    // A legacy file "<name>.vric" of the plain text, under the passphrase.
    std::string Legacy(const std::string& name, const std::string& plain,
                       const std::string& passphrase = kLegacyPassphrase) const {
        // The plain file is written, enciphered under the passphrase into name plus the method's
        // extension, then removed, so only the legacy file remains.
        WriteText(name, plain);
        const velapp::SymmetricKeys keys{velapp::SecretText(passphrase)};
        const auto& method = velapp::CipherMethodAt(kAesCbc);
        method.CipherFile(dir.File(name), dir.File(name + method.extension), keys, true);
        std::filesystem::remove(dir.File(name));
        return name + method.extension;
    }
    // What the age command decrypts the new file to.
    std::string Opened(const std::string& ageFile) const {
        // EXPECT is used here because gtest's ASSERT macros only work in functions returning void.
        // The output file is removed afterwards so each call starts fresh.
        EXPECT_EQ(Shell("age -d -i me.key -o opened " + ageFile), 0);
        std::string opened = Text("opened");
        std::filesystem::remove(dir.File("opened"));
        return opened;
    }

    TempDir dir;
    std::string recipient;
};

TEST_F(MigrateCommand, AsksTheLegacyPassphraseTwiceOnATerminalAndTellsWhatItGave) {
    // The PDF header and its binary comment line are what let migrate report the content as a PDF
    // document.
    const std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const std::string legacy = Legacy("report.pdf", pdf);
    const TerminalSession session =
        RunVeltoolOnTerminal({"migrate", "-m", "aes-cbc", "-r", recipient, legacy},
                             {kLegacyPassphrase, kLegacyPassphrase}, In());
    ASSERT_EQ(session.status, 0) << session.screen;
    EXPECT_NE(session.screen.find("Legacy passphrase: "), std::string::npos) << session.screen;
    EXPECT_NE(session.screen.find("Repeat the legacy passphrase: "), std::string::npos)
        << session.screen;
    EXPECT_NE(session.screen.find("report.pdf.vric: decrypted content looks like a PDF document"),
              std::string::npos)
        << session.screen;
    EXPECT_NE(session.screen.find(kAdvice.substr(0, kAdvice.size() - 1)), std::string::npos)
        << session.screen;
    // The new file replaces the legacy extension with .age.
    EXPECT_EQ(Opened("report.pdf.age"), pdf);
}

TEST_F(MigrateCommand, TwoDifferentTypingsOfTheLegacyPassphraseMoveNothing) {
    const std::string legacy = Legacy("notes.txt", "some notes\n");
    const TerminalSession session =
        RunVeltoolOnTerminal({"migrate", "-m", "aes-cbc", "-r", recipient, legacy},
                             {kLegacyPassphrase, "old secreT"}, In());
    EXPECT_EQ(session.status, 2) << session.screen;
    EXPECT_NE(session.screen.find("veltool: the two legacy passphrases differ"), std::string::npos)
        << session.screen;
    EXPECT_FALSE(std::filesystem::exists(dir.File("notes.age")));
}

// Scripts give the passphrase in a file: it is not asked, once or twice. Each file's line is on
// standard error; standard output still lists only the new files.
TEST_F(MigrateCommand, TellsTheContentKindOfEachFileAndWarnsOfNoise) {
    TSeededRandom random;
    const std::string text = "Grüße — line one\nline two\n" + std::string(3000, 'x') + "\n";
    const std::string letter = Legacy("letter.txt", text);
    // PNG signature bytes followed by 3000 random characters.
    const std::string photo = Legacy("photo.png", "\x89PNG\r\n\x1A\n" + random.Text(3000));
    const std::string plain = "Meeting at noon.\n" + std::string(5000, '-') + "\n";
    const std::string secret = Legacy("secret.txt", plain, "the passphrase it was made with");
    // This passphrase still decrypts secret.txt.vric with the same method, but to content that
    // looks random.
    WriteText("wrong.pw",
              WrongPassphraseThatDecrypts(velapp::CipherMethodAt(kAesCbc), Text(secret)) + "\n");

    const struct {
        const char* passFile;
        std::vector<std::string> files;
        std::string out, err;
    } runs[] = {
        {"legacy.pw",
         {letter, photo},
         "letter.txt.age\nphoto.png.age\n",
         "letter.txt.vric: decrypted content looks like UTF-8 text\n"
         "photo.png.vric: decrypted content looks like a PNG image\n" +
             kAdvice},
        {"wrong.pw",
         {secret},
         "secret.txt.age\n",
         "veltool: warning: secret.txt.vric: decrypted content looks random: the passphrase or "
         "method may be wrong, and the new file may be garbage\n" +
             kAdvice},
    };
    for (const auto& run : runs) {
        std::vector<std::string> arguments = {"migrate",    "-m", "aes-cbc", "--pass-file",
                                              run.passFile, "-r", recipient};
        arguments.insert(arguments.end(), run.files.begin(), run.files.end());
        // With --pass-file nothing is asked. The status is 0 even when the noise warning is given.
        const auto result = RunVeltool(arguments, "", In());
        EXPECT_EQ(result.status, 0) << run.passFile;
        EXPECT_EQ(result.out, run.out);
        EXPECT_EQ(result.err, run.err);
    }
    EXPECT_EQ(Opened("letter.txt.age"), text);
    // The wrong passphrase gives a new file whose content is not the original plain text, and the
    // legacy file is left in place.
    EXPECT_NE(Opened("secret.txt.age"), plain);
    EXPECT_TRUE(std::filesystem::exists(dir.File(secret)));
}

} // namespace
