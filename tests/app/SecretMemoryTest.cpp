// Passphrases and the keys made from them live in locked pages, left out of core dumps.
#include "support/MemoryMaps.h"

#include "age/AgeHeader.h"
#include "app/CipherMethods.h"
#include "app/WordPassphrase.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(SecretMemory, PassphrasesAndKeysAreInLockedPagesLeftOutOfCoreDumps) {
    if (!LockingTakesEffect(std::size_t{128} << 10))
        GTEST_SKIP() << "mlock takes no effect here (RLIMIT_MEMLOCK or a sanitizer)";
    // Short enough to sit inside a std::string object, where no page of ours would hold it.
    const velapp::SymmetricKeys keys{velapp::SecretText("short")};
    const velapp::SecretText generated = velapp::GenerateWordPassphrase(7);
    const velapp::SecretText pane(std::string(100000, 'p'));
    const age::FileKey fileKey;
    const std::vector<std::pair<const char*, const void*>> secrets = {
        {"passphrase", keys.passphrase.Text().data()},
        {"DES key", keys.key64->data()},
        {"128-bit key", keys.key128->data()},
        {"generated passphrase", generated.Text().data()},
        {"pane text", pane.Text().data()},
        {"age file key", fileKey.data()},
    };
    for (const auto& [what, where] : secrets) {
        const auto report = ReportMappingOf(where);
        ASSERT_TRUE(report) << what;
        EXPECT_GT(report->lockedKilobytes, 0u) << what << ": " << report->flags;
        EXPECT_TRUE(report->HasFlag("dd")) << what << ": " << report->flags;
    }
}

TEST(SecretMemory, SecretTextKeepsTheBytesAndEndsThemWithANul) {
    const std::string bytes("a\0b\xff", 4);
    velapp::SecretText text(bytes);
    EXPECT_EQ(text.Text(), bytes);
    EXPECT_EQ(text.CString()[4], '\0');
    const velapp::SecretText taken = std::move(text);
    EXPECT_EQ(taken.Text(), bytes);
    EXPECT_TRUE(text.Text().empty()); // NOLINT(bugprone-use-after-move): left empty, not broken
    EXPECT_STREQ(text.CString(), "");
    EXPECT_STREQ(velapp::SecretText().CString(), "");
    EXPECT_TRUE(velapp::SecretText(std::string()).Text().empty());
}

} // namespace
