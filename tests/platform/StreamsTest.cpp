/*
 * These tests cover the platform streams: a memory stream's reads, writes and seeks, a buffered
 * file stream checked byte for byte against a memory stream used as a model, the exact text of
 * open, create and write errors, and TSafeFileStream. TSafeFileStream writes into a file that has
 * no name in the target folder and only takes the target's name and its final mode at Commit.
 * Without Commit nothing is left behind, and it refuses targets that are the source stream's own
 * file. The last test checks that file piece buffers start on a page boundary, with the requested
 * room writable before them.
 */
#include "platform/Streams.h"
#include "platform/Exceptions.h"
#include "support/SeededRandom.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <numeric>
#include <optional>
#include <sys/stat.h>

namespace {

// The bytes count up from 7 and wrap at 256: Pattern(3) is {7, 8, 9}, and byte 249 is 0.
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
    // From position 4 of 10, only 6 bytes remain; Read returns the short count instead of failing,
    // and at the end it returns 0.
    EXPECT_EQ(stream.Read(out, 10), 6);
    EXPECT_EQ(out[0], bytes[4]);
    EXPECT_EQ(stream.Read(out, 10), 0);
    // ReadBuffer, unlike Read, throws EReadError when it cannot supply every byte asked for.
    EXPECT_THROW(stream.ReadBuffer(out, 1), EReadError);
    // Seeking -2 from the end puts the position at 8; the 4-byte write overwrites 2 bytes and
    // extends the stream by 2, giving size 12.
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
            // Kind 0 writes, 1 reads and 2 seeks; counts run up to 149999 bytes, so single
            // operations range from empty to large.
            const int kind = static_cast<int>(random() % 3);
            const auto count = static_cast<int32_t>(random() % 150000);
            if (kind == 0) {
                const auto bytes = Pattern(static_cast<std::size_t>(count + step));
                file.WriteBuffer(bytes.data(), count);
                model.WriteBuffer(bytes.data(), count);
            } else if (kind == 1) {
                std::vector<uint8_t> a(static_cast<std::size_t>(count)), b(a.size());
                // Reads may cross the end of the data, so the two streams must agree on the short
                // count as well as on the bytes.
                ASSERT_EQ(file.Read(a.data(), count), model.Read(b.data(), count));
                ASSERT_EQ(a, b);
            } else {
                // The target lies in [0, size - 1]; an empty model seeks to 0, which also avoids
                // taking a remainder by zero.
                const int64_t to =
                    model.Size()
                        ? static_cast<int64_t>(random() % static_cast<uint64_t>(model.Size()))
                        : 0;
                file.SetPosition(to);
                model.SetPosition(to);
            }
            // Both values are checked after every step, so bytes still waiting in the file
            // stream's buffer must already count in its Position and Size.
            ASSERT_EQ(file.Position(), model.Position());
            ASSERT_EQ(file.Size(), model.Size());
        }
    }
    // The file is read only after its stream has gone out of scope, so whatever the destructor
    // writes out is part of the comparison.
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
            // About half the writes are under 5000 bytes and the rest run up to 149999, mixing
            // writes that fill the buffer with writes that pass beyond it.
            const auto count =
                static_cast<int32_t>(random() % 2 == 0 ? random() % 5000 : random() % 150000);
            const auto bytes = Pattern(static_cast<std::size_t>(count + step));
            file.WriteBuffer(bytes.data(), count);
            written.insert(written.end(), bytes.begin(), bytes.begin() + count);
            // The position after each write must equal the total of all counts so far, whatever is
            // still held in the buffer.
            ASSERT_EQ(file.Position(), static_cast<int64_t>(written.size()));
        }
    }
    EXPECT_EQ(ReadAllBytes(dir.File("f")), written);
}

TEST(PlatformStreams, OpenErrorsNameTheFile) {
    TempDir dir;
    const std::string missing = dir.File("missing");
    try {
        TFileStream stream(missing, fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        // Open errors give only "Cannot open file " and the path, with no reason after it, unlike
        // the create errors below.
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
    // Opening a directory for reading fails with the same exception type as a missing file.
    EXPECT_THROW(TFileStream(dir.Path().string(), fmOpenRead), EFOpenError);
}

// Returns the what() text of any EStreamError, or "no error" when the action completes; other
// exception types pass through to the test.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EStreamError& e) {
        return e.what();
    }
    return "no error";
}

// The given text first, then the file and the system's reason.
TEST(PlatformStreams, CreateAndWriteErrorsNameTheFileAndTheReason) {
    TempDir dir;
    const std::string noFolder = dir.File("no/such/folder");
    const std::string folder = dir.Path().string();
    const std::vector<uint8_t> bytes(256 * 1024, 1);
    const struct {
        std::function<void()> action;
        std::string message;
    } cases[] = {
        {[&] { TFileStream(noFolder, fmCreate); },
         "Cannot create file " + noFolder + ": No such file or directory"},
        {[&] { TSafeFileStream{noFolder}; },
         "Cannot create file " + noFolder + ": No such file or directory"},
        {[&] { TSafeFileStream{folder}; }, "Cannot create file " + folder + ": Is a directory"},
        {[&] {
             // Opening /dev/full succeeds, but every write to it fails with ENOSPC, which gives
             // the "No space left on device" reason in the expected message.
             TFileStream full("/dev/full", fmCreate);
             full.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
         },
         "Stream write error: /dev/full: No space left on device"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.action), c.message);
}

TEST(PlatformStreams, SafeFileStreamOnAFullDiskNamesTheTargetAndLeavesNothing) {
    const SmallFileSystem disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system takes root";
    const std::string target = disk.File("out");
    const std::vector<uint8_t> bytes(256 * 1024, 1);
    // The message names the target path and not the unnamed file the bytes went to.
    EXPECT_EQ(MessageOf([&] {
                  TSafeFileStream out(target);
                  out.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
                  out.Commit();
              }),
              "Stream write error: " + target + ": No space left on device");
    // After the failed write, the small file system holds no entry: no partial output and no
    // temporary file.
    EXPECT_TRUE(disk.Entries().empty());

    // Mounted read-only, so creating the unnamed output fails at once with EROFS.
    const SmallFileSystem readOnly("size=64k,ro");
    EXPECT_EQ(MessageOf([&] { TSafeFileStream{readOnly.File("out")}; }),
              "Cannot create file " + readOnly.File("out") + ": Read-only file system");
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
    // Without Commit the destructor discards the 100000 bytes: the old contents 1, 2, 3 stay, and
    // no other entry appears beside them.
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

// The mode of the file without a name that this process has open in the folder, if any.
std::optional<mode_t> UnnamedFileMode(const TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        const std::string link = std::filesystem::read_symlink(entry.path(), ignored).string();
        // stat on the /proc/self/fd entry follows the link to the open file itself, so it works
        // although the file has no name.
        struct stat info {};
        if (link.starts_with(dir.Path().string() + "/") && link.ends_with(" (deleted)") &&
            ::stat(entry.path().c_str(), &info) == 0)
            return info.st_mode & 07777;
    }
    return std::nullopt;
}

// Until Commit the folder shows nothing, so a killed process leaves nothing either, and the
// bytes are their owner's alone; at Commit the output gets the mode it is to have.
TEST(PlatformStreams, SafeFileStreamHasNoNameAndNoReadersUntilCommit) {
    TempDir dir;
    // Under umask 022 an ordinary new file would get 0644; the unnamed file must still be 0600
    // while it holds the secret.
    const mode_t previous = ::umask(022);
    {
        TSafeFileStream out(dir.File("plain"));
        out.WriteBuffer("secret", 6);
        EXPECT_TRUE(dir.Entries().empty());
        EXPECT_EQ(UnnamedFileMode(dir), std::optional<mode_t>(0600));
        out.Commit();
    }
    ::umask(previous);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plain"});
    // After Commit no unnamed file from the stream remains open in the folder.
    EXPECT_FALSE(UnnamedFileMode(dir));
}

TEST(PlatformStreams, SafeFileStreamGivesTheOutputItsModeAtCommit) {
    constexpr mode_t kNone = 0;
    // New files under kShared get 0666 minus the umask (027 gives 0640); kOwnerOnly gives 0600
    // whatever the umask or the existing mode; kShared keeps an existing file's 0604 even under
    // umask 077.
    const struct {
        mode_t umask;
        mode_t existing; // kNone: a new file
        TSafeFileStream::TAccess access;
        mode_t expected;
    } cases[] = {
        {027, kNone, TSafeFileStream::kShared, 0640},
        {002, kNone, TSafeFileStream::kOwnerOnly, 0600},
        {077, 0604, TSafeFileStream::kShared, 0604},
        {022, 0644, TSafeFileStream::kOwnerOnly, 0600},
    };
    for (const auto& c : cases) {
        // std::to_string prints the modes in decimal, so umask 027 shows in the trace as 23.
        SCOPED_TRACE(std::to_string(c.umask) + " " + std::to_string(c.existing));
        TempDir dir;
        const std::string target = dir.File("out");
        if (c.existing != kNone) {
            WriteAllBytes(target, {1});
            ::chmod(target.c_str(), c.existing);
        }
        const mode_t previous = ::umask(c.umask);
        {
            // nullptr stands for no source stream, the same argument that
            // SafeFileStreamRefusesItsOwnSource passes a source in.
            TSafeFileStream out(target, nullptr, c.access);
            out.WriteBuffer("x", 1);
            out.Commit();
        }
        ::umask(previous);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected);
    }
}

// Another writer's file that appears while the output is written stays, unless replacing is
// allowed; either way nothing else is left in the folder.
TEST(PlatformStreams, SafeFileStreamKeepsAFileThatAppearedUnlessReplacing) {
    for (const auto replace : {TSafeFileStream::kKeepExisting, TSafeFileStream::kReplaceExisting}) {
        SCOPED_TRACE(replace);
        TempDir dir;
        const std::string target = dir.File("out");
        const auto write = [&] {
            TSafeFileStream out(target, nullptr, TSafeFileStream::kShared, replace);
            out.WriteBuffer("mine", 4);
            // The other writer's file appears after the stream was opened and before Commit, so it
            // can only be found when Commit runs.
            WriteAllBytes(target, {'t', 'h', 'e', 'i', 'r', 's'});
            out.Commit();
        };
        if (replace == TSafeFileStream::kKeepExisting) {
            // With kKeepExisting, Commit fails with EEXIST and the other writer's six bytes stay
            // in place.
            EXPECT_EQ(MessageOf(write), "Cannot create file " + target + ": File exists");
            EXPECT_EQ(ReadAllBytes(target), (std::vector<uint8_t>{'t', 'h', 'e', 'i', 'r', 's'}));
            // A file there from the start is refused before any work.
            EXPECT_THROW(TSafeFileStream(target, nullptr, TSafeFileStream::kShared, replace),
                         EFileExists);
        } else {
            write();
            EXPECT_EQ(ReadAllBytes(target), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
        }
        // In both modes only "out" remains, so the unnamed output is never left behind under
        // another name.
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out"});
    }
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
    // A replaced file's 0600 survives even with the default access and the current umask.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PlatformStreams, SafeFileStreamRefusesItsOwnSource) {
    TempDir dir;
    const std::string name = dir.File("same");
    WriteAllBytes(name, {9, 9});
    // A hard link, and below a path spelled with "./", name the same file as the source in other
    // words, so each must be recognised by the file itself and not by its spelling.
    ASSERT_EQ(::link(name.c_str(), dir.File("hardlink").c_str()), 0);
    TFileStream source(name, fmOpenRead | fmShareDenyWrite);
    for (const auto& target : {name, dir.File("hardlink"), dir.File("./same")}) {
        try {
            TSafeFileStream out(target, &source);
            FAIL() << "accepted the source as output: " << target;
        } catch (const EFCreateError& e) {
            // The refusal has no reason appended, unlike a create error that comes from the
            // system.
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + target);
        }
    }
    EXPECT_EQ(ReadAllBytes(name), (std::vector<uint8_t>{9, 9}));
    // A missing folder or a directory as the target fails at construction, even without a source
    // stream.
    EXPECT_THROW(TSafeFileStream(dir.File("missing/x")), EFCreateError);
    EXPECT_THROW(TSafeFileStream(dir.Path().string()), EFCreateError);
}

// The kernel copies from the page cache markedly faster into a buffer that starts on a page.
TEST(PlatformStreams, FilePiecesStartOnAPageWithTheRoomAskedBeforeThem) {
    for (const std::size_t roomBefore : {std::size_t{0}, std::size_t{7}, std::size_t{4097}}) {
        TFilePieceBuffer buffer(roomBefore);
        // Checked for room of 0, of 7 and of more than a page (4097), so the piece's alignment
        // does not depend on the room asked for.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.Piece()) % 4096, 0u) << roomBefore;
        // Writing over the room and a whole piece shows that both are usable: roomBefore bytes
        // before Piece() and kWholeFilePiece bytes from it.
        std::fill_n(buffer.Piece() - roomBefore, roomBefore + kWholeFilePiece, uint8_t{0xA5});
    }
}

} // namespace
