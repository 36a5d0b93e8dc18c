/*
 * Runs veltool's RSA commands as child processes inside a temporary directory: genkey, file and
 * text encryption and decryption, and keyinfo. The results are checked against the cipher library
 * called directly and against GMP arithmetic. The RsaCommand fixture passes passphrases through
 * the VT_PUB and VT_PRIV variables, generates key pairs, and builds each command's key arguments.
 * kSizes ties each modulus size to the library's size value and to the plaintext bytes per block.
 * Other cases cover wrong passphrases, wrong keys, size mismatches, file modes, refusing to
 * overwrite, terminal prompts and progress.
 */
#include "Processes.h"
#include "cipher/Lbrsa.h"
#include "cipher/Lbutils.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// In each row plainBlock is bits / 8 - 11: 128 / 8 - 11 = 5 and 1024 / 8 - 11 = 117. Each cipher
// block is bits / 8 bytes.
struct KeySize {
    int bits;
    TLbAsymKeySize size;
    std::size_t plainBlock;
};

constexpr KeySize kSizes[] = {{128, aks128, 5},
                              {256, aks256, 21},
                              {512, aks512, 53},
                              {768, aks768, 85},
                              {1024, aks1024, 117}};

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::unique_ptr<TLbRSAKey> LibraryLoad(const std::string& file, TLbAsymKeySize size,
                                       const std::string& passphrase) {
    // The passphrase is set before loading, since the file is read with it.
    auto key = std::make_unique<TLbRSAKey>(size);
    key->SetPassphrase(passphrase);
    key->LoadFromFile(file);
    return key;
}

// The message of the library's error loading the file, or "" when it loads.
std::string LibraryLoadError(const std::string& file, const std::string& passphrase) {
    try {
        LibraryLoad(file, aks512, passphrase);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// A number from the key manager's hex form (least significant byte first), through GMP.
struct Number {
    // Two hex digits per byte, least significant byte first; mpz_import with order -1 and one-byte
    // words matches that order.
    explicit Number(const std::string& hex) {
        mpz_init(value);
        std::vector<uint8_t> digits(hex.size() / 2);
        HexToBuffer(hex, digits.data(), static_cast<uint32_t>(digits.size()));
        mpz_import(value, digits.size(), -1, 1, 0, 0, digits.data());
    }
    Number() { mpz_init(value); }
    ~Number() { mpz_clear(value); }
    // Copying is deleted because each copy would clear the same mpz_t.
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    mpz_t value;
};

// "Exponent: ..." and the other lines of keyinfo, by their names.
std::map<std::string, std::string> KeyinfoFields(const std::string& out) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(": ");
        fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return fields;
}

class RsaCommand : public testing::Test {
protected:
    // Runs in the temporary directory with both passphrase variables set.
    ProcessSetting Setting() const {
        return {.directory = dir_.Path().string(),
                .environment = {{"VT_PUB", "public words"}, {"VT_PRIV", "private words"}}};
    }
    ProcessResult Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        return RunVeltool(arguments, input, Setting());
    }
    void GenerateKeys(const KeySize& size, const std::string& name) {
        // genkey prints the public file name, then the private one.
        const auto result = Run({"genkey", "--size", std::to_string(size.bits), "--public",
                                 name + ".pub", "--private", name + ".priv", "--public-pass-env",
                                 "VT_PUB", "--private-pass-env", "VT_PRIV", "--iterations", "20"});
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_EQ(result.out, name + ".pub\n" + name + ".priv\n");
    }
    std::vector<std::string> KeyArguments(const std::string& command, const KeySize& size,
                                          const std::string& keyFile) {
        // The ".pub" suffix picks VT_PUB; anything else gets VT_PRIV. The variable name is element
        // 6, which a test below replaces.
        const bool isPublic = keyFile.ends_with(".pub");
        return {command,
                "--key",
                keyFile,
                "--size",
                std::to_string(size.bits),
                "--pass-env",
                isPublic ? "VT_PUB" : "VT_PRIV"};
    }

    TempDir dir_;
};

} // namespace

TEST_F(RsaCommand, EveryKeySizeGeneratesAPairThatRoundTripsFilesAndText) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    for (const KeySize& size : kSizes) {
        SCOPED_TRACE(size.bits);
        const std::string name = "k" + std::to_string(size.bits);
        GenerateKeys(size, name);
        // 3 * plainBlock + 1 bytes need four blocks, so the encrypted file is 4 * bits / 8 bytes.
        // The empty file still takes one block.
        std::vector<uint8_t> data(3 * size.plainBlock + 1);
        for (auto& b : data)
            b = static_cast<uint8_t>(random());
        WriteAllBytes(dir_.File("data.bin"), data);
        WriteAllBytes(dir_.File("empty"), {});

        // The outputs of the previous size are replaced.
        auto arguments = KeyArguments("rsa-encrypt", size, name + ".pub");
        // --force replaces the outputs left by the previous size.
        arguments.insert(arguments.end(), {"--force", "data.bin", "empty"});
        auto result = Run(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "data.bin.rsa\nempty.rsa\n");
        const auto cipherBlock = static_cast<std::size_t>(size.bits / 8);
        EXPECT_EQ(fs::file_size(dir_.File("data.bin.rsa")), 4 * cipherBlock);
        EXPECT_EQ(fs::file_size(dir_.File("empty.rsa")), cipherBlock);

        // The inputs are removed, so decrypting must recreate them by dropping ".rsa".
        fs::remove(dir_.File("data.bin"));
        fs::remove(dir_.File("empty"));
        arguments = KeyArguments("rsa-decrypt", size, name + ".priv");
        arguments.insert(arguments.end(), {"data.bin.rsa", "empty.rsa"});
        result = Run(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(ReadAllBytes(dir_.File("data.bin")), data);
        EXPECT_EQ(ReadAllBytes(dir_.File("empty")), std::vector<uint8_t>());

        const std::string text = "A message\r\nof two lines";
        const auto cipher = Run(KeyArguments("rsa-encrypt-text", size, name + ".pub"), text);
        ASSERT_EQ(cipher.status, 0) << cipher.err;
        // Blocks are counted rounding up, and the text output has four characters for each started
        // group of three bytes. For 512 bits the 23-byte text is one 64-byte block, giving 4 * 22
        // = 88 characters.
        const std::size_t blocks = (text.size() + size.plainBlock - 1) / size.plainBlock;
        EXPECT_EQ(cipher.out.size(), 4 * ((blocks * cipherBlock + 2) / 3));
        const auto plain = Run(KeyArguments("rsa-decrypt-text", size, name + ".priv"), cipher.out);
        EXPECT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(plain.out, text);
    }
}

TEST_F(RsaCommand, OutputsAgreeWithTheLibraryCalledDirectly) {
    // The 512-bit row.
    const KeySize& size = kSizes[2];
    GenerateKeys(size, "k");
    const auto publicKey = LibraryLoad(dir_.File("k.pub"), size.size, "public words");
    const auto privateKey = LibraryLoad(dir_.File("k.priv"), size.size, "private words");

    // The key files are what the library writes for these keys and passphrases.
    publicKey->StoreToFile(dir_.File("library.pub"));
    privateKey->StoreToFile(dir_.File("library.priv"));
    EXPECT_EQ(ReadAllBytes(dir_.File("k.pub")), ReadAllBytes(dir_.File("library.pub")));
    EXPECT_EQ(ReadAllBytes(dir_.File("k.priv")), ReadAllBytes(dir_.File("library.priv")));

    // The padding is random, so each side decrypts what the other encrypted.
    const auto message = Bytes("Report for the second quarter, draft three.");
    WriteAllBytes(dir_.File("ours"), message);
    ASSERT_EQ(Run([&] {
                  auto a = KeyArguments("rsa-encrypt", size, "k.pub");
                  a.push_back("ours");
                  return a;
              }())
                  .status,
              0);
    // With false and the private key, the library reverses what veltool encrypted.
    RSAEncryptFile(dir_.File("ours.rsa"), dir_.File("ours.back"), *privateKey, false);
    EXPECT_EQ(ReadAllBytes(dir_.File("ours.back")), message);

    RSAEncryptFile(dir_.File("ours"), dir_.File("theirs.rsa"), *publicKey, true);
    auto arguments = KeyArguments("rsa-decrypt", size, "k.priv");
    arguments.insert(arguments.end(), {"theirs.rsa"});
    ASSERT_EQ(Run(arguments).status, 0);
    EXPECT_EQ(ReadAllBytes(dir_.File("theirs")), message);

    // Text the library encrypts with the public key must be readable by rsa-decrypt-text.
    const std::string text = RSAEncryptString("text from the page", *publicKey, true);
    EXPECT_EQ(Run(KeyArguments("rsa-decrypt-text", size, "k.priv"), text).out,
              "text from the page");
}

TEST_F(RsaCommand, KeyinfoShowsTheKeyManagersFormAndTheNumbersFormAPair) {
    // The 256-bit row: a 32-byte modulus is 64 hex digits.
    const KeySize& size = kSizes[1];
    const auto result = Run({"genkey", "--size", "256", "--public", "k.rp2", "--private", "k.rpr2",
                             "--public-empty-passphrase", "--private-pass-env", "VT_PRIV"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Without a passphrase the file is the key structure in the clear.
    EXPECT_EQ(ReadAllBytes(dir_.File("k.rp2")).at(0), 0x30);

    const auto publicInfo = Run({"keyinfo", "k.rp2", "--empty-passphrase"});
    const auto privateInfo = Run({"keyinfo", "k.rpr2", "--pass-env", "VT_PRIV"});
    ASSERT_EQ(publicInfo.status, 0) << publicInfo.err;
    ASSERT_EQ(privateInfo.status, 0) << privateInfo.err;
    const auto publicKey = LibraryLoad(dir_.File("k.rp2"), size.size, "");
    EXPECT_EQ(publicInfo.out, "Exponent: " + publicKey->GetExponentAsString() +
                                  "\nModulus: " + publicKey->GetModulusAsString() +
                                  "\nExponent length: 2 bytes\nModulus length: 32 bytes\n");
    auto pub = KeyinfoFields(publicInfo.out);
    auto priv = KeyinfoFields(privateInfo.out);
    EXPECT_EQ(pub["Modulus"], priv["Modulus"]);
    EXPECT_EQ(pub["Modulus"].size(), 64u);

    // GMP: (m^e)^d mod n = m.
    const Number n(pub["Modulus"]), e(pub["Exponent"]), d(priv["Exponent"]);
    Number m, c, back;
    // A 25-digit hex number, about 100 bits, is smaller than the 256-bit modulus, so it comes back
    // unchanged.
    mpz_set_str(m.value, "123456789ABCDEF0123456789", 16);
    mpz_powm(c.value, m.value, e.value, n.value);
    mpz_powm(back.value, c.value, d.value, n.value);
    EXPECT_EQ(mpz_cmp(back.value, m.value), 0);
}

TEST_F(RsaCommand, AKeyFileWithAWrongPassphraseGivesTheLibrarysError) {
    GenerateKeys(kSizes[2], "k");
    WriteAllBytes(dir_.File("m"), Bytes("message"));
    // The library's own message for the private file opened with the public passphrase. It must
    // not be empty, so the case really fails.
    const std::string expected = LibraryLoadError(dir_.File("k.priv"), "public words");
    ASSERT_NE(expected, "");
    auto arguments = KeyArguments("rsa-encrypt", kSizes[2], "k.priv");
    // Element 6 is the variable name, so the private key file is read with VT_PUB's passphrase.
    arguments[6] = "VT_PUB";
    arguments.push_back("m");
    const auto result = Run(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "veltool: k.priv: " + expected + "\n");
    EXPECT_FALSE(fs::exists(dir_.File("m.rsa")));

    const auto info = Run({"keyinfo", "k.priv", "--pass-env", "VT_PUB"});
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.err, "veltool: k.priv: " + expected + "\n");
}

TEST_F(RsaCommand, DecryptingWithAnotherPairFailsAndLeavesNoOutput) {
    GenerateKeys(kSizes[2], "mine");
    GenerateKeys(kSizes[2], "other");
    WriteAllBytes(dir_.File("m"), Bytes("message"));
    auto arguments = KeyArguments("rsa-encrypt", kSizes[2], "mine.pub");
    arguments.push_back("m");
    ASSERT_EQ(Run(arguments).status, 0);
    fs::remove(dir_.File("m"));
    arguments = KeyArguments("rsa-decrypt", kSizes[2], "other.priv");
    // missing.rsa is still tried after m.rsa fails, and each failure gets its own line.
    arguments.insert(arguments.end(), {"m.rsa", "missing.rsa"});
    const auto result = Run(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("veltool: m.rsa: RSA decoding error: "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("veltool: missing.rsa: Cannot open file missing.rsa\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir_.File("m")));
}

TEST_F(RsaCommand, ASizeOtherThanTheKeysIsUsedAsTheWorkbenchWouldWithAWarning) {
    GenerateKeys(kSizes[2], "k");
    WriteAllBytes(dir_.File("m"), Bytes("message"));
    auto arguments = KeyArguments("rsa-encrypt", kSizes[4], "k.pub");
    arguments.push_back("m");
    const auto result = Run(arguments);
    // Position 0 means the warning is the very first thing written to standard error.
    EXPECT_EQ(result.err.find("veltool: warning: k.pub holds a 512-bit modulus, used as 1024 "
                              "bits as --size says\n"),
              0u)
        << result.err;
}

TEST_F(RsaCommand, GenkeyWritesThePrivateKeyForItsOwnerOnlyAndReplacesOnlyWhenForced) {
    // A known umask makes the expected modes certain: 0644 for the public file, while the private
    // one is 0600.
    const mode_t previous = ::umask(022);
    const auto mode = [&](const char* name) {
        return fs::status(dir_.File(name)).permissions() & fs::perms::mask;
    };
    GenerateKeys(kSizes[0], "k");
    EXPECT_EQ(mode("k.priv"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode("k.pub"), fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read);

    const auto pair =
        std::make_pair(ReadAllBytes(dir_.File("k.pub")), ReadAllBytes(dir_.File("k.priv")));
    // Without --force the first existing output stops the command, and neither file changes.
    const std::vector<std::string> again = {"genkey", "--size",
                                            "128",    "--public",
                                            "k.pub",  "--private",
                                            "k.priv", "--public-pass-env",
                                            "VT_PUB", "--private-pass-env",
                                            "VT_PRIV"};
    auto result = Run(again);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "veltool: k.pub: already exists; not overwritten (--force replaces it)\n");
    EXPECT_EQ(std::make_pair(ReadAllBytes(dir_.File("k.pub")), ReadAllBytes(dir_.File("k.priv"))),
              pair);

    std::vector<std::string> forced = again;
    forced.push_back("--force");
    result = Run(forced);
    EXPECT_EQ(result.status, 0) << result.err;
    // The forced run writes a new private key and still gives it 0600.
    EXPECT_NE(ReadAllBytes(dir_.File("k.priv")), pair.second);
    EXPECT_EQ(mode("k.priv"), fs::perms::owner_read | fs::perms::owner_write);
    ::umask(previous);
}

TEST_F(RsaCommand, AnExistingOutputIsRefusedUnlessForced) {
    GenerateKeys(kSizes[0], "k");
    WriteAllBytes(dir_.File("m"), Bytes("message"));
    WriteAllBytes(dir_.File("m.rsa"), Bytes("older"));
    auto arguments = KeyArguments("rsa-encrypt", kSizes[0], "k.pub");
    arguments.push_back("m");
    auto result = Run(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "veltool: m: m.rsa already exists; not overwritten (--force replaces it)\n");
    EXPECT_EQ(ReadAllBytes(dir_.File("m.rsa")), Bytes("older"));
    arguments.push_back("--force");
    result = Run(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    // A 7-byte message at 128 bits takes two 5-byte blocks of 16 bytes each, 32 in all.
    EXPECT_EQ(ReadAllBytes(dir_.File("m.rsa")).size(), 32u);
}

TEST_F(RsaCommand, GenkeyAsksEachPassphraseTwiceOnTheTerminal) {
    const ProcessSetting setting{.directory = dir_.Path().string()};
    // No passphrase variables are set, so genkey asks on the terminal: twice for the public
    // passphrase, then twice for the private one.
    const auto session = RunVeltoolOnTerminal(
        {"genkey", "--size", "128", "--public", "t.rp1", "--private", "t.rpr1"},
        {"pub one", "pub one", "priv two", "priv two"}, setting);
    EXPECT_EQ(session.status, 0) << session.screen;
    // The terminal turns each line break into "\r\n". A strength line follows only the first entry
    // of each passphrase.
    EXPECT_TRUE(ShowsInOrder(session.screen,
                             {"Public key passphrase: \r\nstrength: ",
                              "\r\nRepeat the public key passphrase: \r\nPrivate key passphrase: "
                              "\r\nstrength: ",
                              "\r\nRepeat the private key passphrase: \r\n"}))
        << session.screen;
    // The typed passphrase must not be echoed.
    EXPECT_EQ(session.screen.find("pub one"), std::string::npos);
    // The passphrases typed on the terminal must open the files they protected.
    EXPECT_EQ(LibraryLoadError(dir_.File("t.rp1"), "pub one"), "");
    EXPECT_EQ(LibraryLoadError(dir_.File("t.rpr1"), "priv two"), "");
}

TEST_F(RsaCommand, ProgressFollowsTheReadingOfALargeFileOnATerminal) {
    GenerateKeys(kSizes[2], "k");
    // The file is large enough to show an intermediate percentage. Passphrases come from the
    // environment, so no answers are needed.
    WriteAllBytes(dir_.File("big"), std::vector<uint8_t>(200000, 0x17));
    auto arguments = KeyArguments("rsa-encrypt", kSizes[2], "k.pub");
    arguments.push_back("big");
    const auto session = RunVeltoolOnTerminal(arguments, {}, Setting());
    EXPECT_EQ(session.status, 0) << session.screen;
    EXPECT_NE(session.screen.find(" 50% big"), std::string::npos) << session.screen;
    EXPECT_NE(session.screen.find("100% big"), std::string::npos) << session.screen;
}
