// The "Hashing strings" page: digests of the message, digest files, verification, the filter
// couplings and the tool buttons following the inner page.
#include "LogPanel.h"
#include "Reference.h"
#include "cli/Processes.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include "cipher/LbDigests.h"
#include "cipher/Lbutils.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Reads the bytes as UTF-8, so a message with non-ASCII letters arrives in the memo unchanged.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Bytes(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// SetUp shows the window and waits until it is exposed before the tests click and type into it,
// then opens the TSH page.
class HashPage : public testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSH"));
    }

    QToolButton* Button(const char* name) { return &Control<QToolButton>(window, name); }
    QPlainTextEdit* Memo(const char* name) { return &Control<QPlainTextEdit>(window, name); }
    TRadioGroup* Methods() { return &Control<TRadioGroup>(window, "rgHashMethod"); }
    QStringList Log() { return LogLines(Control<QComboBox>(window, "CBLP")); }
    // Clicks the radio button as a user would, so the coupling from algorithm to save-dialog
    // filter runs as well.
    void ChooseMethod(int index) { QTest::mouseClick(Methods()->Button(index), Qt::LeftButton); }
    void Hash() { QTest::mouseClick(Button("HSH"), Qt::LeftButton); }
    QString Digest() { return Memo("MD")->toPlainText(); }
    // Queues the file name before clicking HSSMD, which opens the dialog and writes the digest
    // pane to the chosen file.
    void SaveDigestAs(const std::string& name) {
        prompts.AnswerFiles({Q(name)});
        Button("HSSMD")->click();
    }
    // The filter index answered here picks the algorithm: the tests show that filter 2 switches
    // the method to 1 (SHA-1).
    void LoadVerisimilar(const std::string& name, int filterIndex) {
        prompts.AnswerFiles({Q(name)}, filterIndex);
        Button("HSOMD")->click();
    }
    // Returns the message of the single prompt HSV shows. If no prompt or more than one appeared,
    // it returns an empty string so the comparison fails.
    QString Verify() {
        const std::size_t before = prompts.Shown().size();
        Button("HSV")->click();
        return prompts.Shown().size() == before + 1 ? prompts.Shown().back().message : QString();
    }
    bool Enabled(const char* name) { return Control<QWidget>(window, name).isEnabled(); }

    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
};

// XXH128 as `xxhsum -H2` gives it for the bytes on its standard input, in capitals.
QString XxhsumDigestHex(const std::string& bytes) {
    // The bytes go to the program's standard input. A non-zero status is only an EXPECT failure,
    // so the test still compares with whatever was printed.
    const ProcessResult result = RunProgram("xxhsum", {"-H2"}, bytes);
    EXPECT_EQ(result.status, 0) << result.err;
    // The digest is the first word of the output; with no space, find gives npos and the whole
    // output is taken. It is put in capitals to match the page.
    return QString::fromStdString(result.out.substr(0, result.out.find(' '))).toUpper();
}

TEST_F(HashPage, EachAlgorithmHashesTheMessageLinesJoinedWithCrLf) {
    Memo("HSM")->setPlainText(QString::fromUtf8("first line\nGrüße, zweite Zeile\n\nlast"));
    // The literal is split because a \x escape consumes every following hex digit, and 'e' is one.
    // Written as a single literal, "\x9Fe" would not be two characters.
    const std::string bytes = "first line\r\nGr\xC3\xBC\xC3\x9F"
                              "e, zweite Zeile\r\n\r\nlast";
    uint8_t lmd[4];
    // The LMD and ELF references come from the library functions: 4 digest bytes for LMD, and a
    // 32-bit value for ELF.
    StringHashLMD(lmd, 4, bytes);
    int32_t elf = 0;
    StringHashELF(elf, bytes);
    // The ELF value is printed least significant byte first, so 0x00006783 shows as "83670000".
    const uint8_t elfBytes[4] = {static_cast<uint8_t>(elf), static_cast<uint8_t>(elf >> 8),
                                 static_cast<uint8_t>(elf >> 16), static_cast<uint8_t>(elf >> 24)};
    // Entry i must be the digest of method i, because the loop uses the array index as the radio
    // button index.
    const QString expected[] = {ReferenceDigestHex(EVP_md5(), bytes),
                                ReferenceDigestHex(EVP_sha1(), bytes),
                                Q(BufferToHex(lmd, 4)),
                                Q(BufferToHex(elfBytes, 4)),
                                ReferenceDigestHex(EVP_sha256(), bytes),
                                ReferenceDigestHex(EVP_sha512(), bytes),
                                ReferenceDigestHex(EVP_sha3_256(), bytes),
                                ReferenceDigestHex(EVP_sha3_512(), bytes),
                                ReferenceDigestHex(EVP_blake2b512(), bytes),
                                XxhsumDigestHex(bytes)};
    for (int method = 0; method < static_cast<int>(std::size(expected)); ++method) {
        ChooseMethod(method);
        Hash();
        EXPECT_EQ(Digest(), expected[method]) << method;
    }
    // The last method in the loop is XXH128: 16 bytes give 32 hex digits.
    EXPECT_EQ(Digest().size(), 32);
    // Every hash logs two more lines, so only the first pair, from the first hash, is compared.
    EXPECT_EQ(Log().mid(0, 2), QStringList({"Hashing message...", "Complete!"}));
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentText(), "Complete!");
}

TEST_F(HashPage, KnownDigests) {
    const struct {
        int method;
        const char* message;
        const char* digest;
    } known[] = {
        // RFC 1321, appendix A.5
        {0, "", "D41D8CD98F00B204E9800998ECF8427E"},
        {0, "abc", "900150983CD24FB0D6963F7D28E17F72"},
        // FIPS 180-1, appendix A
        {1, "abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        // LMD of "abc", first 4 bytes; the ELF hash 0x00006783 least significant byte first
        {2, "abc", "2AA17BAA"},
        {3, "abc", "83670000"},
        {3, "", "00000000"},
    };
    for (const auto& k : known) {
        Memo("HSM")->setPlainText(k.message);
        ChooseMethod(k.method);
        Hash();
        EXPECT_EQ(Digest(), k.digest) << k.method << " " << k.message;
    }
}

// The saved file holds exactly the pane's text, with no line break after it. Under filter 1 the
// method stays MD5 and the digest matches.
TEST_F(HashPage, ASavedDigestVerifiesTheMessageOnlyUnderItsOwnFilter) {
    Memo("HSM")->setPlainText("Attack at dawn\nbring tea");
    Hash();
    const std::string file = dir.File("message.md5");
    SaveDigestAs(file);
    EXPECT_EQ(Q(Bytes(ReadAllBytes(file))), Digest());
    EXPECT_EQ(Digest().size(), 32);

    LoadVerisimilar(file, 1);
    EXPECT_EQ(Memo("MV")->toPlainText(), Digest());
    EXPECT_EQ(Verify(), "Message is good!");
    EXPECT_EQ(prompts.Shown().back().kind, TScriptedPrompts::Information);
    EXPECT_EQ(Log().mid(Log().size() - 2), QStringList({"Veryfing hash...", "Complete!"}));

    // Loading the same file under filter 2 switches the method to SHA-1. The message is then
    // hashed to 40 digits, which cannot equal the 32-digit MD5 digest, so the verdict is bad and
    // shown as a warning.
    LoadVerisimilar(file, 2);
    EXPECT_EQ(Methods()->ItemIndex(), 1);
    EXPECT_EQ(Control<TFileDialog>(window, "SDMD").FilterIndex(), 2);
    EXPECT_EQ(Verify(), "Message is bad!");
    EXPECT_EQ(prompts.Shown().back().kind, TScriptedPrompts::Warning);
    EXPECT_EQ(Digest().size(), 40);
}

TEST_F(HashPage, TheSha2AlgorithmsFollowTheFourAndTheFirstStaysTheDefault) {
    const QStringList expected = {"MD5",     "SHA-1",    "LMD",      "ELF",     "SHA-256",
                                  "SHA-512", "SHA3-256", "SHA3-512", "BLAKE2b", "XXH128"};
    QStringList captions;
    for (int item = 0; item < expected.size(); ++item)
        captions << Methods()->Button(item)->text();
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(Methods()->ItemIndex(), 0);
    // The default algorithm is MD5 (item 0), and the save dialog starts on filter 1.
    EXPECT_EQ(Control<TFileDialog>(window, "SDMD").FilterIndex(), 1);
}

// Each filter index is the method index plus one (4 → 5, 8 → 9). The save dialog is checked to
// open under that filter.
TEST_F(HashPage, Sha2DigestsAreSavedAndVerifiedUnderTheirOwnFilters) {
    const struct {
        int method;
        int filterIndex;
        const char* file;
        const EVP_MD* reference;
    } cases[] = {{4, 5, "message.sha256", EVP_sha256()},
                 {5, 6, "message.sha512", EVP_sha512()},
                 {6, 7, "message.sha3-256", EVP_sha3_256()},
                 {8, 9, "message.b2", EVP_blake2b512()}};
    Memo("HSM")->setPlainText("Attack at dawn");
    for (const auto& c : cases) {
        ChooseMethod(c.method);
        EXPECT_EQ(Control<TFileDialog>(window, "SDMD").FilterIndex(), c.filterIndex) << c.file;
        Hash();
        EXPECT_EQ(Digest(), ReferenceDigestHex(c.reference, "Attack at dawn")) << c.file;
        SaveDigestAs(dir.File(c.file));
        EXPECT_EQ(Q(Bytes(ReadAllBytes(dir.File(c.file)))), Digest()) << c.file;
        EXPECT_EQ(prompts.DialogsShown().back().filterIndex, c.filterIndex) << c.file;
    }
    // Each load starts from method 0, so switching back to the file's method can only come from
    // the loaded filter.
    for (const auto& c : cases) {
        ChooseMethod(0);
        LoadVerisimilar(dir.File(c.file), c.filterIndex);
        EXPECT_EQ(Methods()->ItemIndex(), c.method) << c.file;
        EXPECT_EQ(Verify(), "Message is good!") << c.file;
    }
    // A SHA-256 digest under the SHA-512 filter is compared with the SHA-512 digest.
    LoadVerisimilar(dir.File("message.sha256"), 6);
    // Filter 6 selects SHA-512, whose digest has 64 bytes, that is 128 hex digits. It differs from
    // the SHA-256 digest in the file.
    EXPECT_EQ(Verify(), "Message is bad!");
    EXPECT_EQ(Digest().size(), 128);
}

// A digest as sha256sum and md5sum print it (small letters, a line break after) is good; the
// hex digits compare in either case and white space around them does not count.
TEST_F(HashPage, ADigestIsGoodInEitherCaseWithWhiteSpaceAroundAndBadOtherwise) {
    Memo("HSM")->setPlainText("message");
    for (const auto& [method, program] : {std::pair{4, "sha256sum"}, std::pair{0, "md5sum"}}) {
        SCOPED_TRACE(program);
        // The printed line is the lowercase digest, then spaces and the input's name; lower keeps
        // the text before the first space.
        const ProcessResult printed = RunProgram(program, {}, "message");
        ASSERT_EQ(printed.status, 0) << printed.err;
        const std::string lower = printed.out.substr(0, printed.out.find(' '));
        ChooseMethod(method);
        std::string changed = lower;
        // Digit 3 becomes '1' if it was '0' and '0' otherwise, so the changed digest always
        // differs in exactly one place.
        changed[3] = changed[3] == '0' ? '1' : '0';
        const std::string upper = QString::fromStdString(lower).toUpper().toStdString();
        // A digest in mixed case, or with white space before or after it, is good. A file name
        // after it, one digit too few, a space inside it, or an empty pane is bad.
        const std::pair<std::string, const char*> cases[] = {
            {lower + "\n", "Message is good!"},
            {"  " + lower + " \r\n\r\n", "Message is good!"},
            {"\t" + upper, "Message is good!"},
            {lower.substr(0, 8) + upper.substr(8), "Message is good!"},
            {printed.out, "Message is bad!"}, // the file name after the digest
            {changed, "Message is bad!"},
            {lower.substr(1), "Message is bad!"},
            {lower.substr(0, 8) + " " + lower.substr(8), "Message is bad!"},
            {"", "Message is bad!"},
        };
        for (const auto& [pasted, verdict] : cases) {
            Memo("MV")->setPlainText(Q(pasted));
            // PrintToString shows the control characters of a failing input as escapes.
            EXPECT_EQ(Verify(), verdict) << testing::PrintToString(pasted);
        }
    }
}

TEST_F(HashPage, TheSaveDialogFollowsTheChosenAlgorithmAndStartsEmptyAgain) {
    // LMD is method 2, so its filter is 3. The default extension stays "md5".
    ChooseMethod(2);
    EXPECT_EQ(Control<TFileDialog>(window, "SDMD").FilterIndex(), 3);
    EXPECT_EQ(Control<TFileDialog>(window, "SDMD").DefaultExt(), "md5");
    Hash();
    SaveDigestAs(dir.File("one.lmd"));
    SaveDigestAs(dir.File("two.lmd"));
    ASSERT_EQ(prompts.DialogsShown().size(), 2u);
    // The second dialog opens with an empty name, not the name saved the first time, while keeping
    // the filter.
    EXPECT_EQ(prompts.DialogsShown()[1].fileName, "");
    EXPECT_EQ(prompts.DialogsShown()[1].filterIndex, 3);
    // The 4-byte LMD digest is written as 8 hex digits.
    EXPECT_EQ(Bytes(ReadAllBytes(dir.File("two.lmd"))).size(), 8u);

    // An empty digest pane writes an empty file.
    Control<QPlainTextEdit>(window, "MD").clear();
    SaveDigestAs(dir.File("empty.md5"));
    EXPECT_TRUE(ReadAllBytes(dir.File("empty.md5")).empty());
}

TEST_F(HashPage, MessagesAreLoadedAndSavedAsText) {
    // The file mixes a bare LF with a CRLF. Both become line breaks in the memo, and loading
    // enables HSV.
    WriteAllBytes(dir.File("in.txt"), {'o', 'n', 'e', '\n', 't', 'w', 'o', '\r', '\n'});
    prompts.AnswerFiles({Q(dir.File("in.txt"))});
    Button("HSOM")->click();
    EXPECT_EQ(Memo("HSM")->toPlainText(), "one\ntwo\n");
    EXPECT_TRUE(Enabled("HSV"));
    Hash();
    // Hashing joins the memo lines with CRLF, so the digest is that of "one\r\ntwo\r\n".
    EXPECT_EQ(Digest(), ReferenceDigestHex(EVP_md5(), "one\r\ntwo\r\n"));

    prompts.AnswerFiles({Q(dir.File("out.txt"))});
    Button("HSSM")->click();
    EXPECT_EQ(Bytes(ReadAllBytes(dir.File("out.txt"))), "one\r\ntwo\r\n");
    // Cancelling the dialog writes nothing, and that dialog had been opened with an empty name.
    prompts.CancelFileDialog();
    Button("HSSM")->click();
    EXPECT_EQ(prompts.DialogsShown().back().fileName, "");
}

// A failed read shows an error box with the window title and the path, and leaves the message memo
// as it was.
TEST_F(HashPage, AFileThatCannotBeReadIsShownInTheErrorBox) {
    Memo("HSM")->setPlainText("kept");
    prompts.AnswerFiles({Q(dir.File("missing.txt"))});
    Button("HSOM")->click();
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Error);
    EXPECT_EQ(prompts.Shown()[0].title, "Velkora Deluxe Edition");
    EXPECT_EQ(prompts.Shown()[0].message, "Cannot open file " + Q(dir.File("missing.txt")));
    EXPECT_EQ(Memo("HSM")->toPlainText(), "kept");

    // Writing a digest to a folder fails, and the message carries the system's error text.
    std::filesystem::create_directory(dir.Path() / "folder");
    prompts.AnswerFiles({Q(dir.File("folder"))});
    Button("HSSMD")->click();
    EXPECT_EQ(prompts.Shown().back().message,
              "Cannot create file " + Q(dir.File("folder")) + ": Is a directory");
}

TEST_F(HashPage, ToolButtonsFollowTheInnerPage) {
    // Builds one character per control, in the listed order: 1 if it is enabled, 0 if not.
    const auto states = [&] {
        QString state;
        for (const char* name : {"HSOM", "HSSM", "HSOMD", "HSSMD", "HSH", "HSV", "HSSel", "HSHF",
                                 "VerifyChecksumList", "HashFolder", "SaveChecksumList", "MV"})
            state += Enabled(name) ? '1' : '0';
        return state;
    };
    // HSOM HSSM HSOMD HSSMD HSH HSV HSSel HSHF VerifyChecksumList HashFolder SaveChecksumList MV
    EXPECT_EQ(states(), "111110000000");
    Memo("HSM")->setPlainText("changed");
    // Editing the message enables HSV and the MV field.
    EXPECT_EQ(states(), "111111000001");
    Control<QTabWidget>(window, "PCHash").setCurrentWidget(&Control<QWidget>(window, "TSHF"));
    // On the file inner page the message buttons are off and the file buttons on.
    EXPECT_EQ(states(), "000000111111");
    Control<QTabWidget>(window, "PCHash").setCurrentWidget(&Control<QWidget>(window, "TSHS"));
    // Back on the strings page HSV is off again until the message changes, while MV stays on.
    EXPECT_EQ(states(), "111110000001");
    QTest::keyClicks(Memo("HSM"), "x");
    EXPECT_EQ(states(), "111111000001");
}

TEST_F(HashPage, TheVerisimilarDigestLoadsWhileItsFieldIsDisabledAndACancelChangesNothing) {
    WriteAllBytes(dir.File("d.sha1"), {'A', 'B', 'C'});
    // MV starts disabled. Loading still fills it and leaves it disabled, and filter 2 sets SHA-1.
    ASSERT_FALSE(Enabled("MV"));
    LoadVerisimilar(dir.File("d.sha1"), 2);
    EXPECT_EQ(Memo("MV")->toPlainText(), "ABC");
    EXPECT_FALSE(Enabled("MV"));
    EXPECT_EQ(Methods()->ItemIndex(), 1);
    EXPECT_EQ(Control<TFileDialog>(window, "SDMD").FilterIndex(), 2);

    ChooseMethod(2);
    // A cancelled load keeps the loaded text, the method just chosen and its filter 3, and shows
    // no prompt.
    prompts.CancelFileDialog();
    Button("HSOMD")->click();
    EXPECT_EQ(Memo("MV")->toPlainText(), "ABC");
    EXPECT_EQ(Methods()->ItemIndex(), 2);
    EXPECT_EQ(Control<TFileDialog>(window, "SDMD").FilterIndex(), 3);
    EXPECT_TRUE(prompts.Shown().empty());
}

} // namespace
