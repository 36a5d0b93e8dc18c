/*
 * Checks veltool's symmetric commands (encrypt, decrypt, encrypt-text, decrypt-text) by running
 * the program as a child process and comparing its output with the cipher routines called
 * directly, using keys derived from the same passphrase. Methods() pairs each -m alias with its
 * block size, CBC flag, output extension and a factory for the in-process file routine;
 * LibraryText does the same for the string routines. ECB output is compared byte for byte, while
 * CBC output starts with a fresh block, so the in-process routine decrypts veltool's output
 * instead. Other tests cover raw --key input against published vectors and OpenSSL, wrong
 * passphrases, per-file failures, overwrite refusal, the empty passphrase, terminal prompts,
 * progress and undecodable cipher text.
 */
#include "Processes.h"
#include "cipher/LbKeys.h"
#include "cipher/Lbconst.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbstring.h"
#include "cipher/Lbutils.h"
#include "cipher/OpenSSLReference.h"
#include "platform/Exceptions.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"
#include "support/VectorFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using FileCall = std::function<void(const std::string&, const std::string&, bool)>;

// The library's file routine of each method with the workbench's keys from a passphrase,
// called directly.
struct Method {
    // The value given to -m on the command line.
    std::string alias;
    // Cipher block size in bytes, used to predict the cipher file length.
    std::size_t blockSize;
    // True when an extra leading block is written and the output differs on every run.
    bool cbc;
    // Appended to each input name to form the encrypted file's name.
    std::string extension;
    // Factory taking the passphrase and returning a call of (input path, output path, encrypt
    // flag).
    std::function<FileCall(const std::string& passphrase)> routine;
};

// An 8-byte key from the passphrase, used by des and des-cbc.
TKey64 Key64(const std::string& passphrase) {
    TKey64 key;
    GenerateLMDKey(key.data(), 8, passphrase);
    return key;
}

// A 16-byte key from the passphrase, used by bf, 3des and aes in both modes.
TKey128 Key128(const std::string& passphrase) {
    TKey128 key;
    GenerateLMDKey(key.data(), 16, passphrase);
    return key;
}

// The table is built once, at the first call. Its order is relied on elsewhere: Methods()[0] is bf
// and Methods()[6] is aes.
const std::vector<Method>& Methods() {
    static const std::vector<Method> methods = {
        {"bf", 8, false, ".vb",
         [](const std::string& p) -> FileCall {
             // The key is derived once, when the factory runs, and captured by value, so the
             // returned call can be made many times.
             return [k = Key128(p)](auto& i, auto& o, bool e) { BFEncryptFile(i, o, k, e); };
         }},
        {"bf-cbc", 8, true, ".vbc",
         [](const std::string& p) -> FileCall {
             return [k = Key128(p)](auto& i, auto& o, bool e) { BFEncryptFileCBC(i, o, k, e); };
         }},
        {"des", 8, false, ".vd",
         [](const std::string& p) -> FileCall {
             return [k = Key64(p)](auto& i, auto& o, bool e) { DESEncryptFile(i, o, k, e); };
         }},
        {"des-cbc", 8, true, ".vdc",
         [](const std::string& p) -> FileCall {
             return [k = Key64(p)](auto& i, auto& o, bool e) { DESEncryptFileCBC(i, o, k, e); };
         }},
        {"3des", 8, false, ".vtd",
         [](const std::string& p) -> FileCall {
             return [k = Key128(p)](auto& i, auto& o, bool e) { TripleDESEncryptFile(i, o, k, e); };
         }},
        {"3des-cbc", 8, true, ".vtdc",
         [](const std::string& p) -> FileCall {
             return
                 [k = Key128(p)](auto& i, auto& o, bool e) { TripleDESEncryptFileCBC(i, o, k, e); };
         }},
        {"aes", 16, false, ".vri",
         [](const std::string& p) -> FileCall {
             return [k = Key128(p)](auto& i, auto& o, bool e) {
                 // The key is passed as a pointer plus a length of 16, that is, AES-128.
                 RDLEncryptFile(i, o, k.data(), 16, e);
             };
         }},
        {"aes-cbc", 16, true, ".vric",
         [](const std::string& p) -> FileCall {
             return [k = Key128(p)](auto& i, auto& o, bool e) {
                 RDLEncryptFileCBC(i, o, k.data(), 16, e);
             };
         }},
    };
    return methods;
}

// Copies the characters into a byte vector so they compare directly with ReadAllBytes.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class SymmetricCommand : public testing::Test {
protected:
    // Runs veltool inside dir with VT_PASS set, so commands can use --pass-env VT_PASS and
    // relative file names.
    ProcessSetting In(const TempDir& dir) const {
        return {.directory = dir.Path().string(), .environment = {{"VT_PASS", "Pass phrase 1"}}};
    }

    // Seeded generator; its Trace goes into SCOPED_TRACE so a failing run can be reproduced.
    TSeededRandom random_;
};

} // namespace

TEST_F(SymmetricCommand, EveryMethodRoundTripsAndWritesWhatTheLibraryWrites) {
    SCOPED_TRACE(random_.Trace());
    // Sizes that fall just below, on and just above the 8- and 16-byte block edges, plus empty and
    // larger inputs.
    const std::size_t sizes[] = {0, 1, 7, 8, 15, 16, 17, 1000, 70001};
    std::vector<std::string> names;
    TempDir plain;
    for (const std::size_t size : sizes) {
        names.push_back("file" + std::to_string(size) + ".dat");
        WriteAllBytes(plain.File(names.back()), random_.Bytes(size));
    }
    for (const Method& method : Methods()) {
        SCOPED_TRACE(method.alias);
        TempDir work;
        for (const auto& name : names)
            fs::copy_file(plain.File(name), work.File(name));
        // Five fixed arguments come first, then the names; the decrypt pass later rewrites
        // arguments[5 + i] on that basis.
        std::vector<std::string> arguments = {"encrypt", "-m", method.alias, "--pass-env",
                                              "VT_PASS"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        const auto encrypted = RunVeltool(arguments, "", In(work));
        ASSERT_EQ(encrypted.status, 0) << encrypted.err;
        // Standard output lists each output name on its own line, in argument order.
        std::string listed;
        for (const auto& name : names)
            listed += name + method.extension + "\n";
        EXPECT_EQ(encrypted.out, listed);

        TempDir back;
        const FileCall library = method.routine("Pass phrase 1");
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string cipherName = names[i] + method.extension;
            const auto cipher = ReadAllBytes(work.File(cipherName));
            // Worked example: 17 bytes with aes gives 17/16 + 1 = 2 blocks, or 32 bytes, and
            // aes-cbc gives 3 blocks, or 48 bytes. An exact multiple still gains a whole block: 16
            // bytes with aes gives 32, and 0 bytes with des gives 8.
            const std::size_t blocks = sizes[i] / method.blockSize + (method.cbc ? 2 : 1);
            EXPECT_EQ(cipher.size(), blocks * method.blockSize) << cipherName;
            // A fresh first block means the in-process routine cannot produce the same bytes, so
            // it decrypts veltool's file instead.
            if (method.cbc) {
                // The first block is fresh every time; the library must read ours back.
                library(work.File(cipherName), back.File("library-plain"), false);
                EXPECT_EQ(ReadAllBytes(back.File("library-plain")),
                          ReadAllBytes(plain.File(names[i])));
            } else {
                // ECB is deterministic, so the in-process encryption must equal veltool's file
                // exactly.
                library(plain.File(names[i]), back.File("library-cipher"), true);
                EXPECT_EQ(cipher, ReadAllBytes(back.File("library-cipher"))) << cipherName;
            }
            // Decryption runs in back, which holds no plain files under these names; in work, each
            // output name would already exist and be refused.
            fs::copy_file(work.File(cipherName), back.File(cipherName));
        }
        // The same argument list is reused, with the command switched and each name replaced by
        // its cipher name in place.
        arguments[0] = "decrypt";
        for (std::size_t i = 0; i < names.size(); ++i)
            arguments[5 + i] = names[i] + method.extension;
        const auto decrypted = RunVeltool(arguments, "", In(back));
        ASSERT_EQ(decrypted.status, 0) << decrypted.err;
        for (const auto& name : names)
            EXPECT_EQ(ReadAllBytes(back.File(name)), ReadAllBytes(plain.File(name))) << name;
    }
}

TEST_F(SymmetricCommand, ECBRepeatsItselfAndCBCDoesNot) {
    TempDir dir;
    WriteAllBytes(dir.File("m"), Bytes("the same message, twice over"));
    // Both runs use the same passphrase and input; -f is needed because the second run replaces c.
    for (const std::string method : {"des", "des-cbc"}) {
        std::vector<std::vector<uint8_t>> runs;
        for (int run = 0; run < 2; ++run) {
            const auto result =
                RunVeltool({"encrypt", "-f", "-m", method, "--pass-env", "VT_PASS", "m", "-o", "c"},
                           "", In(dir));
            ASSERT_EQ(result.status, 0) << result.err;
            runs.push_back(ReadAllBytes(dir.File("c")));
        }
        // Only des (ECB) gives identical bytes on both runs; des-cbc must differ.
        EXPECT_EQ(runs[0] == runs[1], method == "des") << method;
    }
}

TEST_F(SymmetricCommand, RawKeysEncryptThePublishedVectors) {
    // Uses the first two AES-128 records and the first and last DES records.
    const auto aes = ReadVectorSection("aes.vec", "AES-128");
    const auto des = ReadVectorSection("des.vec", "DES");
    const std::vector<std::pair<std::string, VectorRecord>> cases = {
        {"aes", aes.at(0)}, {"aes", aes.at(1)}, {"des", des.front()}, {"des", des.back()}};
    TempDir dir;
    for (const auto& [method, answer] : cases) {
        const auto keyBytes = answer.Hex("Key");
        const auto plain = answer.Hex("Plain");
        // The raw key is passed to --key as hex text.
        const std::string key =
            BufferToHex(keyBytes.data(), static_cast<uint32_t>(keyBytes.size()));
        WriteAllBytes(dir.File("block"), plain);
        const auto result =
            RunVeltool({"encrypt", "-f", "-m", method, "--key", key, "block"}, "", In(dir));
        ASSERT_EQ(result.status, 0) << result.err;
        // Without -o, the output name is the input name plus the method's extension.
        const std::string cipherName = method == "aes" ? "block.vri" : "block.vd";
        const auto cipher = ReadAllBytes(dir.File(cipherName));
        // One full block, then the final block carrying the count 0.
        ASSERT_EQ(cipher.size(), 2 * plain.size());
        EXPECT_EQ(std::vector(cipher.data(), cipher.data() + plain.size()), answer.Hex("Cipher"))
            << method << " " << key;
        // Removing the plain file lets decrypt write block again without -f.
        fs::remove(dir.File("block"));
        const auto back =
            RunVeltool({"decrypt", "-m", method, "--key", key, cipherName}, "", In(dir));
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(ReadAllBytes(dir.File("block")), plain);
    }
}

// Whole files, not single blocks: veltool's ECB output must equal OpenSSL encrypting the same
// padded data under the same raw key.
TEST_F(SymmetricCommand, RawKeysAgreeWithOpenSSLOverWholeFiles) {
    SCOPED_TRACE(random_.Trace());
    struct Case {
        std::string method, openssl, extension;
        std::size_t keySize, blockSize;
    };
    const Case cases[] = {{"aes", "AES-128-ECB", ".vri", 16, 16},
                          {"3des", "DES-EDE-ECB", ".vtd", 16, 8},
                          {"des", "DES-ECB", ".vd", 8, 8}};
    TempDir dir;
    for (const auto& c : cases) {
        const auto key = random_.Bytes(c.keySize);
        // Lengths of 1000 to 1099 bytes, so the remainder against the block size varies from run
        // to run.
        const auto plain = random_.Bytes(1000 + random_.Below(100));
        WriteAllBytes(dir.File("data"), plain);
        const auto result =
            RunVeltool({"encrypt", "-m", c.method, "--key",
                        BufferToHex(key.data(), static_cast<uint32_t>(key.size())), "data"},
                       "", In(dir));
        ASSERT_EQ(result.status, 0) << result.err;
        // The format's final block: the remaining bytes, zeros, and their count last.
        auto padded = plain;
        // Worked example, des with 1003 bytes: rest is 3, padded grows to 1000 + 8 = 1008 bytes,
        // and the last byte becomes 3. With rest 0, a whole block of zeros is added, ending in 0.
        const std::size_t rest = plain.size() % c.blockSize;
        padded.resize(plain.size() - rest + c.blockSize, 0);
        padded.back() = static_cast<uint8_t>(rest);
        EXPECT_EQ(ReadAllBytes(dir.File("data" + c.extension)),
                  OpenSSLCrypt(c.openssl, key, {}, padded, true))
            << c.method;
    }
}

// The note is encrypted with VT_PASS, and then decrypted under guesses that do not match it.
TEST_F(SymmetricCommand, AWrongPassphraseGivesOtherBytesOrTheFormatError) {
    TempDir dir;
    const auto plain = Bytes("Meet me at the usual place at ten.");
    WriteAllBytes(dir.File("note.txt"), plain);
    ASSERT_EQ(RunVeltool({"encrypt", "-m", "des", "--pass-env", "VT_PASS", "note.txt"}, "", In(dir))
                  .status,
              0);
    // Which wrong passphrases decrypt without an error is fixed by the bytes; the library says.
    std::string quiet, loud;
    // Up to 500 guesses, stopping once one decrypts without an exception (quiet) and one throws
    // ECipherException (loud).
    for (int i = 0; i < 500 && (quiet.empty() || loud.empty()); ++i) {
        const std::string guess = "wrong " + std::to_string(i);
        try {
            DESEncryptFile(dir.File("note.txt.vd"), dir.File("library"), Key64(guess), false);
            quiet = quiet.empty() ? guess : quiet;
        } catch (const ECipherException&) {
            loud = loud.empty() ? guess : loud;
        }
    }
    ASSERT_FALSE(quiet.empty());
    ASSERT_FALSE(loud.empty());
    // Repeated with quiet so that library holds that guess's output, since the loop's last call
    // may have used another guess.
    DESEncryptFile(dir.File("note.txt.vd"), dir.File("library"), Key64(quiet), false);

    // Removes the original so decrypt may write note.txt without -f.
    fs::remove(dir.File("note.txt"));
    ProcessSetting setting = In(dir);
    // Replaces the whole environment: only VT_WRONG is set, holding the guess.
    setting.environment = {{"VT_WRONG", quiet}};
    auto result =
        RunVeltool({"decrypt", "-m", "des", "--pass-env", "VT_WRONG", "note.txt.vd"}, "", setting);
    EXPECT_EQ(result.status, 0) << result.err;
    // veltool gives the same wrong bytes as the in-process routine, and exits 0.
    EXPECT_EQ(ReadAllBytes(dir.File("note.txt")), ReadAllBytes(dir.File("library")));
    EXPECT_NE(ReadAllBytes(dir.File("note.txt")), plain);

    fs::remove(dir.File("note.txt"));
    setting.environment = {{"VT_WRONG", loud}};
    result =
        RunVeltool({"decrypt", "-m", "des", "--pass-env", "VT_WRONG", "note.txt.vd"}, "", setting);
    // The loud guess ends in status 1 with the format error, and leaves no output file behind.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "veltool: note.txt.vd: Invalid file format\n");
    EXPECT_FALSE(fs::exists(dir.File("note.txt")));
}

// Several failing inputs in one run, each reported while the others go on.
TEST_F(SymmetricCommand, FailingFilesAreReportedAndNothingIsDamaged) {
    TempDir dir;
    // Seven bytes, fewer than one DES block, so the format check fails; short.txt beside it must
    // survive even under -f.
    WriteAllBytes(dir.File("short.txt.vd"), Bytes("seven.."));
    WriteAllBytes(dir.File("short.txt"), Bytes("precious"));
    // Without a method extension, the derived output name equals the input name.
    WriteAllBytes(dir.File("noextension"), Bytes("0123456789abcdef"));
    WriteAllBytes(dir.File("good"), Bytes("fine"));
    ASSERT_EQ(
        RunVeltool({"encrypt", "-m", "des", "--pass-env", "VT_PASS", "good"}, "", In(dir)).status,
        0);
    // Only good.vd remains, so decrypting it writes good again.
    fs::remove(dir.File("good"));

    // A missing file, a short file and an unnamed output come before good.vd, which is still
    // decrypted.
    const auto result = RunVeltool({"decrypt", "-f", "-m", "des", "--pass-env", "VT_PASS",
                                    "missing.vd", "short.txt.vd", "noextension", "good.vd"},
                                   "", In(dir));
    // Any failure makes the status 1; the errors appear in argument order, and only the successful
    // output is listed.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "good\n");
    EXPECT_EQ(result.err, "veltool: missing.vd: Cannot open file missing.vd\n"
                          "veltool: short.txt.vd: Invalid file format\n"
                          "veltool: noextension: Cannot create file noextension\n");
    EXPECT_EQ(ReadAllBytes(dir.File("short.txt")), Bytes("precious"));
    EXPECT_EQ(ReadAllBytes(dir.File("noextension")), Bytes("0123456789abcdef"));
    EXPECT_EQ(ReadAllBytes(dir.File("good")), Bytes("fine"));
    // The folder holds exactly these five names: no stray outputs or leftovers.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"good", "good.vd", "noextension",
                                                       "short.txt", "short.txt.vd"}));

    // An output named like its own input is refused, encrypting as well.
    const auto same = RunVeltool(
        {"encrypt", "-m", "aes", "--pass-env", "VT_PASS", "good", "-o", "./good"}, "", In(dir));
    // "./good" points at the input itself, so the run is refused and the input stays unchanged.
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "veltool: good: Cannot create file ./good\n");
    EXPECT_EQ(ReadAllBytes(dir.File("good")), Bytes("fine"));
}

// A wrong passphrase can decrypt to other bytes without an error: an existing file is replaced
// only when asked for.
TEST_F(SymmetricCommand, AnExistingOutputIsRefusedUnlessForced) {
    TempDir dir;
    WriteAllBytes(dir.File("a"), Bytes("new"));
    WriteAllBytes(dir.File("a.vd"), Bytes("older"));
    WriteAllBytes(dir.File("b"), Bytes("b"));
    // a is refused because a.vd exists, yet b is still encrypted; the status is 1 for the whole
    // run.
    auto result =
        RunVeltool({"encrypt", "-m", "des", "--pass-env", "VT_PASS", "a", "b"}, "", In(dir));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "b.vd\n");
    EXPECT_EQ(result.err,
              "veltool: a: a.vd already exists; not overwritten (--force replaces it)\n");
    EXPECT_EQ(ReadAllBytes(dir.File("a.vd")), Bytes("older"));
    // Both spellings of the option replace the file: "new" is 3 bytes, which makes one 8-byte DES
    // block.
    for (const char* force : {"-f", "--force"}) {
        WriteAllBytes(dir.File("a.vd"), Bytes("older"));
        result =
            RunVeltool({"encrypt", force, "-m", "des", "--pass-env", "VT_PASS", "a"}, "", In(dir));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(ReadAllBytes(dir.File("a.vd")).size(), 8u);
    }
    // The help text of decrypt also lists the option.
    EXPECT_NE(RunVeltool({"decrypt", "--help"}).out.find("-f,--force"), std::string::npos);
}

TEST_F(SymmetricCommand, EmptyPassphraseOnlyWhenConfirmed) {
    TempDir dir;
    WriteAllBytes(dir.File("m"), Bytes("message"));
    WriteAllBytes(dir.File("empty-pass"), {});
    // An empty passphrase file alone is a usage error, status 2, and no m.vri is written.
    auto result =
        RunVeltool({"encrypt", "-m", "aes", "--pass-file", "empty-pass", "m"}, "", In(dir));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "veltool: the passphrase is empty; give --empty-passphrase to use it\n");
    EXPECT_FALSE(fs::exists(dir.File("m.vri")));

    result = RunVeltool({"encrypt", "-m", "aes", "--empty-passphrase", "m"}, "", In(dir));
    EXPECT_EQ(result.status, 0) << result.err;
    // Methods()[6] is aes; the empty passphrase derives the key that veltool used.
    Methods()[6].routine("")(dir.File("m"), dir.File("library"), true);
    EXPECT_EQ(ReadAllBytes(dir.File("m.vri")), ReadAllBytes(dir.File("library")));
}

TEST_F(SymmetricCommand, TerminalAsksTwiceToEncryptAndOnceToDecrypt) {
    TempDir dir;
    WriteAllBytes(dir.File("m"), Bytes("message"));
    const ProcessSetting setting{.directory = dir.Path().string()};
    // Encrypting on a terminal reads the passphrase twice.
    auto session =
        RunVeltoolOnTerminal({"encrypt", "-m", "bf", "m"}, {"tty pass", "tty pass"}, setting);
    EXPECT_EQ(session.status, 0) << session.screen;
    // The prompt shows a strength in bits before asking again, and the typed passphrase is never
    // echoed.
    EXPECT_TRUE(ShowsInOrder(session.screen, {"Passphrase: \r\nstrength: ", " bits (",
                                              "\r\nRepeat the passphrase: \r\n"}))
        << session.screen;
    EXPECT_EQ(session.screen.find("tty pass"), std::string::npos) << session.screen;
    // Methods()[0] is bf, the method used on the terminal.
    Methods()[0].routine("tty pass")(dir.File("m"), dir.File("library"), true);
    EXPECT_EQ(ReadAllBytes(dir.File("m.vb")), ReadAllBytes(dir.File("library")));

    fs::remove(dir.File("m"));
    // Decrypting asks only once: no Repeat prompt.
    session = RunVeltoolOnTerminal({"decrypt", "-m", "bf", "m.vb"}, {"tty pass"}, setting);
    EXPECT_EQ(session.status, 0) << session.screen;
    EXPECT_EQ(session.screen.find("Repeat"), std::string::npos) << session.screen;
    EXPECT_EQ(ReadAllBytes(dir.File("m")), Bytes("message"));

    // The second entry differs in one letter, so the run ends with status 2 and no other file.
    session = RunVeltoolOnTerminal({"encrypt", "-m", "bf", "m", "-o", "other"},
                                   {"tty pass", "tty pasS"}, setting);
    EXPECT_EQ(session.status, 2);
    EXPECT_NE(session.screen.find("the two passphrases differ"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.File("other")));
}

TEST_F(SymmetricCommand, ProgressMovesWithinALargeFileOnATerminal) {
    TempDir dir;
    // Five MiB of one byte value, large enough for progress to be drawn partway through.
    WriteAllBytes(dir.File("big"), std::vector<uint8_t>(5 * 1024 * 1024, 0x42));
    const auto session =
        RunVeltoolOnTerminal({"encrypt", "-m", "aes", "--pass-env", "VT_PASS", "big"}, {}, In(dir));
    EXPECT_EQ(session.status, 0) << session.screen;
    // An intermediate percentage, followed by the final 100%.
    EXPECT_NE(session.screen.find(" 40% big"), std::string::npos) << session.screen;
    EXPECT_NE(session.screen.find("100% big"), std::string::npos) << session.screen;
}

namespace {

using TextCall = std::function<std::string(const std::string&, bool)>;

// The library's string function of each method, in the workbench's order, with its keys.
TextCall LibraryText(const std::string& alias, const std::string& passphrase) {
    // Both key sizes are derived up front; each lambda copies what it needs.
    const TKey64 k64 = Key64(passphrase);
    const TKey128 k128 = Key128(passphrase);
    const std::vector<std::pair<std::string, TextCall>> table = {
        {"bf", [=](auto& t, bool e) { return BFEncryptStringEx(t, k128, e); }},
        {"bf-cbc", [=](auto& t, bool e) { return BFEncryptStringCBCEx(t, k128, e); }},
        {"des", [=](auto& t, bool e) { return DESEncryptStringEx(t, k64, e); }},
        {"des-cbc", [=](auto& t, bool e) { return DESEncryptStringCBCEx(t, k64, e); }},
        {"3des", [=](auto& t, bool e) { return TripleDESEncryptStringEx(t, k128, e); }},
        {"3des-cbc", [=](auto& t, bool e) { return TripleDESEncryptStringCBCEx(t, k128, e); }},
        {"aes", [=](auto& t, bool e) { return RDLEncryptStringEx(t, k128.data(), 16, e); }},
        {"aes-cbc", [=](auto& t, bool e) { return RDLEncryptStringCBCEx(t, k128.data(), 16, e); }},
    };
    // Linear lookup by alias; an alias that is not in the table throws.
    for (const auto& [name, call] : table)
        if (name == alias)
            return call;
    throw std::runtime_error("no method " + alias);
}

} // namespace

TEST_F(SymmetricCommand, TextCommandsWriteThePagesCipherTextAndReadItBack) {
    SCOPED_TRACE(random_.Trace());
    const auto random = random_.Bytes(300);
    // Empty, exactly one 8-byte block, CR LF line ends, and 300 random bytes that may hold zeros.
    const std::string texts[] = {"", "eight by", "line one\r\nline two\n",
                                 std::string(random.begin(), random.end())};
    // No directory is set: the text commands use only standard input and output.
    const ProcessSetting setting{.environment = {{"VT_PASS", "Pass phrase 1"}}};
    for (const Method& method : Methods()) {
        const TextCall library = LibraryText(method.alias, "Pass phrase 1");
        for (const std::string& text : texts) {
            SCOPED_TRACE(method.alias + " " + testing::PrintToString(text.substr(0, 20)));
            const auto cipher = RunVeltool(
                {"encrypt-text", "-m", method.alias, "--pass-env", "VT_PASS"}, text, setting);
            ASSERT_EQ(cipher.status, 0) << cipher.err;
            const std::size_t bytes =
                (text.size() / method.blockSize + (method.cbc ? 2 : 1)) * method.blockSize;
            // Base64 length of the cipher bytes, with no trailing newline. Example: aes with
            // "eight by" gives 8/16 + 1 = 1 block of 16 bytes, so 4 * ((16 + 2) / 3) = 24
            // characters.
            EXPECT_EQ(cipher.out.size(), 4 * ((bytes + 2) / 3));
            // CBC text differs per run, so the in-process routine decrypts it; ECB text must match
            // exactly.
            if (method.cbc)
                EXPECT_EQ(library(cipher.out, false), text);
            else
                EXPECT_EQ(cipher.out, library(text, true));
            const auto plain = RunVeltool(
                {"decrypt-text", "-m", method.alias, "--pass-env", "VT_PASS"}, cipher.out, setting);
            EXPECT_EQ(plain.status, 0) << plain.err;
            EXPECT_EQ(plain.out, text);
        }
    }
}

TEST_F(SymmetricCommand, CipherTextThatDoesNotDecodeFailsWithTheLibrarysMessage) {
    const ProcessSetting setting{.environment = {{"VT_PASS", "Pass phrase 1"}}};
    // Valid aes cipher text for "text", made in process, from which the bad inputs are derived.
    const std::string cipher = LibraryText("aes", "Pass phrase 1")("text", true);
    // A trailing newline fails Base64 decoding; empty input and a 20-character prefix decode but
    // fail the format check.
    const std::pair<std::string, std::string> cases[] = {
        {cipher + "\n", "Invalid Base64 Character"},
        {"", "Invalid file format"},
        {cipher.substr(0, 20), "Invalid file format"},
    };
    for (const auto& [input, message] : cases) {
        const auto result =
            RunVeltool({"decrypt-text", "-m", "aes", "--pass-env", "VT_PASS"}, input, setting);
        EXPECT_EQ(result.status, 1) << input;
        // The error names standard input, and nothing is written to standard output.
        EXPECT_EQ(result.err, "veltool: standard input: " + message + "\n");
        EXPECT_EQ(result.out, "");
    }
}
