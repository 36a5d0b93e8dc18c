/*
 * Checks how a file is judged for a chosen decryption method. Age content, whether the binary
 * header or the armor, marks a file as an age file whatever its name; otherwise the extension
 * decides. The fixture writes named files into a temporary folder. Index 3 is DES (CBC) in the
 * method table's order.
 */
#include "app/DecryptionInputs.h"

#include "platform/Exceptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace velapp;

namespace {

class DecryptionInputs : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
        return dir.File(name);
    }
    TempDir dir;
};

TEST_F(DecryptionInputs, AnAgeFileFitsAgeAloneWhateverItsNameAndOtherFilesTheirExtension) {
    const CipherMethod& desCbc = CipherMethodAt(3);
    const CipherMethod& age = CipherMethodAt(kAgeMethod);
    const std::string header = "age-encryption.org/v1\n-> scrypt abc 10\n";
    const std::string armor = "\n-----BEGIN AGE ENCRYPTED FILE-----\nYWdl\n";
    struct Case {
        std::string path;
        DecryptionFit desCbc, age;
    };
    using F = DecryptionFit;
    // The armor may follow a blank line. A .age name with other content still fits age, and a
    // missing file is judged by its name alone.
    const Case cases[] = {
        {Write("photo.raw.age", header), F::AgeFile, F::Fits},
        {Write("letter.vdc", armor), F::AgeFile, F::Fits},
        {Write("report.VDC", "legacy bytes"), F::Fits, F::NotOfMethod},
        {Write("data.bin", "legacy bytes"), F::NotOfMethod, F::NotOfMethod},
        {Write("broken.age", "not age"), F::NotOfMethod, F::Fits},
        {dir.File("missing.vdc"), F::Fits, F::NotOfMethod},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitForDecryption(c.path, desCbc), c.desCbc) << c.path;
        EXPECT_EQ(FitForDecryption(c.path, age), c.age) << c.path;
    }
}

TEST_F(DecryptionInputs, AnAgeFileForALegacyMethodIsRefusedNamedAsOne) {
    const std::string armored = Write("letter.vdc", "-----BEGIN AGE ENCRYPTED FILE-----\n");
    try {
        RefuseAgeFileForLegacyMethod(armored, CipherMethodAt(3));
        ADD_FAILURE() << "not refused";
    } catch (const Exception& error) {
        // The refusal names the path and the age method by its table name.
        EXPECT_EQ(error.Message(),
                  armored + " is an age file: decrypt it with \"age (passphrase)\"");
    }
    // Age itself is not refused, nor is a legacy file with legacy content.
    EXPECT_NO_THROW(RefuseAgeFileForLegacyMethod(armored, CipherMethodAt(kAgeMethod)));
    EXPECT_NO_THROW(
        RefuseAgeFileForLegacyMethod(Write("legacy.vdc", "legacy bytes"), CipherMethodAt(3)));
}

} // namespace
