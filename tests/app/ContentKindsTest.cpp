/*
 * Checks JudgeDecryptedContent, which takes a sample of decrypted content and whether that sample
 * is all of it. It returns a sentence naming the kind and a flag for content that looks random.
 * The first test feeds hand-made samples: format signatures, UTF-8 and broken UTF-8, noise and
 * empty input. The second makes real files with common command-line tools and judges their first
 * 64 KiB. Both go through ExpectJudged, and each failure message carries the seeded generator's
 * trace so a random sample can be made again.
 */
#include "app/ContentKinds.h"

#include "support/SeededRandom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace velapp;

namespace {

// In every case below, looksRandom is set with this sentence and with no other.
const std::string kRandomWarning = "decrypted content looks random: the passphrase or method may "
                                   "be wrong, and the new file may be garbage";
// Binary content that is neither a recognised format nor noise.
const std::string kUnknown = "decrypted content is binary data of no recognised kind";
const std::string kText = "decrypted content looks like UTF-8 text";
// What a move keeps of the plain text: one age chunk.
constexpr std::size_t kSampleSize = 64 * 1024;

std::string LooksLike(const std::string& kind) {
    return "decrypted content looks like " + kind;
}

// A recognisable beginning followed by noise, as most binary formats are.
std::string Signed(const std::string& start, TSeededRandom& random) {
    // 4000 random bytes follow the start, so the start alone must decide the kind. The RIFF case
    // with an unknown type shows this: it falls back to the random warning.
    return start + random.Text(4000);
}

void ExpectJudged(const std::string& sample, bool whole, const std::string& sentence, bool random,
                  const std::string& trace) {
    const ContentJudgement judged = JudgeDecryptedContent(sample, whole);
    EXPECT_EQ(judged.sentence, sentence) << trace;
    EXPECT_EQ(judged.looksRandom, random) << trace;
}

} // namespace

TEST(ContentKinds, SignaturesTextAndNoiseAreToldApart) {
    TSeededRandom random;
    // A 512-byte tar header block with a file name at offset 0 and the ustar magic at offset 257,
    // where POSIX tar places it.
    std::string tar(512, '\0');
    tar.replace(0, 9, "notes.txt");
    tar.replace(257, 6, std::string("ustar\0", 6));
    const std::string utf8 = "Grüße aus Köln – 日本語 – 🙂\r\n\tline two\n";
    // A UTF-8 lead byte with no continuation byte. It is taken as text when the sample is cut
    // (whole is false), but is unknown when the sample is the whole content.
    const std::string cutInCharacter = std::string(100, 'a') + "\xC3"; // "ã" cut by the sample
    struct Case {
        const char* name;
        std::string sample;
        bool whole;
        std::string sentence;
        bool random;
    };
    // The "too short" case shows that five bytes are not called random, while 300 random bytes
    // are. A NUL byte, overlong or surrogate encodings, and Latin-1 bytes after 2000 ASCII ones
    // all make the content unknown rather than text.
    const Case cases[] = {
        {"pdf", Signed("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", random), true, LooksLike("a PDF document"),
         false},
        {"png", Signed("\x89PNG\r\n\x1A\n", random), true, LooksLike("a PNG image"), false},
        {"jpeg", Signed("\xFF\xD8\xFF\xE0", random), true, LooksLike("a JPEG image"), false},
        {"gif", Signed("GIF89a", random), true, LooksLike("a GIF image"), false},
        {"docx", Signed("PK\x03\x04", random), true,
         LooksLike("a ZIP archive or an Office document"), false},
        {"7z", Signed("7z\xBC\xAF\x27\x1C", random), true, LooksLike("a 7z archive"), false},
        {"tar", tar, true, LooksLike("a tar archive"), false},
        {"ogg", Signed("OggS", random), true, LooksLike("an Ogg audio or video file"), false},
        {"mp3", Signed("ID3\x04", random), true, LooksLike("an MP3 audio file"), false},
        {"webp", Signed(std::string("RIFF\x10\0\0\0WEBP", 12), random), true,
         LooksLike("a WebP image"), false},
        {"riff of no known kind", Signed(std::string("RIFF\x10\0\0\0ABCD", 12), random), true,
         kRandomWarning, true},
        {"age", "age-encryption.org/v1\n-> scrypt abc 18\n", true, LooksLike("an age file"), false},
        {"ascii", "Dear Sir,\n\nplease find enclosed...\n", true, kText, false},
        {"utf-8", utf8, true, kText, false},
        {"cut by the sample", cutInCharacter, false, kText, false},
        {"cut at the very end", cutInCharacter, true, kUnknown, false},
        {"overlong", "abc\xC0\xAF", true, kUnknown, false},
        {"surrogate", "abc\xED\xA0\x80", true, kUnknown, false},
        {"nul in text", std::string("abc\0def", 7), true, kUnknown, false},
        {"latin-1",
         std::string(2000, 'a') + "Gr\xFC\xDF"
                                  "e",
         true, kUnknown, false},
        {"random, one chunk", random.Text(kSampleSize), false, kRandomWarning, true},
        {"random, a few bytes", random.Text(300), true, kRandomWarning, true},
        {"too short to judge", "\x01\x9C\xF0\x33\x80", true, kUnknown, false},
        {"every value in turn",
         [] {
             std::string cycle;
             // 4096 bytes cycling through 0 to 255, so each byte value appears exactly 16 times.
             // Counts as even as these must still not be called random.
             for (int i = 0; i < 4096; ++i)
                 cycle += static_cast<char>(i);
             return cycle;
         }(),
         true, kUnknown, false},
        {"empty", "", true, "decrypted content is empty", false},
    };
    for (const Case& c : cases)
        ExpectJudged(c.sample, c.whole, c.sentence, c.random,
                     c.name + std::string(", ") + random.Trace());
}

// Files made by the system's own tools, first 64 KiB, as the move sees them.
TEST(ContentKinds, FilesOfCommonToolsAreRecognised) {
    TempDir dir;
    TSeededRandom random;
    const std::string plain = dir.File("plain");
    // 100000 random bytes barely compress, so the compressors' and archivers' outputs stay larger
    // than the 64 KiB sample and are judged as cut.
    std::ofstream(plain, std::ios::binary) << random.Text(100000);
    const struct {
        std::string command;
        std::string kind;
    } tools[] = {
        {"gzip -c plain > out", "gzip-compressed data"},
        {"xz -c plain > out", "xz-compressed data"},
        {"bzip2 -c plain > out", "bzip2-compressed data"},
        {"zstd -q -c plain > out", "zstd-compressed data"},
        {"tar cf out plain", "a tar archive"},
        {"zip -q out.zip plain && mv out.zip out", "a ZIP archive or an Office document"},
        {"sqlite3 out 'create table t(x); insert into t values(1);'", "an SQLite database"},
        {"cp /proc/self/exe out", "an ELF program"},
    };
    for (const auto& tool : tools) {
        // Runs in the temporary folder and removes out first, so a command that writes nothing
        // cannot leave the previous tool's file to be judged. Each tool must be on the path, and
        // /proc/self/exe ties the last row to Linux.
        ASSERT_EQ(std::system(
                      ("cd '" + dir.Path().string() + "' && rm -f out && " + tool.command).c_str()),
                  0)
            << tool.command;
        const std::vector<uint8_t> read = ReadAllBytes(dir.File("out"));
        const std::string bytes(read.begin(), read.end());
        const std::string sample = bytes.substr(0, kSampleSize);
        // whole is true only when the file fits within the sample.
        ExpectJudged(sample, sample.size() == bytes.size(), LooksLike(tool.kind), false,
                     tool.command);
    }
}
