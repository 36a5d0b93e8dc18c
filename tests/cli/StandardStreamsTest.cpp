// veltool between pipes: the text commands stream in constant memory past the 32-bit sizes, and
// "-" stands for standard input and output in the file commands.

#include "Processes.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& name, const std::string& text) {
    WriteAllBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// SHA-256 and length of bytes that pass by in pieces, by libcrypto.
class Tally {
public:
    Tally() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
    }
    void Add(const void* data, std::size_t size) {
        EVP_DigestUpdate(context_.get(), data, size);
        length_ += size;
    }
    std::string Digest() {
        std::array<unsigned char, 32> digest{};
        EVP_DigestFinal_ex(context_.get(), digest.data(), nullptr);
        return std::string(digest.begin(), digest.end());
    }
    uint64_t Length() const { return length_; }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context_;
    uint64_t length_ = 0;
};

// Writes `size` bytes of a pattern that never repeats a block (each 1 MiB block carries its
// number), tallying them.
void FeedPattern(int fd, uint64_t size, Tally& tally) {
    std::vector<uint8_t> block(1 << 20);
    TSeededRandom random;
    for (auto& byte : block)
        byte = static_cast<uint8_t>(random());
    for (uint64_t sent = 0, number = 0; sent < size; sent += block.size(), ++number) {
        std::copy_n(reinterpret_cast<const uint8_t*>(&number), sizeof number, block.begin());
        const std::size_t count =
            static_cast<std::size_t>(std::min<uint64_t>(block.size(), size - sent));
        tally.Add(block.data(), count);
        for (std::size_t done = 0; done < count;) {
            const ssize_t written = ::write(fd, block.data() + done, count - done);
            if (written <= 0)
                return;
            done += static_cast<std::size_t>(written);
        }
    }
}

void Drain(int fd, Tally& tally) {
    std::vector<uint8_t> block(1 << 20);
    for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;)
        tally.Add(block.data(), static_cast<std::size_t>(got));
}

class StandardStreams : public testing::Test {
protected:
    TempDir dir;
    TSeededRandom random;

    ProcessSetting In() const { return {.directory = dir.Path().string()}; }
    std::string File(const std::string& name) const { return dir.File(name); }

    std::string Recipient(const std::string& keyFile) {
        const auto made = RunVeltool({"age-keygen", "-o", keyFile}, "", In());
        EXPECT_EQ(made.status, 0) << made.err;
        return made.err.substr(made.err.find("age1"), 62);
    }
};

// More than 2 GiB through encrypt-text and decrypt-text, each holding a few MiB at most.
TEST_F(StandardStreams, AgeTextStreamsPastTwoGibibytesInConstantMemory) {
    if (!kMemoryMeasuresHold)
        GTEST_SKIP() << kMemoryMeasuresDoNotHold;
    const std::string recipient = Recipient("me.key");
    const uint64_t size = (uint64_t{1} << 31) + 16;
    Tally fed, came;
    const auto results = RunPipeline(
        {{VELTOOL_PATH, "encrypt-text", "-m", "age", "-r", recipient},
         {VELTOOL_PATH, "decrypt-text", "-m", "age", "-i", File("me.key")}},
        [&](int fd) { FeedPattern(fd, size, fed); }, [&](int fd) { Drain(fd, came); });
    for (const auto& result : results) {
        EXPECT_EQ(result.status, 0);
        EXPECT_LT(result.peakKilobytes, 32 * 1024) << "kilobytes at most";
    }
    EXPECT_EQ(came.Length(), size);
    EXPECT_TRUE(came.Digest() == fed.Digest());
}

// The legacy text forms are one Base64 line built in memory: past their limit they refuse,
// saying so; what encrypt-text takes, decrypt-text takes back.
TEST_F(StandardStreams, LegacyTextRefusesInputPastItsLimit) {
    WriteText(File("pw"), "secret\n");
    const std::size_t limit = std::size_t{64} << 20;
    const std::string largest(limit, 'x');
    const auto encrypted =
        RunVeltool({"encrypt-text", "-m", "aes", "--pass-file", "pw"}, largest, In());
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    const auto decrypted =
        RunVeltool({"decrypt-text", "-m", "aes", "--pass-file", "pw"}, encrypted.out, In());
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_TRUE(decrypted.out == largest);

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"encrypt-text", largest + "x"},
        {"decrypt-text", std::string(2 * limit + 1, 'A')},
    };
    for (const auto& [command, input] : cases) {
        const auto refused = RunVeltool({command, "-m", "aes", "--pass-file", "pw"}, input, In());
        EXPECT_EQ(refused.status, 1) << command;
        EXPECT_EQ(refused.out, "") << command;
        EXPECT_NE(refused.err.find("standard input holds more than"), std::string::npos)
            << refused.err;
    }
}

// "-o -" writes to standard output and "-" reads standard input, for age and legacy methods
// alike; nothing lands in the folder and no output name is printed among the bytes.
TEST_F(StandardStreams, DashIsStandardInputAndOutput) {
    const std::string recipient = Recipient("me.key");
    WriteText(File("pw"), "secret\n");
    const std::string plain = random.Text(150000);
    WriteText(File("f"), plain);
    struct Method {
        std::vector<std::string> encrypt, decrypt;
    };
    const std::vector<Method> methods = {
        {{"encrypt", "-m", "aes-cbc", "--pass-file", "pw"},
         {"decrypt", "-m", "aes-cbc", "--pass-file", "pw"}},
        {{"encrypt", "-m", "des", "--pass-file", "pw"},
         {"decrypt", "-m", "des", "--pass-file", "pw"}},
        {{"encrypt", "-m", "age", "-r", recipient}, {"decrypt", "-m", "age", "-i", "me.key"}},
        {{"encrypt", "-m", "age", "-a", "-r", recipient}, {"decrypt", "-i", "me.key"}},
    };
    const auto before = dir.Entries();
    for (const Method& method : methods) {
        const std::string name = method.encrypt[2];
        auto encrypt = method.encrypt;
        encrypt.insert(encrypt.end(), {"-o", "-", "f"});
        const auto encrypted = RunVeltool(encrypt, "", In());
        ASSERT_EQ(encrypted.status, 0) << name << encrypted.err;
        EXPECT_GT(encrypted.out.size(), plain.size()) << name;

        auto decrypt = method.decrypt;
        decrypt.push_back("-");
        const auto decrypted = RunVeltool(decrypt, encrypted.out, In());
        EXPECT_EQ(decrypted.status, 0) << name << decrypted.err;
        EXPECT_TRUE(decrypted.out == plain) << name;

        // Standard input without -o goes to standard output, here through a file.
        auto piped = method.encrypt;
        piped.push_back("-");
        const auto fromInput = RunVeltool(piped, plain, In());
        ASSERT_EQ(fromInput.status, 0) << name << fromInput.err;
        WriteText(File("e"), fromInput.out);
        auto toOutput = method.decrypt;
        toOutput.insert(toOutput.end(), {"-o", "-", "e"});
        const auto back = RunVeltool(toOutput, "", In());
        EXPECT_EQ(back.status, 0) << name << back.err;
        EXPECT_TRUE(back.out == plain) << name;
        fs::remove(File("e"));
        EXPECT_EQ(dir.Entries(), before) << name;
    }
    // What age reads: its own command opens our standard output.
    const auto ours =
        RunVeltool({"encrypt", "-m", "age", "-r", recipient, "-o", "-", "f"}, "", In());
    WriteText(File("ours.age"), ours.out);
    const auto opened = RunProgram("age", {"-d", "-i", "me.key", "ours.age"}, "", In());
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_TRUE(opened.out == plain);

    const auto twice = RunVeltool({"encrypt", "-m", "age", "-r", recipient, "-", "-"}, plain, In());
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("standard input (-) can be read only once"), std::string::npos);
}

} // namespace
