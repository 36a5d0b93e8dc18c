#include "platform/Streams.h"
#include "platform/Exceptions.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <numeric>
#include <sys/stat.h>

namespace {

std::vector<uint8_t> Pattern(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t{7});
    return bytes;
}

TEST(PlatformStreams, MemoryStreamReadsWritesAndSeeks) {
    TMemoryStream stream;
    const auto bytes = Pattern(10);
    stream.WriteBuffer(bytes.data(), 10);
    EXPECT_EQ(stream.Size(), 10);
    EXPECT_EQ(stream.Position(), 10);
    stream.SetPosition(4);
    uint8_t out[10] = {};
    EXPECT_EQ(stream.Read(out, 10), 6);
    EXPECT_EQ(out[0], bytes[4]);
    EXPECT_EQ(stream.Read(out, 10), 0);
    EXPECT_THROW(stream.ReadBuffer(out, 1), EReadError);
    stream.Seek(-2, TSeekOrigin::soEnd);
    stream.WriteBuffer(bytes.data(), 4);
    EXPECT_EQ(stream.Size(), 12);
}

// Random reads, writes and seeks through the buffered file stream must behave exactly as the
// same operations on a memory stream.
TEST(PlatformStreams, FileStreamMatchesMemoryStreamUnderRandomOperations) {
    TempDir dir;
    TSeededRandom random;
    TMemoryStream model;
    {
        TFileStream file(dir.File("f"), fmCreate);
        for (int step = 0; step < 400; ++step) {
            const int kind = static_cast<int>(random() % 3);
            const auto count = static_cast<int32_t>(random() % 150000);
            if (kind == 0) {
                const auto bytes = Pattern(static_cast<std::size_t>(count + step));
                file.WriteBuffer(bytes.data(), count);
                model.WriteBuffer(bytes.data(), count);
            } else if (kind == 1) {
                std::vector<uint8_t> a(static_cast<std::size_t>(count)), b(a.size());
                ASSERT_EQ(file.Read(a.data(), count), model.Read(b.data(), count));
                ASSERT_EQ(a, b);
            } else {
                const int64_t to =
                    model.Size()
                        ? static_cast<int64_t>(random() % static_cast<uint64_t>(model.Size()))
                        : 0;
                file.SetPosition(to);
                model.SetPosition(to);
            }
            ASSERT_EQ(file.Position(), model.Position());
            ASSERT_EQ(file.Size(), model.Size());
        }
    }
    EXPECT_EQ(ReadAllBytes(dir.File("f")),
              std::vector<uint8_t>(model.Memory(), model.Memory() + model.Size()));
}

// Writes alone, so bytes wait in the buffer between them: small ones that fill it, large ones
// that leave part of themselves behind, in every order.
TEST(PlatformStreams, FileStreamKeepsEveryByteOfWritesOfAnySize) {
    TempDir dir;
    TSeededRandom random;
    std::vector<uint8_t> written;
    {
        TFileStream file(dir.File("f"), fmCreate);
        for (int step = 0; step < 300; ++step) {
            const auto count =
                static_cast<int32_t>(random() % 2 == 0 ? random() % 5000 : random() % 150000);
            const auto bytes = Pattern(static_cast<std::size_t>(count + step));
            file.WriteBuffer(bytes.data(), count);
            written.insert(written.end(), bytes.begin(), bytes.begin() + count);
            ASSERT_EQ(file.Position(), static_cast<int64_t>(written.size()));
        }
    }
    EXPECT_EQ(ReadAllBytes(dir.File("f")), written);
}

TEST(PlatformStreams, OpenAndCreateErrorsNameTheFile) {
    TempDir dir;
    const std::string missing = dir.File("missing");
    try {
        TFileStream stream(missing, fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
    const std::string uncreatable = dir.File("no/such/folder");
    try {
        TFileStream stream(uncreatable, fmCreate);
        FAIL() << "created a file in a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + uncreatable);
    }
    EXPECT_THROW(TFileStream(dir.Path().string(), fmOpenRead), EFOpenError);
}

TEST(PlatformStreams, SafeFileStreamReplacesTargetOnlyOnCommit) {
    TempDir dir;
    const std::string target = dir.File("out");
    WriteAllBytes(target, {1, 2, 3});
    {
        TSafeFileStream out(target);
        const auto bytes = Pattern(100000);
        out.WriteBuffer(bytes.data(), 100000);
    }
    EXPECT_EQ(ReadAllBytes(target), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out"});

    {
        TSafeFileStream out(target);
        out.WriteBuffer("abc", 3);
        out.Commit();
    }
    EXPECT_EQ(ReadAllBytes(target), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out"});
}

TEST(PlatformStreams, SafeFileStreamKeepsPermissionsOfReplacedFile) {
    TempDir dir;
    const std::string target = dir.File("key");
    WriteAllBytes(target, {1});
    ::chmod(target.c_str(), 0600);
    TSafeFileStream out(target);
    out.WriteBuffer("x", 1);
    out.Commit();
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PlatformStreams, SafeFileStreamRefusesItsOwnSource) {
    TempDir dir;
    const std::string name = dir.File("same");
    WriteAllBytes(name, {9, 9});
    ASSERT_EQ(::link(name.c_str(), dir.File("hardlink").c_str()), 0);
    TFileStream source(name, fmOpenRead | fmShareDenyWrite);
    for (const auto& target : {name, dir.File("hardlink"), dir.File("./same")}) {
        try {
            TSafeFileStream out(target, &source);
            FAIL() << "accepted the source as output: " << target;
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + target);
        }
    }
    EXPECT_EQ(ReadAllBytes(name), (std::vector<uint8_t>{9, 9}));
    EXPECT_THROW(TSafeFileStream(dir.File("missing/x")), EFCreateError);
    EXPECT_THROW(TSafeFileStream(dir.Path().string()), EFCreateError);
}

} // namespace
