#include "app/FileKinds.h"

#include "age/AgeFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace velapp;

namespace {

// The plain file, and made of it by the age command for a new key: b.age, and a.txt armored.
void WriteAgeCommandFiles(const TempDir& dir, const std::string& plain) {
    const std::string identity = dir.File("me.key");
    std::ofstream(plain) << "some text\n";
    ASSERT_EQ(std::system(("age-keygen -o '" + identity + "' 2>/dev/null").c_str()), 0);
    const std::string command = "age -e -i '" + identity + "' ";
    ASSERT_EQ(std::system((command + "-o '" + dir.File("b.age") + "' '" + plain + "'").c_str()), 0);
    ASSERT_EQ(std::system((command + "-a -o '" + dir.File("a.txt") + "' '" + plain + "'").c_str()),
              0);
}

} // namespace

TEST(FileKinds, AgeFilesAreToldByTheirFirstBytes) {
    struct Case {
        std::string bytes;
        bool age;
    };
    const Case cases[] = {
        {"age-encryption.org/v1\n-> X25519 abc\n", true},
        {"-----BEGIN AGE ENCRYPTED FILE-----\nYWdl\n", true},
        {" \r\n\t-----BEGIN AGE ENCRYPTED FILE-----\r\n", true}, // white space before the armor
        {"age-encryption.org/v1", false},                        // no line end: not a header
        {"age-encryption.org/v2\n", false},
        {"x-----BEGIN AGE ENCRYPTED FILE-----\n", false},
        {"-----BEGIN PGP MESSAGE-----\n", false},
        {std::string("\x8f\x01\x00\x00", 4), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BeginsAsAgeFile(c.bytes), c.age) << c.bytes;
}

TEST(FileKinds, FilesOfTheAgeCommandAreAgeFiles) {
    TempDir dir;
    const std::string plain = dir.File("plain.txt");
    WriteAgeCommandFiles(dir, plain);

    EXPECT_TRUE(IsAgeFile(dir.File("b.age")));
    EXPECT_TRUE(IsAgeFile(dir.File("a.txt"))); // armored, whatever its name
    EXPECT_FALSE(IsAgeFile(plain));
    EXPECT_FALSE(IsAgeFile(dir.File("absent.age")));
    EXPECT_FALSE(IsAgeFile(dir.Path().string())); // a folder
}

// Files for recipients open with identities, passphrase files with a passphrase: the header's
// stanzas tell them apart, whatever the name or the armor.
TEST(FileKinds, AgeFilesForRecipientsAreToldFromPassphraseFiles) {
    TempDir dir;
    const std::string plain = dir.File("plain.txt");
    WriteAgeCommandFiles(dir, plain);
    const age::ScryptRecipient passphrase("a passphrase", 10);
    age::AgeEncryptFile(plain, dir.File("p.age"), {&passphrase}, false);
    age::AgeEncryptFile(plain, dir.File("p.txt"), {&passphrase}, true);
    const std::string bytes = ReadAllText(dir.File("b.age"));
    std::ofstream(dir.File("cut.age"), std::ios::binary) << bytes.substr(0, bytes.find("\n---"));

    EXPECT_TRUE(IsAgeRecipientsFile(dir.File("b.age")));
    EXPECT_TRUE(IsAgeRecipientsFile(dir.File("a.txt")));
    EXPECT_FALSE(IsAgeRecipientsFile(dir.File("p.age")));
    EXPECT_FALSE(IsAgeRecipientsFile(dir.File("p.txt")));
    EXPECT_FALSE(IsAgeRecipientsFile(dir.File("cut.age"))); // no header MAC line: not whole
    EXPECT_FALSE(IsAgeRecipientsFile(plain));
    EXPECT_FALSE(IsAgeRecipientsFile(dir.File("absent.age")));
}
