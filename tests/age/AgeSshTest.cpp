// SSH keys and the other identity and recipient files, against keys made by ssh-keygen and
// files made by Debian's age (tests/data/ssh).

#include "age/AgeKeyFiles.h"
#include "tests/age/AgeSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// This passphrase opens the protected key files among the test data.
const std::string kKeyPassphrase = "open sesame";

std::string KeyText(const std::string& name) {
    std::ifstream file(std::string(VELKORA_TEST_DATA) + "/ssh/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // An unopened file yields empty text, so this catches a missing or misnamed data file.
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// The key files' identities; a passphrase asked is counted.
struct Opened {
    std::vector<std::unique_ptr<age::Identity>> identities;
    int asked = 0;
};

// asked counts how many times the parser's callback asked for the passphrase. The tests use it to
// tell whether a protected key was unlocked.
Opened OpenKey(const std::string& name, const std::string& passphrase = kKeyPassphrase) {
    Opened opened;
    // The passphrase is kept by value: protected keys ask for it later, when a file is opened.
    opened.identities = age::ParseIdentityFile(KeyText(name), name, [&opened, passphrase] {
        ++opened.asked;
        return passphrase;
    });
    return opened;
}

// The pointers do not own their identities and stay valid only while the given Opened lives.
std::vector<const age::Identity*> Pointers(const Opened& opened) {
    std::vector<const age::Identity*> pointers;
    for (const auto& identity : opened.identities)
        pointers.push_back(identity.get());
    return pointers;
}

struct KeyCase {
    std::string key;
    bool asks; // for its passphrase
};

// The plain and protected forms of both supported key types. asks says whether opening a file
// addressed to that key must ask for the passphrase.
const std::vector<KeyCase> kKeys = {
    {"ed25519", false},
    {"rsa", false},
    {"ed25519-protected", true},
    {"rsa-pem-protected", true},
};

TEST(AgeSsh, OurIdentitiesOpenWhatAgeEncryptedToTheSshKey) {
    for (const auto& [key, asks] : kKeys) {
        SCOPED_TRACE(key);
        const Opened opened = OpenKey(key);
        EXPECT_EQ(AgeDecrypted(KeyText("to-" + key + ".age"), Pointers(opened)), "made by age\n");
        // A protected key asks exactly once. An unprotected one never asks.
        EXPECT_EQ(opened.asked, asks ? 1 : 0);
    }
}

TEST(AgeSsh, RoundTripsThroughThePublicKeyLine) {
    for (const auto& [key, asks] : kKeys) {
        SCOPED_TRACE(key);
        const auto recipient = age::ParseRecipient(KeyText(key + ".pub"));
        const std::string file = AgeEncrypted("to the key", {recipient.get()});
        const Opened opened = OpenKey(key);
        EXPECT_EQ(AgeDecrypted(file, Pointers(opened)), "to the key");
        // Any other key: no match, and a protected key is not even asked for its passphrase.
        const Opened other = OpenKey(key == "ed25519-protected" ? "rsa" : "ed25519-protected");
        // When no stanza belongs to the given key, the error is EAgeNoMatch and not a decryption
        // failure.
        EXPECT_THROW(AgeDecrypted(file, Pointers(other)), age::EAgeNoMatch);
        EXPECT_EQ(other.asked, 0);
    }
}

TEST(AgeSsh, AWrongKeyPassphraseIsTold) {
    // The try also wraps OpenKey, so the check holds whether the wrong passphrase is caught while
    // parsing or while opening the file.
    for (const std::string key : {"ed25519-protected", "rsa-pem-protected"}) {
        SCOPED_TRACE(key);
        try {
            const Opened opened = OpenKey(key, "wrong");
            AgeDecrypted(KeyText("to-" + key + ".age"), Pointers(opened));
            ADD_FAILURE() << "opened with a wrong passphrase";
        } catch (const age::EAgeNoMatch& error) {
            EXPECT_NE(error.Message().find(key + ": "), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find("passphrase"), std::string::npos) << error.Message();
        }
    }
}

TEST(AgeSsh, RecipientLinesAgeRefuses) {
    const std::string ed25519 = KeyText("ed25519.pub");
    // This skips the 12 characters of "ssh-ed25519 " and keeps the Base64 key blob up to the next
    // space.
    const std::string ed25519Key = ed25519.substr(12, ed25519.find(' ', 12) - 12);
    struct Case {
        std::string line;
        bool unsupported; // a well-formed key of another type
        std::string message;
    };
    const std::vector<Case> cases = {
        {KeyText("ecdsa.pub"), true, "unsupported SSH key type \"ecdsa-sha2-nistp256\""},
        {"sk-ssh-ed25519@openssh.com AAAA", true, "unsupported SSH key type"},
        {"ssh-dss AAAA", true, "ssh-ed25519 and ssh-rsa"},
        {KeyText("rsa1024.pub"), false, "1024 bits is too small"},
        {"ssh-ed25519", false, "no key"},
        {"ssh-ed25519 not*base64", false, "not Base64"},
        {"ssh-rsa " + ed25519Key, false, "type differs"},
        {"ssh-ed25519 " + ed25519Key.substr(0, 40), false, "malformed SSH key"},
        {"age1notakey", false, "malformed recipient"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            age::ParseRecipient(c.line);
            ADD_FAILURE() << "accepted";
        } catch (const age::EAgeError& error) {
            // EAgeUnsupportedKey marks a well-formed key of another type. Every malformed or
            // too-small key must throw a different EAgeError.
            EXPECT_EQ(dynamic_cast<const age::EAgeUnsupportedKey*>(&error) != nullptr,
                      c.unsupported);
            EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
        }
    }
}

TEST(AgeSsh, RecipientFilesSkipOtherSshTypesAsAgeDoes) {
    const age::X25519Identity own = age::X25519Identity::Generate();
    const std::string text = "# a USER.keys file and more\n\n" + KeyText("ecdsa.pub") +
                             KeyText("ed25519.pub") + "\r\n" + KeyText("rsa.pub") +
                             own.ToRecipient().Encode() + "\n";
    const auto list = age::ParseRecipients(text, "keys");
    ASSERT_EQ(list.recipients.size(), 3u);
    ASSERT_EQ(list.warnings.size(), 1u);
    // rfind with position 0 succeeds only at offset 0, so this is a starts-with test.
    EXPECT_EQ(list.warnings[0].rfind("keys line 3: ignored: unsupported SSH key type", 0), 0u)
        << list.warnings[0];

    std::vector<const age::Recipient*> recipients;
    for (const auto& recipient : list.recipients)
        recipients.push_back(recipient.get());
    const std::string file = AgeEncrypted("to all three", recipients);
    for (const std::string key : {"ed25519", "rsa"})
        EXPECT_EQ(AgeDecrypted(file, Pointers(OpenKey(key))), "to all three") << key;
    EXPECT_EQ(AgeDecrypted(file, {&own}), "to all three");

    struct Fault {
        std::string text;
        std::string message;
    };
    // Unsupported types are skipped, but a file left with no recipient is refused. A too-small RSA
    // key or a malformed key fails the whole file, with the error naming its line.
    const std::vector<Fault> faults = {
        {"# only\n" + KeyText("ecdsa.pub"), "keys: no recipient in the file"},
        {"\n\n" + KeyText("rsa1024.pub"), "keys line 3: an ssh-rsa key of 1024 bits"},
        {KeyText("ed25519.pub") + "ssh-ed25519 AAAA\n", "keys line 2: malformed SSH key"},
    };
    for (const Fault& fault : faults) {
        try {
            age::ParseRecipients(fault.text, "keys");
            ADD_FAILURE() << fault.text;
        } catch (const age::EAgeError& error) {
            EXPECT_EQ(error.Message().rfind(fault.message, 0), 0u) << error.Message();
        }
    }
}

// Both the PEM and the OpenSSH forms of an ecdsa private key must be refused while parsing. The
// message names the file and lists the supported types.
TEST(AgeSsh, PrivateKeysOfOtherTypesAreRefusedSayingWhichWork) {
    for (const std::string key : {"ecdsa-pem", "ecdsa-openssh"}) {
        try {
            OpenKey(key);
            ADD_FAILURE() << key << " accepted";
        } catch (const age::EAgeUnsupportedKey& error) {
            EXPECT_EQ(error.Message().rfind(key + ": unsupported", 0), 0u) << error.Message();
            EXPECT_NE(error.Message().find("ssh-ed25519 and ssh-rsa"), std::string::npos);
        }
    }
}

TEST(AgeSsh, ProtectedIdentityFilesRoundTripAndRefuseAWrongPassphrase) {
    const age::X25519Identity identity = age::X25519Identity::Generate();
    // The identity file is wrapped with passphrase "pw" and scrypt work factor 10. The comment
    // line tests that the wrapped text is parsed like a plain identity file.
    const std::string protectedText =
        age::ProtectIdentityFile("# a comment\n" + identity.Encode() + "\n", "pw", 10);
    EXPECT_TRUE(age::IsProtectedIdentityFile(protectedText));
    const auto recipient = identity.ToRecipient();
    const std::string file = AgeEncrypted("inside", {&recipient});

    const auto opened = age::ParseIdentityFile(protectedText, "key.age", [] { return "pw"; });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(AgeDecrypted(file, {opened[0].get()}), "inside");
    try {
        // The try holds only the parse, so here the wrong passphrase must be caught while reading
        // the file, not later when a file is opened.
        age::ParseIdentityFile(protectedText, "key.age", [] { return "wrong"; });
        ADD_FAILURE() << "opened with a wrong passphrase";
    } catch (const age::EAgeNoMatch& error) {
        EXPECT_EQ(error.Message(), "key.age: wrong passphrase for the protected identity file");
    }
}

} // namespace
