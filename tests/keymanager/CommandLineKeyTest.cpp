// Key files named on velkeys' command line: loaded as the Load commands load them, the
// passphrase asked only for a file stored under one, errors in the error box.
#include "KeyManager.h"

#include "cipher/Lbrsa.h"
#include "keymanager/CommandLineKey.h"

#include <QComboBox>

namespace {

class CommandLineKey : public KeyManager {
protected:
    // The public key is stored in the clear and the private one under a passphrase, so only the
    // private file leads to a question.
    void SetUp() override {
        GenerateRSAKeysEx(privateKey, publicKey, aks256, 20, nullptr);
        publicKey->StoreToFile(File("alice.rp2"));
        privateKey->SetPassphrase("open sesame");
        privateKey->StoreToFile(File("alice.rpr2"));
    }
    // Loads the file, answering a passphrase question with `answer`; counts the questions.
    void Load(const std::string& file, std::optional<QString> answer = std::nullopt) {
        // The callback stands in for the passphrase question; returning nullopt means cancelled,
        // and every call is counted.
        LoadCommandLineKey(window, prompts, QString::fromStdString(file), [&](const QString&) {
            ++questions;
            return answer;
        });
    }
    // Only converts: the library's strings are already the digits the fields show.
    static QString Hex(const std::string& digits) { return QString::fromStdString(digits); }

    std::unique_ptr<TLbRSAKey> privateKey, publicKey;
    int questions = 0;
};

TEST_F(CommandLineKey, APublicKeyWithoutPassphraseLoadsWithoutAQuestion) {
    // Moving the size away from 256 beforehand shows that the "256" below comes from loading the
    // file.
    Find<QComboBox>("cbxKeySize")->setCurrentIndex(4);
    Load(File("alice.rp2"));
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(Text("PM"), Hex(publicKey->GetModulusAsString()));
    EXPECT_EQ(Text("PE"), Hex(publicKey->GetExponentAsString()));
    EXPECT_EQ(Find<QComboBox>("cbxKeySize")->currentText(), "256");
    // Only the public side is filled; the private modulus stays empty.
    EXPECT_EQ(Text("PrM"), "");
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(CommandLineKey, APrivateKeyUnderAPassphraseAsksForItAndLoadsWithTheAnswer) {
    Load(File("alice.rpr2"), QString("open sesame"));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Text("PrM"), Hex(privateKey->GetModulusAsString()));
    EXPECT_EQ(Text("PrP"), "open sesame");
    EXPECT_EQ(Status(), "");
}

TEST_F(CommandLineKey, CancellingThePassphraseLoadsNothing) {
    // No answer cancels: nothing is loaded and no error box appears.
    Load(File("alice.rpr2"));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Text("PrM"), "");
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(CommandLineKey, MissingFilesAndFilesThatAreNoKeyFilesGetTheErrorBox) {
    // A file that opens but holds no key gets its own message, unlike a file that is missing.
    std::ofstream(File("notes.txt")) << "text";
    Load(File("gone.rp5"));
    Load(File("notes.txt"));
    EXPECT_EQ(questions, 0);
    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Error);
    EXPECT_EQ(prompts.Shown()[0].message,
              QString::fromStdString("Cannot open file " + File("gone.rp5")));
    EXPECT_TRUE(prompts.Shown()[1].message.contains("is not a key file"));
    // All four number fields stay empty after both failures.
    EXPECT_EQ(Numbers(), QStringList(4, ""));
}

// The extension is matched without regard to case, "rpr" marks a private key and the digits pick
// the size; an unknown number, missing digits, another extension or no dot give an empty result.
TEST(KeyFileKind, SideAndSizeFromTheExtension) {
    EXPECT_FALSE(KeyFileKind("a.rp5")->privateKey);
    EXPECT_EQ(KeyFileKind("a.rp5")->size, aks512);
    EXPECT_TRUE(KeyFileKind("a.RPR10")->privateKey);
    EXPECT_EQ(KeyFileKind("a.rpr10")->size, aks1024);
    EXPECT_EQ(KeyFileKind("a.rp1")->size, aks128);
    for (const char* name : {"a.rp3", "a.rpr", "a.rp", "a.txt", "rp5"})
        EXPECT_FALSE(KeyFileKind(name)) << name;
}

} // namespace
