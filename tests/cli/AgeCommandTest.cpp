// veltool's age commands against Debian's age and age-keygen, both directions.

#include "Processes.h"
#include "app/CipherMethods.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Sizes around the 64 KiB chunk, and a few MiB.
const std::vector<std::size_t> kSizes = {0, 1, 65535, 65536, 65537, 3 * 1024 * 1024 + 5};
// Low, so that passphrase files stay quick; age accepts any factor up to its limit.
const std::string kWorkFactor = "10";

// Whether two files hold the same bytes; a failure shows their sizes only.
testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
    // Both files are read whole and compared byte for byte. On a mismatch only the two sizes are
    // reported, so files of several MiB do not flood the test log.
    const auto x = ReadAllBytes(a), y = ReadAllBytes(b);
    if (x == y)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " (" << x.size() << " bytes) differs from " << b
                                       << " (" << y.size() << " bytes)";
}

// Gives a file's bytes as a std::string built from the byte range, so NUL bytes and bytes that are
// not text are kept unchanged.
std::string Text(const std::string& name) {
    const auto bytes = ReadAllBytes(name);
    return {bytes.begin(), bytes.end()};
}

// The counterpart of Text: writes the string's bytes as they are, with no newline added.
void WriteText(const std::string& name, const std::string& text) {
    WriteAllBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Each test gets a fresh TempDir and a TSeededRandom. Every veltool, age, age-keygen and
// ssh-keygen run uses that folder as its working directory, so short names like "f.age" always
// refer to files in it.
class AgeCommands : public testing::Test {
protected:
    TempDir dir;
    TSeededRandom random;

    // A ProcessSetting that runs in the test folder. Tests copy it when they also need to set an
    // environment or an address-space limit.
    ProcessSetting In() const { return {.directory = dir.Path().string()}; }
    std::string File(const std::string& name) const { return dir.File(name); }

    // A shell command line in the test folder; its exit status.
    int Shell(const std::string& command) const {
        // The command runs through std::system after a cd into the folder. WIFEXITED turns a
        // command that ended by a signal into -1, which cannot be confused with an exit status
        // from 0 to 255.
        const int raw = std::system(("cd '" + dir.Path().string() + "' && " + command).c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string ShellOut(const std::string& command) const {
        // Standard output goes to shell.out inside the folder. The file is removed again so it
        // never shows up in later dir.Entries() comparisons. Trailing newlines are stripped, so
        // "age1...\n" from age-keygen -y compares equal to a bare recipient string.
        EXPECT_EQ(Shell(command + " > shell.out"), 0) << command;
        std::string out = Text(File("shell.out"));
        fs::remove(File("shell.out"));
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // The age command on a terminal of its own, typing the answers at its prompts.
    TerminalSession AgeOnTerminal(const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& answers) const {
        // age prompts for passphrases on a terminal, not on standard input. The answers are
        // therefore typed into a terminal session, one for each prompt, in order.
        return RunProgramOnTerminal("age", arguments, answers, In());
    }

    std::string OurIdentity(const std::string& name) {
        // veltool writes the key file, and veltool's own age-keygen -y derives the recipient.
        // Tests that use this check that age agrees with that recipient.
        const auto made = RunVeltool({"age-keygen", "-o", name}, "", In());
        EXPECT_EQ(made.status, 0) << made.err;
        return ShellOut(std::string(VELTOOL_PATH) + " age-keygen -y " + name);
    }
    std::string TheirIdentity(const std::string& name) {
        // age-keygen's standard error, which holds its "Public key:" line, is discarded. The
        // recipient comes from age-keygen -y instead.
        EXPECT_EQ(Shell("age-keygen -o " + name + " 2>/dev/null"), 0);
        return ShellOut("age-keygen -y " + name);
    }

    // "p.age": "f" encrypted to the passphrase in "pw" at the low work factor.
    void MakePassphraseFile() {
        // Needs "f" and "pw" already in the folder. The low kWorkFactor keeps scrypt fast, and
        // ClaimingWorkFactor later looks for this exact factor in the header.
        const auto made = RunVeltool({"encrypt", "-m", "age", "--pass-file", "pw", "--work-factor",
                                      kWorkFactor, "-o", "p.age", "f"},
                                     "", In());
        ASSERT_EQ(made.status, 0) << made.err;
    }
    // The same file with another work factor in its stanza (and so a wrong MAC).
    static std::string ClaimingWorkFactor(std::string file, const std::string& workFactor) {
        // Replaces the first " 10\n" (space, factor, newline: kWorkFactor.size() + 2 = 4
        // characters) with the new factor. For example, " 10\n" becomes " 23\n". The factor must
        // be present in the file, because std::string::replace throws out_of_range when find
        // returns npos.
        return file.replace(file.find(" " + kWorkFactor + "\n"), kWorkFactor.size() + 2,
                            " " + workFactor + "\n");
    }

    // Plain files "f<size>" of every size.
    std::vector<std::string> PlainFiles() {
        // Each size in kSizes gets a file named after it, for example "f0", "f65536" and
        // "f3145733". That gives six names, with content drawn from the seeded random text.
        std::vector<std::string> names;
        for (const std::size_t size : kSizes) {
            names.push_back("f" + std::to_string(size));
            WriteText(File(names.back()), random.Text(size));
        }
        return names;
    }
};

// Checks veltool's identity file: mode 0600, the "Public key:" line on standard error,
// age-keygen's "# public key:" comment in the file, and a recipient that age-keygen -y derives
// identically.
TEST_F(AgeCommands, OurIdentityFilesAreAgeKeygensLayoutAndPrivate) {
    const auto made = RunVeltool({"age-keygen", "-o", "me.key"}, "", In());
    ASSERT_EQ(made.status, 0) << made.err;
    struct stat info {};
    ASSERT_EQ(::stat(File("me.key").c_str(), &info), 0);
    // Only the permission bits are compared. The file-type bits in st_mode are masked off.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string recipient = ShellOut("age-keygen -y me.key");
    EXPECT_EQ(made.err, "Public key: " + recipient + "\n");
    EXPECT_NE(Text(File("me.key")).find("# public key: " + recipient + "\n"), std::string::npos);
    EXPECT_EQ(ShellOut(std::string(VELTOOL_PATH) + " age-keygen -y me.key"), recipient);
    // An identity file is never replaced.
    EXPECT_EQ(RunVeltool({"age-keygen", "-o", "me.key"}, "", In()).status, 2);
    // The refused second run (status 2) must also leave the existing key as it was.
    EXPECT_EQ(ShellOut("age-keygen -y me.key"), recipient);

    const std::string theirs = TheirIdentity("theirs.key");
    // Reading in the other direction: veltool derives the same recipient from a key file that
    // age-keygen wrote.
    EXPECT_EQ(ShellOut(std::string(VELTOOL_PATH) + " age-keygen -y theirs.key"), theirs);
}

// All six sizes are encrypted in one veltool run, first binary and then armored. Each "<name>.age"
// must open with age -d to the original bytes.
TEST_F(AgeCommands, OurFilesOpenWithAgeInBothEncodings) {
    const std::string recipient = OurIdentity("me.key");
    const auto files = PlainFiles();
    for (const bool armor : {false, true}) {
        std::vector<std::string> arguments = {"encrypt", "-m", "age", "-r", recipient};
        if (armor)
            arguments.push_back("-a");
        // Every plain file is passed to one command. Each gets its own "<name>.age" next to it.
        arguments.insert(arguments.end(), files.begin(), files.end());
        const auto encrypted = RunVeltool(arguments, "", In());
        ASSERT_EQ(encrypted.status, 0) << encrypted.err;
        for (const auto& name : files) {
            // age creates its output only once there is a byte to write.
            fs::remove(File("out"));
            // me.key is veltool's own identity, so this proves age reads both veltool's key file
            // and veltool's ciphertext.
            EXPECT_EQ(Shell("age -d -i me.key -o out " + name + ".age"), 0) << name;
            EXPECT_TRUE(SameBytes(File("out"), File(name))) << name << " armor " << armor;
            // rfind with start 0 acts as a prefix test. Only armored output may begin with
            // "-----BEGIN", and binary output must not.
            EXPECT_EQ(Text(File(name + ".age")).rfind("-----BEGIN", 0) == 0, armor);
            // Removed so that the armored pass writes a fresh file under the same name.
            fs::remove(File(name + ".age"));
        }
    }
}

// The reverse direction. age encrypts every size in both encodings, and a single veltool run must
// decrypt all twelve files.
TEST_F(AgeCommands, AgesFilesOpenWithUsInBothEncodings) {
    const std::string recipient = TheirIdentity("theirs.key");
    fs::create_directory(File("plain"));
    std::vector<std::string> encrypted = {"decrypt", "-m", "age", "-i", "theirs.key"};
    for (const auto& name : PlainFiles()) {
        // The same string serves as age's option and as the name suffix. "" gives "f0.age" and
        // "-a" gives "f0-a.age", so the decrypted names are "f0" and "f0-a".
        for (const std::string armor : {"", "-a"}) {
            const std::string target = name + armor + ".age";
            ASSERT_EQ(Shell("age " + armor + " -r " + recipient + " -o " + target + " " + name), 0);
            // The reference copy goes into plain/ under the name veltool's output will have, which
            // is the input name without ".age".
            fs::copy_file(File(name), File("plain/" + name + armor));
            encrypted.push_back(target);
        }
        // The plain file is deleted so that decrypting "f0.age" can write "f0" again.
        fs::remove(File(name));
    }
    // Twelve inputs in one command: six sizes, each in two encodings.
    const auto decrypted = RunVeltool(encrypted, "", In());
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    // Every reference copy is compared with the same file name in the test folder.
    for (const auto& entry : fs::directory_iterator(File("plain")))
        EXPECT_TRUE(SameBytes(File(entry.path().filename().string()), entry.path().string()))
            << entry.path();
}

// One file goes to three recipients: one given with -r and two read with -R from a list that has a
// comment and a blank line. Each recipient's key alone must open it.
TEST_F(AgeCommands, SeveralRecipientsAndIdentityFilesOfSeveralKeys) {
    const std::string ours = OurIdentity("me.key");
    const std::string theirs = TheirIdentity("theirs.key");
    const std::string third = OurIdentity("third.key");
    // The list's first two lines, a comment and a blank line, must be skipped, not treated as
    // recipients.
    WriteText(File("list.txt"), "# a team\n\n" + theirs + "\n" + third + "\n");
    WriteText(File("f"), random.Text(70000));
    const auto encrypted =
        RunVeltool({"encrypt", "-m", "age", "-r", ours, "-R", "list.txt", "f"}, "", In());
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    for (const std::string key : {"me.key", "theirs.key", "third.key"}) {
        EXPECT_EQ(Shell("age -d -i " + key + " -o out f.age"), 0) << key;
        EXPECT_TRUE(SameBytes(File("out"), File("f"))) << key;
    }
    // Both keys in one file, the matching one second, comments and blank lines between.
    fs::copy_file(File("f"), File("f.orig"));
    // me.key comes first but cannot open f.age, which is made for theirs only. veltool has to read
    // past it and past the comment to the second key.
    WriteText(File("both.key"), Text(File("me.key")) + "\n# theirs\n" + Text(File("theirs.key")));
    // Removing f lets the decrypt write f again. The comparison then goes against the copy kept as
    // f.orig.
    fs::remove(File("f"));
    ASSERT_EQ(Shell("age -r " + theirs + " -o f.age f.orig"), 0);
    const auto decrypted =
        RunVeltool({"decrypt", "-m", "age", "-i", "both.key", "f.age"}, "", In());
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_TRUE(SameBytes(File("f"), File("f.orig")));
}

// Text mode works on standard input and output. The armored text must start with the age armor
// header, and age must open it.
TEST_F(AgeCommands, ArmoredTextBothWays) {
    const std::string recipient = OurIdentity("me.key");
    const auto encrypted = RunVeltool({"encrypt-text", "-m", "age", "-r", recipient},
                                      "a note\nwith two lines\n", In());
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out.rfind("-----BEGIN AGE ENCRYPTED FILE-----\n", 0), 0u);
    WriteText(File("note.txt.age"), encrypted.out);
    // ShellOut drops the last newline of age's output, so the expected text lacks the final "\n"
    // of the input.
    EXPECT_EQ(ShellOut("age -d -i me.key note.txt.age"), "a note\nwith two lines");

    // printf adds no newline, so the exact result of decryption is "from age".
    ASSERT_EQ(Shell("printf 'from age' | age -a -r " + recipient + " > from-age.txt"), 0);
    const auto decrypted =
        RunVeltool({"decrypt-text", "-m", "age", "-i", "me.key"}, Text(File("from-age.txt")), In());
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "from age");
}

// Passphrase files both ways. veltool uses the low work factor for speed, while age chooses its
// own factor when it encrypts.
TEST_F(AgeCommands, PassphraseFilesBothWays) {
    WriteText(File("f"), random.Text(100000));
    WriteText(File("pw"), "a long passphrase\n");
    const auto ours = RunVeltool(
        {"encrypt", "-m", "age", "--pass-file", "pw", "--work-factor", kWorkFactor, "f"}, "", In());
    ASSERT_EQ(ours.status, 0) << ours.err;
    // age asks for the passphrase once when decrypting. When encrypting with -p it asks twice
    // (entry and confirmation), as the next session shows.
    const auto session = AgeOnTerminal({"-d", "-o", "out", "f.age"}, {"a long passphrase"});
    EXPECT_EQ(session.status, 0) << session.screen;
    EXPECT_TRUE(SameBytes(File("out"), File("f")));

    // age's own work factor (18) here: about a second to open.
    const auto theirs =
        AgeOnTerminal({"-p", "-o", "g.age", "f"}, {"a long passphrase", "a long passphrase"});
    ASSERT_EQ(theirs.status, 0) << theirs.screen;
    const auto decrypted =
        RunVeltool({"decrypt", "-m", "age", "--pass-file", "pw", "-o", "g", "g.age"}, "", In());
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_TRUE(SameBytes(File("g"), File("f")));
}

TEST_F(AgeCommands, EveryFailureNamesTheFileAndLeavesNoOutput) {
    const std::string recipient = OurIdentity("me.key");
    WriteText(File("pw"), "right\n");
    WriteText(File("wrong"), "wrong\n");
    // 200000 bytes means four 64 KiB payload chunks (0 to 3): three full ones and a last one of
    // 3392 bytes.
    WriteText(File("f"), random.Text(200000));
    MakePassphraseFile();
    ASSERT_EQ(
        RunVeltool({"encrypt", "-m", "age", "-r", recipient, "-o", "x.age", "f"}, "", In()).status,
        0);
    std::string damaged = Text(File("x.age"));
    // Each chunk is 65536 bytes of data plus a 16-byte tag, so the last chunk takes 3392 + 16 =
    // 3408 bytes. Flipping the lowest bit 70000 bytes from the end lands 70000 - 3408 = 66592
    // bytes back, beyond chunk 3's 3408 bytes and 16 bytes into chunk 2. That is the chunk the
    // message names. No header bytes are touched.
    damaged[damaged.size() - 70000] ^= 1;
    WriteText(File("damaged.age"), damaged);
    // The rewritten stanza claims work factor 23, one above the limit of 22 in the expected
    // message. The header MAC no longer matches either.
    WriteText(File("greedy.age"), ClaimingWorkFactor(Text(File("p.age")), "23"));
    WriteText(File("bad.key"), "# fine\n\nAGE-SECRET-KEY-1NOTAKEY\n");
    // Existing files with known content. The decrypt cases using -f must leave them byte for byte
    // as they were after failing.
    WriteText(File("p"), "existing");
    WriteText(File("damaged"), "existing");

    // untouched names a file whose content must survive the failed run. An empty name, or a file
    // that does not exist, skips only that check.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
        std::string untouched;
    };
    // In these cases a file that fails to open exits 1. A bad key file, a bad recipient, an empty
    // passphrase, or a file handed over without -m that is not an age file exits 2. Each message
    // starts with "veltool:" and names the file where there is one.
    const std::vector<Case> cases = {
        {{"decrypt", "-m", "age", "-f", "--pass-file", "wrong", "p.age"},
         1,
         "veltool: p.age: no identity matches: wrong passphrase",
         "p"},
        {{"decrypt", "-m", "age", "-f", "-i", "me.key", "p.age"},
         1,
         "veltool: p.age: no identity matches",
         "p"},
        {{"decrypt", "-m", "age", "-f", "-i", "me.key", "damaged.age"},
         1,
         "veltool: damaged.age: payload chunk 2: damaged",
         "damaged"},
        {{"decrypt", "-m", "age", "-f", "--pass-file", "pw", "-o", "g", "greedy.age"},
         1,
         "veltool: greedy.age: the scrypt work factor 23 is above the limit of 22",
         "g"},
        {{"decrypt", "-m", "age", "-i", "me.key", "f"},
         1,
         "veltool: f: the name does not end in .age",
         ""},
        {{"decrypt", "-m", "age", "-i", "bad.key", "x.age"},
         2,
         "veltool: bad.key line 3: malformed",
         "x"},
        {{"encrypt", "-m", "age", "-r", "age1nope", "-o", "y.age", "f"},
         2,
         "veltool: malformed recipient \"age1nope\"",
         "y.age"},
        // age -d refuses a file with an empty passphrase, so none is written.
        {{"encrypt", "-m", "age", "--pass-env", "EMPTY", "-o", "y.age", "f"},
         2,
         "veltool: an age file cannot have an empty passphrase",
         "y.age"},
        {{"encrypt", "-m", "age", "--empty-passphrase", "-o", "y.age", "f"},
         2,
         "veltool: an age file cannot have an empty passphrase",
         "y.age"},
        {{"decrypt", "-m", "des-cbc", "--pass-file", "pw", "-o", "g", "x.age"},
         1,
         "veltool: x.age: this is an age file: decrypt it with -m age, or without -m",
         "g"},
        {{"decrypt", "-i", "me.key", "f"},
         2,
         "veltool: f is not an age file; name its method with -m",
         "f"},
    };
    for (const Case& c : cases) {
        // A snapshot of the folder before the run. Afterwards it must be identical, so no output
        // file, not even a partial one, may remain.
        const auto before = dir.Entries();
        // Content is kept only when the file exists. For "g", "x" and "y.age" only the unchanged
        // listing is checked.
        const std::string kept =
            c.untouched.empty() || !fs::exists(File(c.untouched)) ? "" : Text(File(c.untouched));
        ProcessSetting setting = In();
        // EMPTY is set to an empty string for the --pass-env case, and the other cases ignore it.
        setting.environment = {{"EMPTY", ""}};
        const auto result = RunVeltool(c.arguments, "", setting);
        EXPECT_EQ(result.status, c.status) << c.message;
        // A substring check, so each message fixes only its part of the error text.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(dir.Entries(), before) << c.message;
        if (!kept.empty()) {
            EXPECT_EQ(Text(File(c.untouched)), kept) << c.message;
        }
    }
}

// A passphrase file's work factor costs 2^N * 1 KiB of memory: more than there is is refused
// before any work, and --max-work-factor refuses less for files from untrusted hands.
TEST_F(AgeCommands, ScryptWorkFactorMeetsTheMemoryAndTheGivenLimit) {
    // Skipped where kMemoryMeasuresHold is false, with kMemoryMeasuresDoNotHold as the reason
    // shown.
    if (!kMemoryMeasuresHold)
        GTEST_SKIP() << kMemoryMeasuresDoNotHold;
    WriteText(File("pw"), "right\n");
    WriteText(File("f"), random.Text(1000));
    MakePassphraseFile();
    // Work factor 22 costs 2^22 × 1 KiB = 4 GiB, the 4096 MiB the first case's message states.
    WriteText(File("hostile.age"), ClaimingWorkFactor(Text(File("p.age")), "22"));

    struct Case {
        std::vector<std::string> limit;
        std::string file;
        uint64_t addressSpace;
        int status;
        std::string message;
    };
    // Case 1 has no limit option and a 1 GiB address space, too little for 4096 MiB. Case 2 sets
    // limit 18 against factor 22. Case 3 sets a limit equal to the file's 10, which is accepted.
    // Case 4 sets limit 9, just below. Case 5 sets limit 23, which is itself above 22 and is
    // refused as a bad option with status 2.
    const std::vector<Case> cases = {
        {{},
         "hostile.age",
         uint64_t{1} << 30,
         1,
         "veltool: hostile.age: the scrypt work factor 22 needs 4096 MiB of memory and only "},
        {{"--max-work-factor", "18"},
         "hostile.age",
         0,
         1,
         "veltool: hostile.age: the scrypt work factor 22 is above the limit of 18"},
        {{"--max-work-factor", kWorkFactor}, "p.age", 0, 0, ""},
        {{"--max-work-factor", "9"},
         "p.age",
         0,
         1,
         "the scrypt work factor 10 is above the limit of 9"},
        {{"--max-work-factor", "23"}, "p.age", 0, 2, "--max-work-factor"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"decrypt", "-m", "age", "--pass-file",
                                              "pw",      "-o", "-"};
        arguments.insert(arguments.end(), c.limit.begin(), c.limit.end());
        arguments.push_back(c.file);
        ProcessSetting setting = In();
        // The address space is limited only in the first case; the other cases give 0.
        setting.addressSpaceLimit = c.addressSpace;
        const auto start = std::chrono::steady_clock::now();
        const auto result = RunVeltool(arguments, "", setting);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.status, c.status) << c.message << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Refused before scrypt runs: far from the 20 s that work factor 22 takes.
        EXPECT_LT(took, std::chrono::seconds(2)) << c.message;
        if (c.status == 0) {
            // EXPECT_TRUE on the comparison, so a mismatch does not print the whole 1000-byte
            // text.
            EXPECT_TRUE(result.out == Text(File("f")));
        }
    }
}

// decrypt without -m opens age files, binary or armored, whatever their names.
TEST_F(AgeCommands, DecryptWithoutMethodOpensAgeFiles) {
    const std::string recipient = TheirIdentity("theirs.key");
    WriteText(File("f"), random.Text(70000));
    // "binary" and "armored.txt" do not end in ".age". The age format must be recognised from the
    // content alone.
    ASSERT_EQ(Shell("age -r " + recipient + " -o binary f && age -a -r " + recipient +
                    " -o armored.txt f"),
              0);
    const auto decrypted =
        RunVeltool({"decrypt", "-i", "theirs.key", "-o", "-", "binary"}, "", In());
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    // The plaintext goes to standard output, which is compared without printing it on failure.
    EXPECT_TRUE(decrypted.out == Text(File("f")));
    const auto armored =
        RunVeltool({"decrypt", "-i", "theirs.key", "-o", "-", "armored.txt"}, "", In());
    EXPECT_EQ(armored.status, 0) << armored.err;
    EXPECT_TRUE(armored.out == Text(File("f")));

    // migrate moves legacy files only, and its help says no other.
    const auto help = RunVeltool({"migrate", "--help"});
    EXPECT_EQ(help.status, 0);
    // The help text of migrate must not contain the words "or age" anywhere.
    EXPECT_EQ(help.out.find("or age"), std::string::npos) << help.out;
}

// As c2sp.org/age's armor_no_eol vector: the end line may be the last bytes of the input.
TEST_F(AgeCommands, ArmorMayEndWithoutALineBreak) {
    const std::string recipient = TheirIdentity("theirs.key");
    // printf adds no newline, so the plaintext is exactly the three bytes "age".
    ASSERT_EQ(Shell("printf age | age -a -r " + recipient + " > armored"), 0);
    std::string armor = Text(File("armored"));
    // age's armor ends with a line break after the end line. Dropping it leaves the end line as
    // the very last bytes.
    ASSERT_EQ(armor.back(), '\n');
    armor.pop_back();
    WriteText(File("no-eol.age"), armor);
    // The armor without its last newline, tried once as standard input and once as a file found
    // without -m.
    const auto text = RunVeltool({"decrypt-text", "-m", "age", "-i", "theirs.key"}, armor, In());
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "age");
    const auto file =
        RunVeltool({"decrypt", "-i", "theirs.key", "-o", "-", "no-eol.age"}, "", In());
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.out, "age");

    // A legacy method names what it was given.
    WriteText(File("pw"), "pw\n");
    // A legacy method given age armor on standard input must refuse with status 1. The message
    // names "standard input" as the source.
    const auto legacy = RunVeltool({"decrypt-text", "-m", "aes", "--pass-file", "pw"}, armor, In());
    EXPECT_EQ(legacy.status, 1);
    EXPECT_NE(legacy.err.find("standard input: this is an age file"), std::string::npos)
        << legacy.err;
}

// Whether `needle` is anywhere in the writable memory of a process; nothing when its memory
// cannot be read.
std::optional<bool> InMemoryOf(pid_t pid, const std::string& needle) {
    // Returns nullopt when /proc/<pid>/mem cannot be opened, as happens where the kernel does not
    // allow this process to read the child's memory.
    const std::string proc = "/proc/" + std::to_string(pid);
    const int memory = ::open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (memory < 0)
        return std::nullopt;
    std::ifstream maps(proc + "/maps");
    bool found = false;
    // Each maps line begins "start-end perms". For example, "7f00-7f10 rw-p" gives start 0x7f00,
    // end 0x7f10 and 16 bytes. The loop ends at the first match.
    for (std::string line; !found && std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        // Only regions whose second permission letter is 'w' are searched; read-only and
        // executable mappings are skipped.
        if (permissions.size() < 2 || permissions[1] != 'w')
            continue;
        const uint64_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        const uint64_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        // The whole region is read at once into a buffer of its size. A failed or empty read
        // counts as no match for that region.
        std::string region(end - start, '\0');
        const ssize_t got =
            ::pread(memory, region.data(), region.size(), static_cast<off_t>(start));
        found = got > 0 && region.find(needle) != std::string::npos;
    }
    ::close(memory);
    return found;
}

// Until the process waits to read its standard input, all of it taken.
void WaitUntilReadingStandardInput(pid_t pid, int pipe) {
    // Polls /proc/<pid>/syscall. It returns once the child is blocked in syscall number 0 (read on
    // x86-64) on descriptor 0x0 and FIONREAD shows no bytes left in the pipe.
    const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
    // Gives up silently after 500 tries of 20 ms, about 10 seconds, and the test then searches the
    // memory anyway.
    for (int tries = 0; tries < 500; ++tries) {
        std::ifstream in(syscall);
        std::string number, fd;
        int unread = 0;
        if (in >> number >> fd && number == "0" && fd == "0x0" &&
            ::ioctl(pipe, FIONREAD, &unread) == 0 && unread == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The identity file's text is wiped once its key is taken: a process still at work holds no
// copy of it, in either letter case.
TEST_F(AgeCommands, IdentityTextDoesNotLingerInMemory) {
    // Skipped where kMemoryMeasuresHold is false.
    if (!kMemoryMeasuresHold)
        GTEST_SKIP() << kMemoryMeasuresDoNotHold;
    const std::string recipient = OurIdentity("me.key");
    const std::string keyFile = Text(File("me.key"));
    // The secret line is cut from "AGE-SECRET-KEY-1" to 74 characters in all.
    const std::string secret = keyFile.substr(keyFile.find("AGE-SECRET-KEY-1"), 74);
    // The lower-case form is searched as well, so a copy held in lower case also counts.
    std::string lower = secret;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    WriteText(File("f"), random.Text(300000));
    // 300000 bytes of plaintext are armored into a file larger than the 100000 bytes written
    // later. This leaves the child waiting mid-payload.
    ASSERT_EQ(Shell("age -a -r " + recipient + " -o f.age f"), 0);
    const std::string file = Text(File("f.age"));

    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    // The path is copied before fork, and the child's standard output and error go to /dev/null.
    std::string program = VELTOOL_PATH;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, the pipe becomes standard input. If exec fails, the child leaves with
    // _exit(127) and does not continue the test.
    if (pid == 0) {
        ::dup2(input[0], STDIN_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl(program.c_str(), program.c_str(), "decrypt-text", "-m", "age", "-i",
                File("me.key").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    // The header and a part of the payload: it has used the key and waits for more.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    // Blocks until the child has taken enough of the 100000 bytes through the pipe. A child that
    // exits early makes write fail, because SIGPIPE is ignored for this one call and restored
    // after it.
    EXPECT_EQ(::write(input[1], file.data(), 100000), 100000);
    std::signal(SIGPIPE, previous);
    WaitUntilReadingStandardInput(pid, input[1]);
    // Characters 20 to 59 lie wholly past the 16-character "AGE-SECRET-KEY-1" prefix. Only key
    // material can match, not the fixed prefix text.
    const auto upper = InMemoryOf(pid, secret.substr(20, 40));
    const auto folded = InMemoryOf(pid, lower.substr(20, 40));
    ::close(input[1]);
    ::waitpid(pid, nullptr, 0);
    // Skipped, not failed, when either search could not read the child's memory.
    if (!upper || !folded)
        GTEST_SKIP() << "cannot read another process's memory here";
    EXPECT_FALSE(*upper);
    EXPECT_FALSE(*folded);
}

// A wrong legacy passphrase that one method's count byte rejects: found by trying.
std::string RejectedPassphrase(const velapp::CipherMethod& method, const std::string& legacy,
                               const TempDir& dir) {
    // Tries "wrong 0", "wrong 1" and so on until decrypting into "probe" throws. Candidates that
    // decrypt without error are passed over. The loop has no bound of its own.
    for (int i = 0;; ++i) {
        const std::string candidate = "wrong " + std::to_string(i);
        const velapp::SymmetricKeys keys{velapp::SecretText(candidate)};
        try {
            // false here, unlike the true used to make the legacy file, so the candidate is tried
            // as a decryption of it.
            method.CipherFile(legacy, dir.File("probe"), keys, false);
        } catch (const std::exception&) {
            return candidate;
        }
    }
}

TEST_F(AgeCommands, MigrateMovesEveryLegacyMethodToAge) {
    const std::string recipient = OurIdentity("me.key");
    WriteText(File("legacy.pw"), "old secret\n");
    TempDir scratch;
    // For every legacy method: make a file, check that a rejected passphrase changes nothing, then
    // migrate with the right passphrase.
    for (const auto& method : velapp::LegacyCipherMethods()) {
        const std::string plain = "report-" + std::string(method.alias);
        WriteText(File(plain), random.Text(150000));
        // The legacy file takes the method's extension after "report-<alias>".
        const std::string legacy = plain + method.extension;
        const velapp::SymmetricKeys keys{velapp::SecretText("old secret")};
        method.CipherFile(File(plain), File(legacy), keys, true);
        const std::string legacyBytes = Text(File(legacy));

        // A passphrase that this method is known to reject, so the refusal below is certain.
        WriteText(File("wrong.pw"), RejectedPassphrase(method, File(legacy), scratch) + "\n");
        const auto before = dir.Entries();
        const auto refused = RunVeltool(
            {"migrate", "-m", method.alias, "--pass-file", "wrong.pw", "-r", recipient, legacy}, "",
            In());
        // Exit 1, the method's "Invalid file format" message, and an unchanged folder listing, so
        // no partial ".age" file remains.
        EXPECT_EQ(refused.status, 1) << method.name;
        EXPECT_NE(refused.err.find("veltool: " + legacy + ": Invalid file format"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(dir.Entries(), before) << method.name;

        const auto moved = RunVeltool(
            {"migrate", "-m", method.alias, "--pass-file", "legacy.pw", "-r", recipient, legacy},
            "", In());
        ASSERT_EQ(moved.status, 0) << method.name << moved.err;
        // Standard output names the one file written: the plain name with ".age".
        EXPECT_EQ(moved.out, plain + ".age\n");
        EXPECT_EQ(Shell("age -d -i me.key -o out " + plain + ".age"), 0) << method.name;
        EXPECT_TRUE(SameBytes(File("out"), File(plain))) << method.name;
        // Migration leaves the legacy file byte for byte as it was.
        EXPECT_TRUE(Text(File(legacy)) == legacyBytes) << method.name;
    }
}

TEST_F(AgeCommands, MigrateToANewPassphrase) {
    WriteText(File("f"), random.Text(70000));
    WriteText(File("old.pw"), "old\n");
    WriteText(File("new.pw"), "new\n");
    // aes-cbc writes "f.vric", which is the name the migrate call below is given.
    const auto legacy =
        RunVeltool({"encrypt", "-m", "aes-cbc", "--pass-file", "old.pw", "f"}, "", In());
    ASSERT_EQ(legacy.status, 0) << legacy.err;
    // Renaming f keeps the original for the final comparison and leaves the name f free.
    fs::rename(File("f"), File("f.orig"));
    const auto moved =
        RunVeltool({"migrate", "-m", "aes-cbc", "--pass-file", "old.pw", "--new-pass-file",
                    "new.pw", "--work-factor", kWorkFactor, "f.vric"},
                   "", In());
    ASSERT_EQ(moved.status, 0) << moved.err;
    // A passphrase stanza ("-> scrypt ") in the header shows the new file is passphrase-protected.
    EXPECT_NE(Text(File("f.age")).find("-> scrypt "), std::string::npos);
    // age opens the migrated file with the new passphrase, typed at its prompt.
    const auto session = AgeOnTerminal({"-d", "-o", "out", "f.age"}, {"new"});
    EXPECT_EQ(session.status, 0) << session.screen;
    EXPECT_TRUE(SameBytes(File("out"), File("f.orig")));
}

// The bar follows the reading of each file, as for the legacy methods: many steps, to the end.
TEST_F(AgeCommands, ProgressMovesWithinALargeFileOnATerminalBothWays) {
    // Counts the occurrences of "% <name>" on the captured screen, one for each progress update
    // that names that file.
    const auto steps = [](const std::string& screen, const std::string& name) {
        std::size_t count = 0;
        for (auto at = screen.find("% " + name); at != std::string::npos;
             at = screen.find("% " + name, at + 1))
            ++count;
        return count;
    };
    const std::string recipient = OurIdentity("me.key");
    // 5 MiB is 80 chunks of 64 KiB, enough room for the 20 or more updates required below.
    WriteText(File("big"), random.Text(5 * 1024 * 1024));
    const auto encrypted =
        RunVeltoolOnTerminal({"encrypt", "-m", "age", "-r", recipient, "big"}, {}, In());
    EXPECT_EQ(encrypted.status, 0) << encrypted.screen;
    // The escape byte after "big" keeps "% big.age" from being counted here, so only updates that
    // name big itself count.
    EXPECT_GE(steps(encrypted.screen, "big\x1b"), 20u) << encrypted.screen;
    EXPECT_NE(encrypted.screen.find("100% big"), std::string::npos) << encrypted.screen;
    // Moving big aside lets the decryption write big again, to be compared with the copy kept as
    // plain.
    fs::rename(File("big"), File("plain"));
    const auto decrypted =
        RunVeltoolOnTerminal({"decrypt", "-m", "age", "-i", "me.key", "big.age"}, {}, In());
    EXPECT_EQ(decrypted.status, 0) << decrypted.screen;
    EXPECT_GE(steps(decrypted.screen, "big.age"), 20u) << decrypted.screen;
    EXPECT_NE(decrypted.screen.find("100% big.age"), std::string::npos) << decrypted.screen;
    EXPECT_TRUE(SameBytes(File("big"), File("plain")));
}

// SSH keys made by ssh-keygen, in the test folder: "NAME" and "NAME.pub".
struct SshKey {
    std::string name;
    std::string keygenArguments;
    std::string passphrase; // empty: unprotected
};

// Covers ed25519 and 2048-bit RSA, unprotected and protected. rsapem is protected RSA in PEM form
// (-m PEM).
const std::vector<SshKey> kSshKeys = {
    {"ed", "-t ed25519", ""},
    {"rsa", "-t rsa -b 2048", ""},
    {"edp", "-t ed25519", "key secret"},
    {"rsapem", "-t rsa -b 2048 -m PEM", "key secret"},
};

class SshAgeCommands : public AgeCommands {
protected:
    // -N '' gives an unprotected key. The -C comment is NAME@example, and -q silences ssh-keygen.
    void MakeKey(const SshKey& key) {
        ASSERT_EQ(Shell("ssh-keygen -q " + key.keygenArguments + " -N '" + key.passphrase +
                        "' -C " + key.name + "@example -f " + key.name),
                  0);
    }
    // The public key line, with its trailing newline stripped by ShellOut.
    std::string PublicKey(const std::string& name) { return ShellOut("cat " + name + ".pub"); }
};

// For each key, age encrypts to NAME.pub and veltool decrypts, then veltool encrypts to the public
// line and age decrypts. Protected keys also get --identity-pass-file pw on the veltool side.
TEST_F(SshAgeCommands, SshKeysBothWaysWithAge) {
    WriteText(File("f"), random.Text(70000));
    for (const SshKey& key : kSshKeys) {
        SCOPED_TRACE(key.name);
        MakeKey(key);
        WriteText(File("pw"), key.passphrase + "\n");
        const std::vector<std::string> passOption =
            key.passphrase.empty() ? std::vector<std::string>{}
                                   : std::vector<std::string>{"--identity-pass-file", "pw"};

        // age -R reads the recipient from the .pub file.
        ASSERT_EQ(Shell("age -R " + key.name + ".pub -o theirs.age f"), 0);
        std::vector<std::string> decrypt = {"decrypt", "-i", key.name, "-o", "a", "theirs.age"};
        decrypt.insert(decrypt.end(), passOption.begin(), passOption.end());
        const auto opened = RunVeltool(decrypt, "", In());
        EXPECT_EQ(opened.status, 0) << opened.err;
        EXPECT_TRUE(SameBytes(File("a"), File("f")));

        const auto made = RunVeltool(
            {"encrypt", "-m", "age", "-r", PublicKey(key.name), "-o", "ours.age", "f"}, "", In());
        ASSERT_EQ(made.status, 0) << made.err;
        const auto session =
            AgeOnTerminal({"-d", "-i", key.name, "-o", "b", "ours.age"}, {key.passphrase});
        EXPECT_EQ(session.status, 0) << session.screen;
        EXPECT_TRUE(SameBytes(File("b"), File("f")));
        // Removed so the next key's round starts without these names.
        for (const std::string name : {"a", "b", "theirs.age", "ours.age"})
            fs::remove(File(name));
    }
}

// Identities protected by a passphrase, both directions: age's encrypted age-keygen output opened
// by veltool, and veltool's --protect output opened by age.
TEST_F(SshAgeCommands, ProtectedAgeIdentitiesBothWays) {
    WriteText(File("f"), random.Text(1000));
    WriteText(File("pw"), "identity secret\n");
    // age's: age-keygen | age -p, the passphrase typed on age's terminal.
    const std::string theirs = TheirIdentity("theirs.txt");
    // age -p encrypts the identity file theirs.txt itself into theirs.age, asking the passphrase
    // twice.
    const auto protectedByAge = AgeOnTerminal({"-p", "-o", "theirs.age", "theirs.txt"},
                                              {"identity secret", "identity secret"});
    ASSERT_EQ(protectedByAge.status, 0) << protectedByAge.screen;
    ASSERT_EQ(Shell("age -r " + theirs + " -o to-theirs.age f"), 0);
    // veltool's age-keygen -y takes the passphrase from pw and must derive the same recipient as
    // the unprotected file.
    EXPECT_EQ(ShellOut(std::string(VELTOOL_PATH) + " age-keygen -y theirs.age --pass-file pw"),
              theirs);
    // On a terminal veltool asks for the identity passphrase. Its output is named after the input
    // without ".age", which is "to-theirs".
    const auto opened = RunVeltoolOnTerminal({"decrypt", "-i", "theirs.age", "to-theirs.age"},
                                             {"identity secret"}, In());
    EXPECT_EQ(opened.status, 0) << opened.screen;
    EXPECT_TRUE(SameBytes(File("to-theirs"), File("f")));

    // Ours, opened by age -d -i after it asks the passphrase.
    const auto made =
        RunVeltool({"age-keygen", "-o", "ours.age", "--protect", "--pass-file", "pw"}, "", In());
    ASSERT_EQ(made.status, 0) << made.err;
    struct stat info {};
    ASSERT_EQ(::stat(File("ours.age").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The recipient is cut from standard error: 62 characters starting at "age1".
    const std::string ours = made.err.substr(made.err.find("age1"), 62);
    ASSERT_EQ(Shell("age -r " + ours + " -o to-ours.age f"), 0);
    const auto session =
        AgeOnTerminal({"-d", "-i", "ours.age", "-o", "g", "to-ours.age"}, {"identity secret"});
    EXPECT_EQ(session.status, 0) << session.screen;
    EXPECT_TRUE(SameBytes(File("g"), File("f")));
}

// A recipients file mixing SSH keys and an age recipient. The unsupported ECDSA line is skipped
// with a warning, and every other line must yield a working recipient.
TEST_F(SshAgeCommands, RecipientFilesOfMixedKeysAsAgeReadsThem) {
    WriteText(File("f"), random.Text(1000));
    for (const std::string type : {"ed25519", "rsa", "ecdsa"})
        ASSERT_EQ(Shell("ssh-keygen -q -t " + type + " -N '' -f " + type), 0);
    const std::string own = TheirIdentity("own.txt");
    WriteText(File("friends.keys"), "# github.com/friend.keys and more\n\n" + PublicKey("ecdsa") +
                                        "\n" + PublicKey("ed25519") + "\n" + own + "\n" +
                                        PublicKey("rsa") + "\n");
    const auto made = RunVeltool({"encrypt", "-m", "age", "-R", "friends.keys", "f"}, "", In());
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("friends.keys line 3: ignored: unsupported SSH key type "
                            "\"ecdsa-sha2-nistp256\""),
              std::string::npos)
        << made.err;
    // Each supported key's private half, and the age identity, opens the one file made for all of
    // them.
    for (const std::string identity : {"ed25519", "rsa", "own.txt"}) {
        EXPECT_EQ(Shell("age -d -i " + identity + " -o out f.age"), 0) << identity;
        EXPECT_TRUE(SameBytes(File("out"), File("f")));
        fs::remove(File("out"));
    }
}

TEST_F(SshAgeCommands, BadKeysAndWrongIdentitiesNameTheFileAndWriteNothing) {
    WriteText(File("f"), random.Text(1000));
    for (const SshKey& key : kSshKeys)
        MakeKey(key);
    // Adds an ECDSA key, a 1024-bit RSA key, and a protected RSA key in OpenSSH format (rsap, made
    // without -m PEM).
    ASSERT_EQ(Shell("ssh-keygen -q -t ecdsa -N '' -f ecdsa && ssh-keygen -q -t rsa -b 1024 -N '' "
                    "-f small && ssh-keygen -q -t rsa -b 2048 -N 'key secret' -f rsap"),
              0);
    WriteText(File("bad.keys"), PublicKey("ed") + "\nssh-ed25519 AAAAC3Nz\n");
    WriteText(File("bad.txt"), "# made by hand\nAGE-SECRET-KEY-1NOTAKEY\n");
    WriteText(File("wrong"), "not it\n");
    WriteText(File("keypw"), "key secret\n");
    // One file for each key to be tried; rsap uses the same passphrase as the other protected
    // keys.
    ASSERT_EQ(Shell("age -R ed.pub -o to-ed.age f && age -R edp.pub -o to-edp.age f && "
                    "age -R rsapem.pub -o to-rsapem.age f && age -R rsap.pub -o to-rsap.age f"),
              0);
    struct Case {
        std::vector<std::string> arguments;
        // Each listed message must appear somewhere on standard error, in any order.
        std::vector<std::string> messages; // each on standard error
    };
    const std::vector<Case> cases = {
        {{"encrypt", "-m", "age", "-r", PublicKey("ecdsa"), "-o", "out", "f"},
         {"unsupported SSH key type \"ecdsa-sha2-nistp256\"", "ssh-ed25519 and ssh-rsa"}},
        {{"encrypt", "-m", "age", "-R", "small.pub", "-o", "out", "f"},
         {"small.pub line 1: ", "1024 bits is too small"}},
        {{"encrypt", "-m", "age", "-R", "bad.keys", "-o", "out", "f"},
         {"bad.keys line 2: malformed SSH key"}},
        {{"decrypt", "-i", "ecdsa", "-o", "out", "to-ed.age"},
         {"ecdsa: unsupported SSH key type", "ssh-ed25519 and ssh-rsa"}},
        {{"decrypt", "-i", "bad.txt", "-o", "out", "to-ed.age"}, {"bad.txt line 2: malformed"}},
        {{"decrypt", "-i", "edp", "--identity-pass-file", "wrong", "-o", "out", "to-edp.age"},
         {"edp: wrong passphrase"}},
        {{"decrypt", "-i", "rsapem", "--identity-pass-file", "wrong", "-o", "out", "to-rsapem.age"},
         {"rsapem: ", "wrong passphrase"}},
        {{"decrypt", "-i", "rsa", "-i", "edp", "-o", "out", "to-ed.age"},
         {"no identity matches", "identity files tried: rsa, edp"}},
        // libssh 0.10 opens a protected OpenSSH RSA key but cannot give out its numbers.
        {{"decrypt", "-i", "rsap", "--identity-pass-file", "keypw", "-o", "out", "to-rsap.age"},
         {"rsap: libssh cannot give out", "ssh-keygen -p -m PEM"}},
    };
    for (const Case& c : cases) {
        // Traces the argument four from the end. That is the key or key file in the shorter cases
        // (for example "ecdsa" or "small.pub") and the pass file or second identity in the
        // eight-argument decrypt cases.
        SCOPED_TRACE(c.arguments[c.arguments.size() - 4]);
        const auto run = RunVeltool(c.arguments, "", In());
        // Only a non-zero status is required here, with the messages carrying the detail.
        EXPECT_NE(run.status, 0);
        for (const std::string& message : c.messages)
            EXPECT_NE(run.err.find(message), std::string::npos) << message << " in " << run.err;
        // In no case may an "out" file be left behind.
        EXPECT_FALSE(fs::exists(File("out")));
    }
}

} // namespace
