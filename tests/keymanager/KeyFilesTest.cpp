// Saving and loading key files: the bytes written (the key structure, or its encryption under a
// passphrase, exactly as the library writes them), files of the library loaded here, the key
// size taken from the chosen filter, the empty-passphrase question, wrong passphrases and
// damaged files reported in the status bar, files that cannot be opened or created shown in the
// error box, and saves that never damage an existing file.
#include "KeyManager.h"
#include "support/Control.h"

#include "cipher/Lbrsa.h"

#include <QFile>

#include <filesystem>

#include <sys/stat.h>

namespace {

using TBytes = std::vector<uint8_t>;

TBytes DigitsOf(const QString& hexText) {
    const QByteArray bytes = QByteArray::fromHex(hexText.toLatin1());
    return {bytes.begin(), bytes.end()};
}

// The key structure, built here from its description: tag, length (short form below 128, else
// 0x80 + count and the count bytes most significant first), content.
TBytes Tagged(uint8_t tag, const TBytes& content) {
    TBytes piece{tag};
    const auto length = content.size();
    if (length < 0x80) {
        piece.push_back(static_cast<uint8_t>(length));
    } else if (length < 0x100) {
        piece.insert(piece.end(), {0x81, static_cast<uint8_t>(length)});
    } else {
        piece.insert(piece.end(),
                     {0x82, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    }
    piece.insert(piece.end(), content.begin(), content.end());
    return piece;
}

// An INTEGER piece holds the digits least significant first, after a 0x00 when the first digit
// is above 0x80.
TBytes IntegerPiece(TBytes digits) {
    if (!digits.empty() && digits.front() > 0x80)
        digits.insert(digits.begin(), 0x00);
    return Tagged(0x02, digits);
}

TBytes KeyStructure(const QString& modulusHex, const QString& exponentHex) {
    TBytes both = IntegerPiece(DigitsOf(modulusHex));
    const TBytes exponent = IntegerPiece(DigitsOf(exponentHex));
    both.insert(both.end(), exponent.begin(), exponent.end());
    return Tagged(0x30, both);
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

class KeyFiles : public KeyManager {
protected:
    // Answers the dialog with the file and the filter entry and clicks the button; an empty
    // passphrase is confirmed with Yes.
    void Command(const char* button, TLabeledEdit* passphrase, const std::string& file,
                 int filterIndex, const QString& passphraseText) {
        passphrase->setText(passphraseText);
        if (passphraseText.isEmpty())
            prompts.AnswerConfirm(true);
        prompts.AnswerFiles({QString::fromStdString(file)}, filterIndex);
        Click(button);
    }
    void SavePublic(const std::string& file, int filterIndex, const QString& passphrase = {}) {
        Command("SPK", &Control<TLabeledEdit>(window, "PP"), file, filterIndex, passphrase);
    }
    void SavePrivate(const std::string& file, int filterIndex, const QString& passphrase = {}) {
        Command("SPrK", &Control<TLabeledEdit>(window, "PrP"), file, filterIndex, passphrase);
    }
    void LoadPublic(const std::string& file, int filterIndex, const QString& passphrase = {}) {
        Command("LPK", &Control<TLabeledEdit>(window, "PP"), file, filterIndex, passphrase);
    }
    void LoadPrivate(const std::string& file, int filterIndex, const QString& passphrase = {}) {
        Command("LPrK", &Control<TLabeledEdit>(window, "PrP"), file, filterIndex, passphrase);
    }
    // The library's reading of a key file.
    static std::unique_ptr<TLbRSAKey> LibraryKey(const std::string& file, TLbAsymKeySize size,
                                                 const QString& passphrase = {}) {
        auto key = std::make_unique<TLbRSAKey>(size);
        key->SetPassphrase(Utf8(passphrase));
        key->LoadFromFile(file);
        return key;
    }
    QStringList KeyNumbers() {
        const TLbRSA& rsa = window.KeyPair();
        return {QString::fromStdString(rsa.PublicKey().GetExponentAsString()),
                QString::fromStdString(rsa.PublicKey().GetModulusAsString()),
                QString::fromStdString(rsa.PrivateKey().GetExponentAsString()),
                QString::fromStdString(rsa.PrivateKey().GetModulusAsString())};
    }
};

TEST_F(KeyFiles, SavedKeyFilesAreTheLibrarysKeyFilesAndThePairWorksFromThem) {
    Generate(4);
    const std::string publicFile = File("pair.rp10"), privateFile = File("pair.rpr10");
    const QString passphrase = QString::fromUtf8("pr1v@te ключ");
    SavePublic(publicFile, 5);
    SavePrivate(privateFile, 5, passphrase);
    EXPECT_EQ(prompts.Messages(), QStringList{"Public Key Passphrase is absent! \n Continue?"});
    EXPECT_EQ(Status(), "");

    // In the clear: exactly the key structure of the numbers shown.
    EXPECT_EQ(ReadAllBytes(publicFile), KeyStructure(Text("PM"), Text("PE")));
    const auto loadedPublic = LibraryKey(publicFile, aks1024);
    EXPECT_EQ(loadedPublic->GetModulusAsString(), Utf8(Text("PM")));
    EXPECT_EQ(loadedPublic->GetExponentAsString(), Utf8(Text("PE")));

    // Under a passphrase: the library's own key file of the same key, byte for byte.
    const auto loadedPrivate = LibraryKey(privateFile, aks1024, passphrase);
    EXPECT_EQ(loadedPrivate->GetModulusAsString(), Utf8(Text("PrM")));
    EXPECT_EQ(loadedPrivate->GetExponentAsString(), Utf8(Text("PrE")));
    loadedPrivate->SetPassphrase(Utf8(passphrase));
    loadedPrivate->StoreToFile(File("library.rpr10"));
    EXPECT_EQ(ReadAllBytes(privateFile), ReadAllBytes(File("library.rpr10")));

    const std::string text = "A message for the key pair's files";
    EXPECT_EQ(RSAEncryptString(RSAEncryptString(text, *loadedPublic, true), *loadedPrivate, false),
              text);
}

TEST_F(KeyFiles, LoadsTheLibrarysKeyFilesUnderTheSizeOfTheChosenFilter) {
    std::unique_ptr<TLbRSAKey> privateKey, publicKey;
    GenerateRSAKeysEx(privateKey, publicKey, aks256, 20, nullptr);
    publicKey->StoreToFile(File("lib.rp2"));
    privateKey->SetPassphrase("open sesame");
    privateKey->StoreToFile(File("lib.rpr2"));

    LoadPublic(File("lib.rp2"), 2);
    LoadPrivate(File("lib.rpr2"), 2, "open sesame");
    EXPECT_EQ(Numbers(), QStringList({QString::fromStdString(publicKey->GetExponentAsString()),
                                      QString::fromStdString(publicKey->GetModulusAsString()),
                                      QString::fromStdString(privateKey->GetExponentAsString()),
                                      QString::fromStdString(privateKey->GetModulusAsString())}));
    EXPECT_EQ(Text("PE").size(), 4);
    EXPECT_EQ(KeyNumbers(), Numbers());
    EXPECT_EQ(Find<QComboBox>("cbxKeySize")->currentText(), "256");
    EXPECT_EQ(window.KeyPair().KeySize(), aks256);
    EXPECT_EQ(window.KeyPair().PublicKey().KeySize(), aks256);
    EXPECT_EQ(Status(), "");
    const std::string text = "loaded in the key manager";
    const TLbRSA& pair = window.KeyPair();
    EXPECT_EQ(
        RSAEncryptString(RSAEncryptString(text, pair.PublicKey(), true), pair.PrivateKey(), false),
        text);

    // A file does not record its size: a key loaded under another size's entry sets its own
    // size, and says so.
    Generate(2);
    SavePublic(File("big.rp5"), 3);
    const QString modulus = Text("PM");
    Generate(0);
    LoadPublic(File("big.rp5"), 1);
    EXPECT_EQ(Text("PM"), modulus);
    EXPECT_EQ(Text("PM").size(), 128);
    EXPECT_EQ(Find<QComboBox>("cbxKeySize")->currentText(), "512");
    EXPECT_EQ(window.KeyPair().KeySize(), aks512);
    EXPECT_EQ(window.KeyPair().PrivateKey().KeySize(), aks512);
    EXPECT_EQ(Status(), "The key is 512 bits: Key size set to 512");
    // Nothing but the confirmations of the empty passphrases.
    EXPECT_EQ(prompts.Messages(), QStringList(3, "Public Key Passphrase is absent! \n Continue?"));
}

TEST_F(KeyFiles, WrongPassphrasesAndDamagedFilesAreReportedAndChangeNothing) {
    // A fixed key, so that the wrong passphrase's bytes are the same on every run.
    TLbRSAKey fixed(aks128);
    fixed.SetModulusAsString("C5112233445566778899AABBCCDDEEF1");
    fixed.SetExponentAsString("1100");
    fixed.SetPassphrase("right");
    fixed.StoreToFile(File("fixed.rp1"));
    const struct {
        const char* name;
        TBytes content; // none: the fixed key's file
        const char* passphrase;
        QStringList messages;
    } cases[] = {
        // Decrypted under another key the count byte of the last block is nearly always out of
        // range; else the key reader rejects the bytes.
        {"wrong passphrase",
         {},
         "wrong",
         {"Invalid file format", "Invalid RSA Key", "Invalid Asymmetric Key"}},
        {"short piece", {0x30, 0x03, 0x02, 0x05, 0x01}, "", {"Invalid Asymmetric Key"}},
        {"not a sequence", {0x31, 0x04, 0x02, 0x00, 0x02, 0x00}, "", {"Invalid RSA Key"}},
        // The modulus reads; the exponent fails: the key must not keep the new modulus.
        {"half a key",
         {0x30, 0x06, 0x02, 0x01, 0x05, 0x02, 0x05, 0x01},
         "",
         {"Invalid Asymmetric Key"}},
        {"too long", TBytes(5000, 0x30), "", {"Invalid Asymmetric Key"}},
        {"protected, too short", {1, 2, 3, 4, 5}, "any", {"Invalid file format"}},
        {"protected, empty", TBytes{}, "any", {"Invalid file format"}},
    };
    Generate(0);
    const QStringList before = Numbers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = File("fixed.rp1");
        if (std::string(c.name) != "wrong passphrase") {
            file = File("damaged.rp1");
            WriteAllBytes(file, c.content);
        }
        LoadPublic(file, 1, c.passphrase);
        LoadPrivate(file, 1, c.passphrase);
        EXPECT_TRUE(c.messages.contains(Status())) << Status().toStdString();
        EXPECT_EQ(Numbers(), before);
        EXPECT_EQ(KeyNumbers(), before);
    }
    for (const auto& shown : prompts.Shown())
        EXPECT_EQ(shown.kind, TScriptedPrompts::Confirmation);

    // A load that succeeds clears the message.
    LoadPublic(File("fixed.rp1"), 1, "right");
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Text("PM"), "C5112233445566778899AABBCCDDEEF1");
    EXPECT_EQ(Text("PE"), "11");
}

TEST_F(KeyFiles, FilesThatCannotBeOpenedOrCreatedAreShownInTheErrorBox) {
    Generate(0);
    const QStringList before = Numbers();
    const QString status = Status();
    const std::string missing = File("missing.rp1");
    LoadPublic(missing, 1, "secret");
    const std::string noFolder = File("no/such/folder/key.rpr1");
    SavePrivate(noFolder, 1, "secret");
    ASSERT_EQ(prompts.Shown().size(), 2u);
    for (const auto& shown : prompts.Shown()) {
        EXPECT_EQ(shown.kind, TScriptedPrompts::Error);
        EXPECT_EQ(shown.title, "Velkora RSA key manager");
    }
    EXPECT_EQ(prompts.Messages(),
              QStringList({QString::fromStdString("Cannot open file " + missing),
                           QString::fromStdString("Cannot create file " + noFolder +
                                                  ": No such file or directory")}));
    EXPECT_EQ(Numbers(), before);
    EXPECT_EQ(Status(), status);
    EXPECT_TRUE(dir.Entries().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(KeyFiles, AFailedSaveLeavesTheExistingFileAsItWasAndReportsIt) {
    // A key structure of 4097 bytes loads, but cannot be written back (at most 4096).
    TBytes oversized{0x30, 0x82, 0x0F, 0xFD, 0x02, 0x82, 0x0F, 0xF7};
    oversized.resize(oversized.size() + 4087, 0x01);
    oversized.insert(oversized.end(), {0x02, 0x00});
    ASSERT_EQ(oversized.size(), 4097u);
    WriteAllBytes(File("oversized.rp1"), oversized);
    LoadPublic(File("oversized.rp1"), 1);
    ASSERT_EQ(Status(), "");

    const TBytes existing = {'k', 'e', 'e', 'p'};
    WriteAllBytes(File("existing.rp1"), existing);
    SavePublic(File("existing.rp1"), 1);
    EXPECT_EQ(Status(), "Invalid Asymmetric Key");
    EXPECT_EQ(ReadAllBytes(File("existing.rp1")), existing);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"existing.rp1", "oversized.rp1"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Cleared keys save as the empty key structure, and the message goes.
    Click("CL");
    SavePublic(File("existing.rp1"), 1);
    EXPECT_EQ(ReadAllBytes(File("existing.rp1")), (TBytes{0x30, 0x04, 0x02, 0x00, 0x02, 0x00}));
    EXPECT_EQ(Status(), "");
}

TEST_F(KeyFiles, AnEmptyPassphraseIsConfirmedFirstAndNoMeansNothingHappens) {
    Generate(0);
    const struct {
        const char* button;
        const char* question;
    } commands[] = {{"LPK", "Public Key Passphrase is absent! \n Continue?"},
                    {"SPK", "Public Key Passphrase is absent! \n Continue?"},
                    {"LPrK", "Private Key Passphrase is absent! \n Continue?"},
                    {"SPrK", "Private Key Passphrase is absent! \n Continue?"}};
    QStringList questions;
    for (const auto& command : commands) {
        prompts.AnswerConfirm(false);
        Click(command.button);
        questions << command.question;
    }
    EXPECT_EQ(prompts.Messages(), questions);
    EXPECT_TRUE(prompts.DialogsShown().empty());

    // A blank is a passphrase: no question, straight to the dialog.
    Control<TLabeledEdit>(window, "PP").setText(" ");
    prompts.CancelFileDialog();
    Click("SPK");
    EXPECT_EQ(prompts.Messages(), questions);
    ASSERT_EQ(prompts.DialogsShown().size(), 1u);
    EXPECT_EQ(prompts.DialogsShown()[0].name, "SDASYOPK");
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(KeyFiles, EverySaveStartsWithAnEmptyFileNameOnTheTypeOfTheKeySizeShown) {
    Generate(0);
    SavePublic(File("first.rp1"), 1, "p");
    SavePublic(File("second.rp7"), 4, "p");
    prompts.CancelFileDialog();
    Click("SPK");
    Generate(2);
    Control<TLabeledEdit>(window, "PrP").setText("p");
    prompts.CancelFileDialog();
    Click("SPrK");
    ASSERT_EQ(prompts.DialogsShown().size(), 4u);
    for (const auto& shown : prompts.DialogsShown())
        EXPECT_EQ(shown.fileName, "");
    // The key shown is the one saved: its size's type, whatever type was picked before.
    const int expected[] = {1, 1, 1, 3};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(prompts.DialogsShown()[i].filterIndex, expected[i]) << i;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"first.rp1", "second.rp7"}));
    // The open dialog keeps the name it was given.
    LoadPublic(File("first.rp1"), 1, "p");
    prompts.CancelFileDialog();
    Click("LPK");
    EXPECT_EQ(prompts.DialogsShown().back().fileName, QString::fromStdString(File("first.rp1")));
}

TEST_F(KeyFiles, PrivateKeyFilesAreReadableByTheirOwnerOnly) {
    const mode_t previous = ::umask(022);
    const auto mode = [&](const char* name) {
        return std::filesystem::status(File(name)).permissions() & std::filesystem::perms::mask;
    };
    using std::filesystem::perms;
    Generate(0);
    SavePublic(File("k.rp1"), 1, "p");
    SavePrivate(File("k.rpr1"), 1, "p");
    EXPECT_EQ(mode("k.rpr1"), perms::owner_read | perms::owner_write);
    EXPECT_EQ(mode("k.rp1"),
              perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);

    // Replacing never widens: an existing private key loses what others could do, an existing
    // public key keeps its narrower permissions.
    std::filesystem::permissions(File("k.rpr1"), perms::owner_all | perms::group_read);
    std::filesystem::permissions(File("k.rp1"), perms::owner_read | perms::owner_write);
    SavePrivate(File("k.rpr1"), 1, "p");
    SavePublic(File("k.rp1"), 1, "p");
    EXPECT_EQ(mode("k.rpr1"), perms::owner_all);
    EXPECT_EQ(mode("k.rp1"), perms::owner_read | perms::owner_write);
    ::umask(previous);
}

TEST_F(KeyFiles, LoadDialogsOpenOnTheTypeOfTheKeySizeShown) {
    const auto cancelLoad = [&](const char* button) {
        for (const char* passphrase : {"PP", "PrP"})
            Control<TLabeledEdit>(window, passphrase).setText("p");
        prompts.CancelFileDialog();
        Click(button);
    };
    // At start a folder of 512-bit keys shows them.
    cancelLoad("LPK");
    cancelLoad("LPrK");
    auto* keySize = Find<QComboBox>("cbxKeySize");
    keySize->setCurrentIndex(4);
    emit keySize->activated(4);
    cancelLoad("LPK");
    Generate(1);
    cancelLoad("LPrK");
    // A loaded key's own size is the one shown next.
    std::unique_ptr<TLbRSAKey> privateKey, publicKey;
    GenerateRSAKeysEx(privateKey, publicKey, aks768, 20, nullptr);
    publicKey->StoreToFile(File("lib.rp7"));
    LoadPublic(File("lib.rp7"), 1, "");
    cancelLoad("LPK");

    const std::pair<std::string, int> expected[] = {{"ODASYOPK", 3}, {"ODASYOPrK", 3},
                                                    {"ODASYOPK", 5}, {"ODASYOPrK", 2},
                                                    {"ODASYOPK", 2}, {"ODASYOPK", 4}};
    const auto& shown = prompts.DialogsShown();
    ASSERT_EQ(shown.size(), std::size(expected));
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(std::pair(shown[i].name.toStdString(), shown[i].filterIndex), expected[i]) << i;
}

TEST_F(KeyFiles, AFailedLoadLeavesKeySizeAsItWas) {
    TLbRSAKey fixed(aks128);
    fixed.SetModulusAsString("C5112233445566778899AABBCCDDEEF1");
    fixed.SetExponentAsString("1100");
    fixed.SetPassphrase("right");
    fixed.StoreToFile(File("fixed.rp1"));
    WriteAllBytes(File("damaged.rp10"), {0x31, 0x04, 0x02, 0x00, 0x02, 0x00});
    const struct {
        const char* name;
        std::string file;
        int filterIndex;
        const char* passphrase;
    } cases[] = {
        {"missing file", File("missing.rp10"), 5, "p"},
        {"damaged file", File("damaged.rp10"), 5, ""},
        {"wrong passphrase", File("fixed.rp1"), 1, "wrong"},
    };
    Generate(1);
    const QStringList before = Numbers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPublic(c.file, c.filterIndex, c.passphrase);
        LoadPrivate(c.file, c.filterIndex, c.passphrase);
        EXPECT_EQ(Find<QComboBox>("cbxKeySize")->currentText(), "256");
        EXPECT_EQ(window.KeyPair().KeySize(), aks256);
        EXPECT_EQ(window.KeyPair().PublicKey().KeySize(), aks256);
        EXPECT_EQ(window.KeyPair().PrivateKey().KeySize(), aks256);
        EXPECT_EQ(Numbers(), before);
    }
}

TEST_F(KeyFiles, ACancelledLoadLeavesKeySizeAloneAndALoadLeavesTheOtherKeysFields) {
    Generate(1);
    SavePublic(File("first.rp2"), 2, "p");
    Generate(1);
    const QStringList second = Numbers();
    auto* keySize = Find<QComboBox>("cbxKeySize");
    keySize->setCurrentIndex(4);
    emit keySize->activated(4);
    Control<TLabeledEdit>(window, "PP").setText("p");
    prompts.CancelFileDialog();
    Click("LPK");
    EXPECT_EQ(keySize->currentIndex(), 4);
    EXPECT_EQ(Numbers(), second);

    LoadPublic(File("first.rp2"), 2, "p");
    EXPECT_NE(Text("PM"), second[1]);
    EXPECT_EQ(Text("PrE"), second[2]);
    EXPECT_EQ(Text("PrM"), second[3]);
    EXPECT_EQ(Text("PrP"), "");
    EXPECT_EQ(window.KeyPair().PrivateKey().GetModulusAsString(), Utf8(second[3]));
}

} // namespace
