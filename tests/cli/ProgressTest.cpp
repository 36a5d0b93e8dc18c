/*
 * Tests ProgressBar drawing, ProgressStream reporting reads to a bar, and ForEachFile carrying on
 * past failed files. LastDrawing recovers what a terminal would show from a stream of redraws that
 * each begin with "\r". NoTerminal gives the Console a prompt that cannot ask anything.
 */
#include "cli/Progress.h"
#include "cli/FileLoop.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace velcli;

namespace {

// No terminal is available; Ask gives an empty Passphrase and Tell discards its line.
class NoTerminal : public PassphrasePrompt {
public:
    bool Available() override { return false; }
    Passphrase Ask(const std::string&) override { return Passphrase(); }
    void Tell(const std::string&) override {}
};

// The lines a terminal would show last: each "\r" starts the line again.
std::string LastDrawing(const std::string& written) {
    // The text after the last "\r", or the whole string when there is none.
    const auto start = written.find_last_of('\r');
    return start == std::string::npos ? written : written.substr(start + 1);
}

} // namespace

TEST(ProgressBar, DrawsOverallPercentOverFilesAndWithinTheCurrentOne) {
    std::ostringstream out;
    {
        ProgressBar bar(out, true, 80);
        bar.StartFile(1, 4, "b.bin");
        // The file index is zero-based, so index 1 of 4 shows as "2/4". One of four files done
        // gives 25%, drawn as 6 of 24 marks.
        EXPECT_EQ(LastDrawing(out.str()), "[######..................]  25% 2/4 b.bin\x1b[K");
        bar.Advance(50, 100);
        // Half of the second file: (1 + 50/100) / 4 = 37.5%, shown as 37.
        EXPECT_EQ(LastDrawing(out.str()), "[########................]  37% 2/4 b.bin\x1b[K");
        const auto drawn = out.str().size();
        // (1 + 51/100) / 4 = 37.75% still shows as 37, so no redraw is written.
        bar.Advance(51, 100); // the same percent: nothing drawn again
        EXPECT_EQ(out.str().size(), drawn);
        bar.StartFile(3, 4, "d.bin");
        bar.Advance(100, 100);
        // The last file finished: (3 + 1) / 4 = 100%.
        EXPECT_EQ(LastDrawing(out.str()), "[########################] 100% 4/4 d.bin\x1b[K");
    }
    // Destroying the bar leaves only an erase-to-end-of-line after the last "\r".
    EXPECT_EQ(LastDrawing(out.str()), "\x1b[K"); // gone when the bar goes
}

TEST(ProgressBar, OneFileShowsNoCountAndLongNamesAreCutToTheTerminal) {
    std::ostringstream out;
    ProgressBar bar(out, true, 40);
    // With a single file no count is drawn. The bar and "   0% " take 32 columns and the name is
    // cut to 7 characters, so the line fills 39 of the 40 columns.
    bar.StartFile(0, 1, std::string(100, 'n'));
    // A zero-byte file is drawn as 0%.
    bar.Advance(0, 0); // an empty file
    const std::string line = LastDrawing(out.str());
    EXPECT_EQ(line, "[........................]   0% " + std::string(7, 'n') + "\x1b[K");
    bar.Clear();
    EXPECT_EQ(LastDrawing(out.str()), "\x1b[K");
}

TEST(ProgressBar, DisabledDrawsNothing) {
    std::ostringstream out;
    {
        // A disabled bar writes nothing, not even from Clear or its destructor.
        ProgressBar bar(out, false, 80);
        bar.StartFile(0, 2, "a");
        bar.Advance(5, 10);
        bar.Clear();
    }
    EXPECT_EQ(out.str(), "");
}

TEST(ProgressStream, ReadsThroughAndReportsThePosition) {
    // 300 bytes are written, then the position is set back to 0 so reading starts at the
    // beginning.
    TMemoryStream source;
    const std::string content(300, 'x');
    source.WriteBuffer(content.data(), 300);
    source.SetPosition(0);
    std::ostringstream out;
    ProgressBar bar(out, true, 80);
    bar.StartFile(0, 1, "m");
    ProgressStream watched(source, bar);
    char chunk[100];
    // Each read passes through and reports its position: 100 of 300 bytes gives 33%.
    EXPECT_EQ(watched.Read(chunk, 100), 100);
    EXPECT_NE(LastDrawing(out.str()).find(" 33% m"), std::string::npos);
    EXPECT_EQ(watched.Read(chunk, 100), 100);
    EXPECT_EQ(watched.Read(chunk, 100), 100);
    // The fourth read finds the end and returns 0.
    EXPECT_EQ(watched.Read(chunk, 100), 0);
    EXPECT_NE(LastDrawing(out.str()).find("100% m"), std::string::npos);
    EXPECT_EQ(watched.Size(), 300);
    EXPECT_EQ(watched.Position(), 300);
}

TEST(ForEachFile, EveryFileIsTriedAndEachFailureIsOneLine) {
    std::istringstream in;
    std::ostringstream out, err;
    NoTerminal terminal;
    Console console{in, out, err, terminal, false, 80};
    // The disabled bar keeps err free of drawing, so it holds only failure lines.
    ProgressBar bar(err, false, 80);
    std::vector<std::string> tried;
    // "a" succeeds. "b" throws, which gives one line of the form "veltool: name: message". "c"
    // returns false, which fails it without a line. "d" is still tried, and the result is
    // kFileFailed.
    const ExitStatus status =
        ForEachFile(console, bar, {"a", "b", "c", "d"}, [&](const std::string& name) {
            tried.push_back(name);
            if (name == "b")
                throw std::runtime_error("Cannot open file b");
            return name != "c";
        });
    EXPECT_EQ(status, kFileFailed);
    EXPECT_EQ(tried, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(err.str(), "veltool: b: Cannot open file b\n");

    EXPECT_EQ(ForEachFile(console, bar, {"a"}, [](const std::string&) { return true; }), kSuccess);
    // An empty list succeeds without calling the function.
    EXPECT_EQ(ForEachFile(console, bar, {}, [](const std::string&) { return false; }), kSuccess);
}
