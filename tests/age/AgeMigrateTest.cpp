#include "age/AgeMigrate.h"
#include "support/TempDir.h"
#include "tests/age/AgeSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

constexpr int kTestWorkFactor = 10;

// A "legacy" routine that passes the bytes through: the reading back is what is looked at.
void PassThrough(TStream& input, TStream& output) {
    std::string chunk(4096, '\0');
    for (int32_t got; (got = input.Read(chunk.data(), 4096)) > 0;)
        output.WriteBuffer(chunk.data(), got);
}

// The new file is read back in full before it takes its name; a watcher that raises while it
// is read back stops the move like any failure.
TEST(AgeMigrate, ReadingBackIsWatchedAndAWatcherThatRaisesLeavesTheTargetAsItWas) {
    TempDir dir;
    const std::string plain = PatternBytes(3 * 65536 + 5);
    WriteAllBytes(dir.File("old.vd"), {plain.begin(), plain.end()});
    WriteAllBytes(dir.File("old.age"), {'k', 'e', 'p', 't'});
    const age::ScryptRecipient recipient("new", kTestWorkFactor);

    EXPECT_THROW(age::MigrateFileToAge(dir.File("old.vd"), dir.File("old.age"), PassThrough,
                                       {&recipient},
                                       [](int64_t position, int64_t) {
                                           if (position > 65536)
                                               throw std::runtime_error("stopped");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(ReadAllBytes(dir.File("old.age")), std::vector<uint8_t>({'k', 'e', 'p', 't'}));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>({"old.age", "old.vd"}));

    std::vector<std::pair<int64_t, int64_t>> seen;
    age::MigrateFileToAge(
        dir.File("old.vd"), dir.File("old.age"), PassThrough, {&recipient},
        [&](int64_t position, int64_t size) { seen.emplace_back(position, size); });
    const std::vector<uint8_t> written = ReadAllBytes(dir.File("old.age"));
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.back().first, static_cast<int64_t>(written.size()));
    EXPECT_EQ(seen.back().second, static_cast<int64_t>(written.size()));
    const age::ScryptIdentity identity("new");
    EXPECT_EQ(AgeDecrypted({written.begin(), written.end()}, {&identity}), plain);
}

// The plain text's first chunk comes back for judging, and says whether it is all of it.
TEST(AgeMigrate, ReturnsTheFirstChunkOfThePlainText) {
    TempDir dir;
    const age::ScryptRecipient recipient("new", kTestWorkFactor);
    for (const std::size_t size : {std::size_t{0}, std::size_t{100}, age::kChunkSize,
                                   age::kChunkSize + 1, 3 * age::kChunkSize}) {
        const std::string plain = PatternBytes(size);
        WriteAllBytes(dir.File("old.vd"), {plain.begin(), plain.end()});
        std::filesystem::remove(dir.File("old.age"));
        const age::PlainSample sample = age::MigrateFileToAge(
            dir.File("old.vd"), dir.File("old.age"), PassThrough, {&recipient});
        EXPECT_EQ(sample.Bytes(), plain.substr(0, age::kChunkSize)) << size;
        EXPECT_EQ(sample.Whole(), size <= age::kChunkSize) << size;
    }
}

} // namespace
