// allowed_signers lines as ssh-keygen's ALLOWED SIGNERS section describes them.

#include "sign/AllowedSigners.h"
#include "SignSupport.h"

#include <ctime>

namespace {

using velsign::TSignatureVerdict;

// Each case pairs a text with a comma-separated pattern list. "*" matches any run of characters
// and "?" matches exactly one, so "b?" misses the three-letter "bob". A matching "!" entry refuses
// the text even after an earlier entry matched it. Matching is case-sensitive, so "Alice" misses
// "alice".
TEST(PatternListTest, MatchesAsSshPatternListsDo) {
    struct Case {
        const char* text;
        const char* patterns;
        bool matches;
    };
    for (const Case& c :
         {Case{"alice@example.com", "*@example.com", true},
          Case{"alice@example.org", "*@example.com", false}, Case{"bob", "b?b", true},
          Case{"bob", "b?", false}, Case{"carol", "alice,bob,carol", true},
          Case{"mallory@example.com", "*@example.com,!mallory@*", false},
          Case{"Alice", "alice", false}})
        EXPECT_EQ(velsign::MatchesPatternList(c.text, c.patterns), c.matches)
            << c.text << " against " << c.patterns;
}

// Before each test, the real ssh-keygen makes an ed25519 key and a one-line message, and signs the
// message into message.sig under the namespace "file", which VerifyWith passes back.
class AllowedSignersTest : public SignFolder {
protected:
    void SetUp() override {
        // cut keeps only the type and Base64 fields of alice.pub, which drops ssh-keygen's
        // trailing comment, so `key` can be spliced into the middle of an allowed_signers line.
        ASSERT_EQ(Shell("ssh-keygen -q -t ed25519 -N '' -f alice && cut -d' ' -f1,2 alice.pub > "
                        "key && printf 'Ship it.\\n' > message && "
                        "ssh-keygen -Y sign -f alice -n file message"),
                  0);
        key = Read("key");
        // The file that cut wrote ends in a newline, and leaving it in would split every line
        // built from `key`.
        key.pop_back();
    }

    velsign::TSignatureCheck VerifyWith(const std::string& line,
                                        const std::string& principal = "alice@example.com") {
        Write("allowed_signers", "# made by the test\n\n" + line + "\n");
        return velsign::VerifySshSignature(
            velsign::ParseAllowedSigners(Source("allowed_signers")), principal, "file",
            velsign::ParseSshSignature(Source("message.sig")), File("message"), std::time(nullptr));
    }

    std::string key; // "ssh-ed25519 AAAA..."
};

// Leading spaces and text after the key are accepted. A namespaces pattern that misses "file"
// gives UnknownKey, not Bad. A valid-before in the past gives ExpiredKey, while a valid-after in
// the future gives UnknownKey. Option names ignore case, and dates may carry a time and a trailing
// Z.
TEST_F(AllowedSignersTest, OptionsAndPrincipalPatternsDecide) {
    struct Case {
        std::string line;
        std::string principal;
        TSignatureVerdict verdict;
    };
    const std::vector<Case> cases = {
        {"  alice@example.com " + key + " alice's laptop", "alice@example.com",
         TSignatureVerdict::Good},
        {"alice@example.com namespaces=\"fi*\" " + key, "alice@example.com",
         TSignatureVerdict::Good},
        {"alice@example.com namespaces=\"git\" " + key, "alice@example.com",
         TSignatureVerdict::UnknownKey},
        {"alice@example.com valid-before=\"20200101\" " + key, "alice@example.com",
         TSignatureVerdict::ExpiredKey},
        {"alice@example.com valid-after=\"20990101Z\" " + key, "alice@example.com",
         TSignatureVerdict::UnknownKey},
        {"alice@example.com VALID-AFTER=\"20200101\",valid-before=\"20990101120000Z\" " + key,
         "alice@example.com", TSignatureVerdict::Good},
        {"\"*@example.com,!mallory@example.com\" " + key, "alice@example.com",
         TSignatureVerdict::Good},
        {"\"*@example.com,!mallory@example.com\" " + key, "mallory@example.com",
         TSignatureVerdict::UnknownKey},
        {"bob@example.com " + key, "alice@example.com", TSignatureVerdict::UnknownKey},
    };
    for (const Case& c : cases) {
        const auto check = VerifyWith(c.line, c.principal);
        // On a wrong verdict, the failure message carries the checker's Problem text.
        EXPECT_EQ(check.Verdict, c.verdict)
            << c.line << " for " << c.principal << ": " << check.Problem;
    }
}

TEST_F(AllowedSignersTest, MalformedLinesNameFileAndLine) {
    // The Base64 blob stays the ed25519 key's, but the line names it ssh-rsa, so only a comparison
    // with the type encoded inside the blob can catch it.
    const std::string otherType = "ssh-rsa " + key.substr(key.find(' ') + 1);
    struct Case {
        std::string line;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"*@example.com cert-authority " + key,
         "cert-authority keys are not supported: certificates are not checked"},
        {"alice@example.com no-touch-required " + key, "unknown option \"no-touch-required\""},
        {"alice@example.com namespaces=\"file\" ssh-ed448 AAAA", "unknown key type \"ssh-ed448\""},
        {"alice@example.com ssh-ed25519 not*base64", "the key after \"ssh-ed25519\" is not Base64"},
        {"alice@example.com " + otherType, "the key's type differs from the one its line names"},
        {"\"alice@example.com " + key, "a double quote is not closed"},
        {"alice@example.com", "no key type and key after the principals"},
        {"alice@example.com valid-after=\"2020\" " + key, "malformed valid-after time \"2020\""},
    };
    // Each malformed line must throw, and reaching ADD_FAILURE means the parser accepted it.
    for (const Case& c : cases) {
        try {
            VerifyWith(c.line);
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const velsign::TSignatureError& error) {
            // Errors read as "path:line: message", and the line is always 3 because of how
            // VerifyWith writes the file.
            EXPECT_EQ(std::string(error.what()), File("allowed_signers") + ":3: " + c.message);
        }
    }
}

} // namespace
