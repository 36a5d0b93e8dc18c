// The Signatures page: signatures made by minisign and ssh-keygen verified, a download checked
// only under a good signature, files signed for minisign and ssh-keygen to verify, and new keys.
#include "LogPanel.h"
#include "support/Control.h"
#include "support/JobWait.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include "workbench/SignaturesPage.h"
#include "workbench/Vkde1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Converts with fromStdString, so the bytes are read as UTF-8; every path and principal the
// fixture hands to the window goes through it.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Members are built in declaration order: the folder and the scripted prompts exist before the
// window, which takes the prompts in its constructor. They are destroyed in reverse, so the window
// goes first. Each test gets a fresh folder and window.
class SignaturesPage : public testing::Test {
protected:
    // The whole chain runs inside the test's folder with all output discarded, so relative names
    // like m.pub land beside the files the page is given. The parentheses make the cd and the
    // redirection cover every command joined by &&.
    int Shell(const std::string& command) const {
        const int raw = std::system(
            ("cd '" + dir.Path().string() + "' && (" + command + ") >/dev/null 2>&1").c_str());
        // A shell that did not exit normally, for example one killed by a signal, yields -1, so it
        // never passes an ASSERT_EQ against 0.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    QString File(const std::string& name) const { return Q(dir.File(name)); }
    QLineEdit& Field(const char* name) const { return Control<QLineEdit>(window, name); }
    // The fields as given (a relative name is in the test's folder), then the command's button.
    void Run(const char* command, const std::string& file, const std::string& signature,
             const std::string& key, const std::string& principal = {}) {
        // An empty name sets an empty field rather than a path into the folder. An empty signature
        // field lets the page look for the signature beside the signed file, as the "found beside"
        // cases rely on.
        Field("SignedFile").setText(file.empty() ? QString() : File(file));
        Field("SignatureFile").setText(signature.empty() ? QString() : File(signature));
        Field("SignerKey").setText(key.empty() ? QString() : File(key));
        Field("SignerPrincipal").setText(Q(principal));
        Control<QToolButton>(window, command).click();
        // ASSERT in a void helper only returns from Run; the calling test goes on, and its later
        // checks then report against whatever the page shows.
        ASSERT_TRUE(WaitForJobsToFinish(&window));
    }
    QString Result() const { return Control<QLabel>(window, "SignatureResult").text(); }
    QString Details() const { return Control<QLabel>(window, "SignatureDetails").text(); }
    QTableWidget& Table() const { return Control<QTableWidget>(window, "DownloadChecksumResults"); }
    // The page's log lines are read back from the combo box named CBLP, in the order they were
    // written, so back() is the newest line.
    QStringList Log() const { return LogLines(Control<QComboBox>(window, "CBLP")); }

    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
};

// Checks that Signatures is tab index 3 of exactly four tabs, and that every listed button and
// field carries a tooltip or accessible name. It then checks that the menu action switches to that
// page and verifies a signature.
TEST_F(SignaturesPage, ItIsTheFourthPageAndItsCommandsAreInTheOptionsMenu) {
    auto& pages = Control<QTabWidget>(window, "PCMain");
    ASSERT_EQ(pages.count(), 4);
    EXPECT_EQ(pages.tabText(2), "Hash");
    EXPECT_EQ(pages.tabText(3), "Signatures");
    for (const char* name : {"VerifySignature", "VerifyDownload", "SignFiles", "NewSigningKey",
                             "SignaturesAbout", "SignaturesExit"}) {
        const auto& button = Control<QToolButton>(window, name);
        EXPECT_FALSE(button.toolTip().isEmpty()) << name;
        EXPECT_FALSE(button.accessibleName().isEmpty()) << name;
    }
    for (const char* name :
         {"SignedFile", "SignatureFile", "SignerKey", "SignerPrincipal", "SecretSigningKey"})
        EXPECT_FALSE(Field(name).accessibleName().isEmpty()) << name;

    // minisign -G -W makes a key pair without a password (m.pub, m.key), and -S writes
    // release.tar.minisig beside release.tar. The exit status is not checked here.
    Shell("echo release > release.tar && minisign -G -W -p m.pub -s m.key && "
          "minisign -S -s m.key -m release.tar");
    // The answers are queued in the order the page asks: first the signed file, then the key. No
    // answer is queued for a signature file, so the page has to find release.tar.minisig by
    // itself.
    prompts.AnswerFiles({File("release.tar")});
    prompts.AnswerFiles({File("m.pub")});
    // Cleared so that the menu action has to ask for the signed file instead of reusing a field
    // value.
    Field("SignedFile").clear();
    Control<QAction>(window, "VerifySignatureItem").trigger();
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_EQ(pages.currentIndex(), 3);
    EXPECT_EQ(Result(), "Good signature");
    EXPECT_EQ(Field("SignatureFile").text(), "") << "found beside the file, not asked";
}

TEST_F(SignaturesPage, VerifySignatureTellsEachVerdictPlainly) {
    // Builds every input in one chain: two unrelated minisign keys, an ed25519 SSH key with no
    // passphrase, and an allowed_signers line pairing a principal with the first two fields of
    // id.pub. altered.tar gets release.tar's signature copied and then one extra line appended, so
    // its bytes no longer match that signature.
    ASSERT_EQ(Shell("minisign -G -W -p m.pub -s m.key && minisign -G -W -p other.pub -s o.key && "
                    "ssh-keygen -q -t ed25519 -N '' -C '' -f id && "
                    "echo \"alice@example.com $(cut -d' ' -f1,2 id.pub)\" > allowed_signers && "
                    "echo release > release.tar && cp release.tar altered.tar && "
                    "minisign -S -s m.key -m release.tar && "
                    "cp release.tar.minisig altered.tar.minisig && echo x >> altered.tar && "
                    "ssh-keygen -Y sign -f id -n file release.tar"),
              0);
    // The expected detail is "Key: " followed by the last space-separated word of m.pub's first
    // line.
    const std::string keyId = "Key: " + [&] {
        const QString line = QString::fromStdString(ReadAllText(dir.File("m.pub"))).split('\n')[0];
        return line.section(' ', -1).toStdString();
    }();
    struct Case {
        const char* name;
        std::string file, signature, key, principal;
        QString verdict;
        std::string detail;
    };
    // Each case gives the verdict the result must start with and a text the details must contain.
    // An empty detail always passes, because QString::contains of an empty string is true.
    const Case cases[] = {
        {"minisign, found beside", "release.tar", "", "m.pub", "", "Good signature", keyId},
        {"altered file", "altered.tar", "", "m.pub", "", "BAD signature", ""},
        {"foreign key", "release.tar", "", "other.pub", "", "Unknown key", ""},
        {"SSH", "release.tar", "release.tar.sig", "allowed_signers", "alice@example.com",
         "Good signature", "Signer: alice@example.com"},
        {"SSH, principal not allowed", "release.tar", "release.tar.sig", "allowed_signers",
         "mallory@example.com", "Unknown key", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run("VerifySignature", c.file, c.signature, c.key, c.principal);
        EXPECT_TRUE(Result().startsWith(c.verdict)) << Result().toStdString();
        // The label's accessible name must equal its visible text, so a screen reader announces
        // the same verdict.
        EXPECT_EQ(Control<QLabel>(window, "SignatureResult").accessibleName(), Result());
        const bool good = c.verdict == "Good signature";
        EXPECT_EQ(Control<QLabel>(window, "SignatureResultIcon").accessibleName(),
                  good ? "Good signature" : "Not a good signature");
        const QColor colour =
            Control<QLabel>(window, "SignatureResult").palette().color(QPalette::WindowText);
        // Colour is checked only as green above red for a good verdict and not so otherwise, which
        // leaves the exact shades free.
        EXPECT_EQ(colour.green() > colour.red(), good);
        EXPECT_TRUE(Details().contains(Q(c.detail))) << Details().toStdString();
        // The verdict is also written to the log as its newest line.
        EXPECT_TRUE(Log().back().startsWith(c.verdict)) << Log().back().toStdString();
    }

    // A failure is red too, never a blank verdict.
    Run("VerifySignature", "release.tar", "m.pub", "m.pub");
    // Here m.pub is given as the signature as well as the key, so verification cannot succeed. The
    // page must still show a non-empty verdict that is not Good.
    EXPECT_FALSE(Result().isEmpty());
    EXPECT_FALSE(Result().startsWith("Good"));
    EXPECT_EQ(Control<QLabel>(window, "SignatureResultIcon").accessibleName(),
              "Not a good signature");

    // A key of the wrong kind is put in the page's words, not in veltool's options.
    const struct {
        const char* signature;
        const char* key;
        const char* principal;
        // The words the result must contain to tell the user which field to change for the kind of
        // key given.
        const char* fields;
    } wrongKeys[] = {
        {"release.tar.sig", "m.pub", "", "fill in Principal"},
        {"release.tar.minisig", "allowed_signers", "alice@example.com", "leave Principal empty"},
    };
    // In each case the signature kind and the key kind disagree. The result must name the fix in
    // the page's terms and contain no " -", so no command-line option is shown.
    for (const auto& wrong : wrongKeys) {
        Run("VerifySignature", "release.tar", wrong.signature, wrong.key, wrong.principal);
        EXPECT_TRUE(Result().contains(QLatin1String(wrong.fields))) << Result().toStdString();
        EXPECT_FALSE(Result().contains(QLatin1String(" -"))) << Result().toStdString();
    }

    // A key's Base64 line pasted from a web page, as minisign -P takes it, spaces and all.
    for (const auto& [key, verdict] :
         {std::pair{"m.pub", "Good signature"}, std::pair{"other.pub", "Unknown key"}}) {
        // Line index 1 of the .pub file is the Base64 key line. It is padded with a space on each
        // side below to check that surrounding blanks are ignored.
        const QString line = QString::fromStdString(ReadAllText(dir.File(key))).split('\n')[1];
        Field("SignedFile").setText(File("release.tar"));
        // The signature field and the principal are emptied, so the page looks for the .minisig
        // beside the file and treats the key as a minisign key.
        Field("SignatureFile").clear();
        Field("SignerPrincipal").clear();
        Field("SignerKey").setText(QStringLiteral(" ") + line + QStringLiteral(" "));
        Control<QToolButton>(window, "VerifySignature").click();
        ASSERT_TRUE(WaitForJobsToFinish(&window));
        EXPECT_TRUE(Result().startsWith(QLatin1String(verdict))) << key << Result().toStdString();
    }
}

// SetUp signs a SHA256SUMS list covering two files, a and b, with a fresh minisign key pair. Each
// test can then check the list against project.pub.
class DownloadPage : public SignaturesPage {
protected:
    void SetUp() override {
        ASSERT_EQ(Shell("minisign -G -W -p project.pub -s project.key && echo one > a && "
                        "echo two > b && sha256sum a b > SHA256SUMS && "
                        "minisign -S -s project.key -m SHA256SUMS"),
                  0);
    }
};

TEST_F(DownloadPage, TheListsFilesAreCheckedUnderAGoodSignatureOnly) {
    Run("VerifyDownload", "SHA256SUMS", "", "project.pub");
    EXPECT_EQ(Result(), "Good signature");
    // Rows follow the list's order, and sha256sum was given a then b, so row 0 is a.
    ASSERT_EQ(Table().rowCount(), 2);
    EXPECT_EQ(Table().item(0, 0)->text(), "a");
    EXPECT_EQ(Table().item(0, 1)->text(), "OK");
    EXPECT_EQ(Table().item(1, 1)->text(), "OK");
    // The summary gives one count per outcome. Here both rows are OK and every other count is 0.
    EXPECT_EQ(Control<QLabel>(window, "DownloadChecksumSummary").text(),
              "2 OK, 0 FAILED, 0 MISSING, 0 UNREADABLE");

    // Changing b and rebuilding the list makes its bytes differ from what was signed. The verdict
    // turns BAD, and the table must stay empty because no file is checked under a bad signature.
    ASSERT_EQ(Shell("echo forged > b && sha256sum a b > SHA256SUMS"), 0);
    Run("VerifyDownload", "SHA256SUMS", "", "project.pub");
    EXPECT_TRUE(Result().startsWith("BAD signature")) << Result().toStdString();
    EXPECT_EQ(Table().rowCount(), 0);
    EXPECT_EQ(Log().back(), "No file was checked: the list's signature is not good");
}

// Makes a key on the page, signs two files with it, refuses to replace an existing signature, then
// signs with a protected OpenSSH key. Every output is checked with the external tools.
TEST_F(SignaturesPage, FilesSignedHereAreVerifiedByMinisignAndSshKeygen) {
    // A key without a passphrase, made on the page.
    Control<QCheckBox>(window, "NoSigningKeyPassphrase").setChecked(true);
    prompts.AnswerFiles({File("ours.pub")});
    Control<QToolButton>(window, "NewSigningKey").click();
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    struct stat status {};
    ASSERT_EQ(::stat(dir.File("ours.key").c_str(), &status), 0);
    // Masking with 0777 keeps only the permission bits, so the secret key must be readable and
    // writable by its owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(Field("SecretSigningKey").text(), File("ours.key"));

    ASSERT_EQ(Shell("echo notes > notes.txt && echo more > more.txt"), 0);
    // Both files are answered in one dialog, so one click signs both. minisign -Vm then verifies
    // each against ours.pub.
    prompts.AnswerFiles({File("notes.txt"), File("more.txt")});
    Control<QToolButton>(window, "SignFiles").click();
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_EQ(Shell("minisign -Vm notes.txt -p ours.pub && minisign -Vm more.txt -p ours.pub"), 0);

    // An existing signature is replaced only when the user says so.
    const std::string before = ReadAllText(dir.File("notes.txt.minisig"));
    prompts.AnswerFiles({File("notes.txt")});
    // Declining the replace question must leave the earlier notes.txt.minisig byte for byte as it
    // was.
    prompts.AnswerConfirm(false);
    Control<QToolButton>(window, "SignFiles").click();
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_EQ(ReadAllText(dir.File("notes.txt.minisig")), before);

    // A protected OpenSSH key asks its passphrase.
    ASSERT_EQ(Shell("ssh-keygen -q -t ed25519 -N 'open sesame' -C '' -f id && "
                    "echo \"me $(cut -d' ' -f1,2 id.pub)\" > allowed_signers"),
              0);
    // Pointing the secret-key field at an OpenSSH key makes the page write notes.txt.sig. The
    // queued passphrase answers the page's question for the protected key. ssh-keygen -Y verify
    // with principal "me" and namespace "file" then checks the signature.
    Field("SecretSigningKey").setText(File("id"));
    prompts.AnswerFiles({File("notes.txt")});
    prompts.AnswerPassphrase(QStringLiteral("open sesame"));
    Control<QToolButton>(window, "SignFiles").click();
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_EQ(Shell("ssh-keygen -Y verify -f allowed_signers -I me -n file -s notes.txt.sig "
                    "< notes.txt"),
              0);
}

TEST_F(SignaturesPage, ANewKeyIsProtectedByThePassphraseTypedTwice) {
    // Sets the new key's cost to 1 << 15 = 32768 operations and 1 << 20 = 1048576 memory before
    // the key is made.
    Control<TSignaturesPage>(window, "SignaturesPage")
        .SetSigningKeyCost({.Operations = 1 << 15, .Memory = 1 << 20});
    prompts.AnswerFiles({File("new.pub")});
    // The new passphrase is answered once, for the question that asks for it twice.
    prompts.AnswerNewPassphrase(QStringLiteral("long enough phrase"));
    Control<QToolButton>(window, "NewSigningKey").click();
    ASSERT_TRUE(WaitForJobsToFinish(&window));

    ASSERT_EQ(Shell("echo data > data.txt"), 0);
    prompts.AnswerFiles({File("data.txt")});
    // A wrong passphrase must leave no data.txt.minisig behind at all.
    prompts.AnswerPassphrase(QStringLiteral("not the phrase"));
    Control<QToolButton>(window, "SignFiles").click();
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_FALSE(std::filesystem::exists(dir.File("data.txt.minisig")));

    prompts.AnswerFiles({File("data.txt")});
    // The passphrase the key was made with signs the file, and minisign verifies it against
    // new.pub.
    prompts.AnswerPassphrase(QStringLiteral("long enough phrase"));
    Control<QToolButton>(window, "SignFiles").click();
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_EQ(Shell("minisign -Vm data.txt -p new.pub"), 0);
}

// SortDroppedFiles works on paths alone, so the cases use files that do not exist. A pair is
// sorted whatever the drop order. A lone .sig names its signed file by dropping that extension. A
// lone InRelease is a signed file with no separate signature.
TEST(SignatureDrop, ASignatureGoesToItsFieldAndAloneNamesTheFileBesideIt) {
    const struct {
        QStringList dropped;
        QString file, signature;
    } cases[] = {
        {{"/d/SHA256SUMS", "/d/SHA256SUMS.sign"}, "/d/SHA256SUMS", "/d/SHA256SUMS.sign"},
        {{"/d/x.tar.minisig", "/d/x.tar"}, "/d/x.tar", "/d/x.tar.minisig"},
        {{"/d/x.tar.sig"}, "/d/x.tar", "/d/x.tar.sig"},
        {{"/d/InRelease"}, "/d/InRelease", ""},
    };
    for (const auto& c : cases) {
        const TDroppedSignatureFiles sorted = SortDroppedFiles(c.dropped);
        EXPECT_EQ(sorted.signedFile, c.file) << c.dropped.join(' ').toStdString();
        EXPECT_EQ(sorted.signature, c.signature) << c.dropped.join(' ').toStdString();
    }
}

} // namespace
