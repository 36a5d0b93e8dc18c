// The store of age identities and the address book: its files are read by the real age command
// (-R on the lists, -i on the identity files), made 0600, and read back as written.
#include "app/AgeKeyStore.h"

#include "age/AgeKeyFiles.h"
#include "cli/Processes.h"
#include "platform/Streams.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Gives the permission bits of a file or folder, masked with 0777 so that type and setuid bits
// drop out. A failing stat is recorded as a test failure and then gives the zeroed struct's 0.
unsigned ModeOf(const std::string& name) {
    struct stat info {};
    EXPECT_EQ(::stat(name.c_str(), &info), 0) << name;
    return info.st_mode & 0777;
}

// A recipient from a newly generated X25519 identity whose secret is thrown away, so no identity
// in the store can match it.
std::string NewRecipient() {
    return age::X25519Identity::Generate().ToRecipient().Encode();
}

// A passphrase source that gives the same answer however often it is called. The string is
// captured by copy, so it outlives the argument.
age::PassphraseSource Answering(const std::string& passphrase) {
    return [passphrase] { return passphrase; };
}

// A passphrase source for keys that must not need one. Any call fails the test, and the empty
// answer lets the code under test go on to its own error.
age::PassphraseSource NeverAsked() {
    return []() -> std::string {
        ADD_FAILURE() << "a passphrase was asked";
        return {};
    };
}

// gtest makes a new fixture for each test, so each test gets its own TempDir. The store lives in
// data/velkora under it, a folder the store must create itself, as the 0700 check shows.
class AgeKeyStoreTest : public testing::Test {
protected:
    std::string File(const std::string& name) const { return dir.File(name); }
    std::string Folder() const { return dir.File("data/velkora"); }
    // Outside programs run with the temporary folder as their working directory, so names like
    // "plain" and "shared.age" are found there.
    ProcessSetting In() const { return {.directory = dir.Path().string()}; }

    // Runs a program with empty standard input. A nonzero status is a test failure that shows
    // stderr, and the status is also returned so callers can ASSERT on it.
    int Run(const std::string& program, const std::vector<std::string>& arguments) const {
        const ProcessResult result = RunProgram(program, arguments, "", In());
        EXPECT_EQ(result.status, 0) << program << ": " << result.err;
        return result.status;
    }
    // An ssh-keygen key "NAME" (and "NAME.pub") in the test folder.
    void SshKey(const std::string& name, const std::vector<std::string>& type,
                const std::string& passphrase) const {
        std::vector<std::string> arguments = {"-q", "-N", passphrase, "-C", name, "-f", name};
        // The type options go in front, giving for example ssh-keygen -t rsa -b 2048 -q -N "" -C
        // rsa -f rsa. An empty -N makes a key without a passphrase.
        arguments.insert(arguments.begin(), type.begin(), type.end());
        Run("ssh-keygen", arguments);
    }
    std::string PublicKeyOf(const std::string& name) const {
        const std::string line = ReadAllText(File(name + ".pub"));
        // Keeps the first two fields of the .pub line, the key type and the base64 key, and drops
        // the comment. For "ssh-ed25519 AAAA… ed", the inner find gives the first space and the
        // outer find the second, so the result stops before " ed".
        return line.substr(0, line.find(' ', line.find(' ') + 1));
    }
    // The plain file opened by age -d with the identity, on a terminal for its passphrase.
    std::string OpenedByAge(const std::string& identity, const std::string& file,
                            const std::string& passphrase = {}) const {
        // The old output goes first, so that a failed age run cannot pass by leaving an earlier
        // file to be read back.
        fs::remove(File("opened"));
        // age asks for a passphrase on the terminal, so it runs in a terminal session that is fed
        // the given passphrase as its answer.
        const TerminalSession session = RunProgramOnTerminal(
            "age", {"-d", "-i", identity, "-o", "opened", file}, {passphrase}, In());
        EXPECT_EQ(session.status, 0) << identity << ": " << session.screen;
        return ReadAllText(File("opened"));
    }

    TempDir dir;
};

TEST_F(AgeKeyStoreTest, AgeEncryptsToTheAddressBookAndEachKeyOpensIt) {
    SshKey("ed", {"-t", "ed25519"}, "");
    SshKey("rsa", {"-t", "rsa", "-b", "2048"}, "");
    SshKey("ec", {"-t", "ecdsa"}, "");
    // Declared outside the block so the recipient outlives the first store, which is gone before
    // the folder is read again.
    std::string alice;
    {
        velapp::AgeKeyStore store(Folder());
        alice = store.CreateIdentity("Alice", "").recipients.at(0);
        // The blanks around the key are trimmed, since the reread below expects exactly alice.
        store.AddContact("Alice", " " + alice + " ");
        // A USER.keys file: every key under one name, other types left out with a warning.
        const auto warnings =
            store.ImportContacts("Bob",
                                 ReadAllText(File("ec.pub")) + ReadAllText(File("ed.pub")) +
                                     ReadAllText(File("rsa.pub")),
                                 "bob.keys");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("bob.keys line 1: ignored: unsupported SSH key type"),
                  std::string::npos)
            << warnings[0];
    }
    const velapp::AgeKeyStore reread(Folder());
    ASSERT_EQ(reread.AddressBook().size(), 2u);
    EXPECT_EQ(reread.AddressBook()[0].name, "Alice");
    EXPECT_EQ(reread.AddressBook()[0].recipients, std::vector<std::string>{alice});
    EXPECT_EQ(reread.AddressBook()[1].name, "Bob");
    EXPECT_EQ(reread.AddressBook()[1].recipients.size(), 2u);
    // Keys keep their import order, so with the ECDSA line dropped, the ed25519 key comes first.
    EXPECT_EQ(reread.AddressBook()[1].recipients[0].substr(0, 11), "ssh-ed25519");
    // The "# Bob" header is followed straight away by Bob's first key, so each name is written as
    // a "# NAME" line above its keys.
    EXPECT_EQ(ReadAllText(reread.AddressBookFile()).find("# Bob\nssh-ed25519 "),
              ReadAllText(reread.AddressBookFile()).find("# Bob\n"));

    const std::string plain = "for Alice and Bob\n";
    WriteAllText(File("plain"), plain);
    // age -R reads the address book as a recipients file, so the "# NAME" lines must be comments
    // that age accepts.
    ASSERT_EQ(Run("age", {"-R", reread.AddressBookFile(), "-o", "shared.age", "plain"}), 0);
    // Each kind of identity opens the file: the store's own X25519 key and Bob's plain ed25519 and
    // RSA keys.
    for (const std::string& identity : {reread.Identities().at(0).file, File("ed"), File("rsa")})
        EXPECT_EQ(OpenedByAge(identity, "shared.age"), plain) << identity;

    // The identities list holds the user's own recipients: age -R encrypts to oneself.
    ASSERT_EQ(Run("age", {"-R", reread.IdentitiesFile(), "-o", "own.age", "plain"}), 0);
    EXPECT_EQ(OpenedByAge(reread.Identities().at(0).file, "own.age"), plain);
}

TEST_F(AgeKeyStoreTest, NewIdentitiesAre0600FromTheStartAndProtectedOnesOpenInAge) {
    // With umask 0, plain creation would leave files 0666 and folders 0777. The 0600 and 0700
    // checks below therefore show that the store sets the modes itself.
    const mode_t old = ::umask(0);
    velapp::AgeKeyStore store(Folder());
    const auto plainEntry = store.CreateIdentity("Plain key", "");
    // The same name may be used twice. The two entries are told apart by their files, which are
    // checked below to differ.
    const auto secured = store.CreateIdentity("Plain key", "a long identity secret");
    ::umask(old);
    const velapp::AgeKeyStore reread(Folder());
    ASSERT_EQ(reread.Identities().size(), 2u);
    const auto& unprotected = reread.Identities()[0];
    const auto& isProtected = reread.Identities()[1];
    EXPECT_EQ(unprotected.file, plainEntry.file);
    EXPECT_EQ(isProtected.file, secured.file);
    EXPECT_NE(unprotected.file, isProtected.file);
    EXPECT_FALSE(unprotected.isProtected);
    EXPECT_TRUE(isProtected.isProtected);
    EXPECT_EQ(isProtected.name, "Plain key");
    // MadeHere holds for identities that CreateIdentity wrote, while the imported ones in the next
    // test report false.
    EXPECT_TRUE(reread.MadeHere(isProtected));
    for (const std::string& file : {unprotected.file, isProtected.file, reread.IdentitiesFile()})
        EXPECT_EQ(ModeOf(file), 0600u) << file;
    EXPECT_EQ(ModeOf(Folder()), 0700u);

    // age-keygen -y gives the recipient the list shows.
    const ProcessResult derived = RunProgram("age-keygen", {"-y", unprotected.file});
    // age-keygen -y prints the recipient with a line feed, which the list stores without.
    EXPECT_EQ(derived.out, unprotected.recipients.at(0) + "\n");
    // Opened below with the passphrase given to CreateIdentity, through age itself.
    EXPECT_TRUE(age::IsProtectedIdentityFile(ReadAllText(isProtected.file)));
    WriteAllText(File("plain"), "to the protected key");
    ASSERT_EQ(Run("age", {"-r", isProtected.recipients.at(0), "-o", "p.age", "plain"}), 0);
    EXPECT_EQ(OpenedByAge(isProtected.file, "p.age", "a long identity secret"),
              "to the protected key");
}

TEST_F(AgeKeyStoreTest, ImportedIdentitiesStayWhereTheyAreWithTheirRecipients) {
    SshKey("ed", {"-t", "ed25519"}, "");
    SshKey("edp", {"-t", "ed25519"}, "key secret");
    SshKey("rsap", {"-t", "rsa", "-b", "2048"}, "key secret");
    SshKey("pem", {"-t", "rsa", "-b", "2048", "-m", "PEM"}, "key secret");
    Run("age-keygen", {"-o", "age.txt"});
    // This output ends in a line feed, which the cases below cut off.
    const std::string ageRecipient = RunProgram("age-keygen", {"-y", File("age.txt")}).out;
    WriteAllText(File("age-protected.age"),
                 age::ProtectIdentityFile(ReadAllText(File("age.txt")), "file secret", 10));

    // One row per kind of identity. Only the age-protected file and the PEM key get an answer,
    // because a PEM key must be unlocked to find its public key. NeverAsked enforces the rest.
    const struct {
        std::string file;
        std::string recipient;
        bool isProtected;
        std::string passphrase; // empty: never asked
    } cases[] = {
        {"age.txt", ageRecipient.substr(0, ageRecipient.size() - 1), false, ""},
        {"age-protected.age", ageRecipient.substr(0, ageRecipient.size() - 1), true, "file secret"},
        {"ed", PublicKeyOf("ed"), false, ""},
        // An OpenSSH key shows its public key without its passphrase.
        {"edp", PublicKeyOf("edp"), true, ""},
        {"rsap", PublicKeyOf("rsap"), true, ""},
        {"pem", PublicKeyOf("pem"), true, "key secret"},
    };
    velapp::AgeKeyStore store(Folder());
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.file);
        // An empty name makes the store name the entry after the file, as the name check below
        // shows.
        const auto entry = store.ImportIdentity(
            "", File(expected.file),
            expected.passphrase.empty() ? NeverAsked() : Answering(expected.passphrase));
        EXPECT_EQ(entry.name, expected.file);
        // The file is referred to where it is, not copied into the store's folder.
        EXPECT_EQ(entry.file, File(expected.file));
        EXPECT_EQ(entry.recipients, std::vector<std::string>{expected.recipient});
        EXPECT_EQ(entry.isProtected, expected.isProtected);
        EXPECT_FALSE(store.MadeHere(entry));
    }
    const velapp::AgeKeyStore reread(Folder());
    ASSERT_EQ(reread.Identities().size(), std::size(cases));
    // The fourth row, the passphrase-protected ed25519 key, keeps its recipient and protected flag
    // across a reread. Nothing is there to ask for a passphrase.
    EXPECT_EQ(reread.Identities()[3].recipients, store.Identities()[3].recipients);
    EXPECT_TRUE(reread.Identities()[3].isProtected);

    // Removing from the list leaves the file alone.
    const auto removed = store.RemoveIdentity(0);
    EXPECT_EQ(removed.file, File("age.txt"));
    EXPECT_TRUE(fs::exists(File("age.txt")));
    // A fresh store over the folder shows that the removal reached the list file.
    EXPECT_EQ(velapp::AgeKeyStore(Folder()).Identities().size(), std::size(cases) - 1);
}

TEST_F(AgeKeyStoreTest, RefusesBadKeysAndChangesNothing) {
    SshKey("ec", {"-t", "ecdsa"}, "");
    SshKey("small", {"-t", "rsa", "-b", "1024"}, "");
    WriteAllText(File("protected.age"),
                 age::ProtectIdentityFile(age::X25519Identity::Generate().Encode(), "right", 10));
    WriteAllText(File("junk"), "not a key\n");
    velapp::AgeKeyStore store(Folder());
    const std::string carol = NewRecipient();
    store.AddContact("Carol", carol);
    // A snapshot of the book holding only Carol, to show that every failed call below leaves it
    // byte for byte the same.
    const std::string book = ReadAllText(store.AddressBookFile());

    EXPECT_THROW(store.AddContact("Dan", "age1notakey"), age::EAgeError);
    EXPECT_THROW(store.AddContact("Dan", ReadAllText(File("ec.pub"))), age::EAgeUnsupportedKey);
    // A 1024-bit RSA key is refused as a plain EAgeError, not as an unsupported type.
    EXPECT_THROW(store.AddContact("Dan", ReadAllText(File("small.pub"))), age::EAgeError);
    EXPECT_THROW(store.AddContact("", NewRecipient()), Exception);
    try {
        // A known key is refused under any other name, and the message names the contact that
        // already has it.
        store.AddContact("Carol again", carol);
        ADD_FAILURE() << "a key listed twice";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "the address book has this key already, as \"Carol\"");
    }
    // When no line is usable, importing throws rather than warning, because the single ECDSA key
    // would leave Eve with nothing.
    EXPECT_THROW(store.ImportContacts("Eve", ReadAllText(File("ec.pub")), "eve.keys"),
                 age::EAgeError);
    EXPECT_EQ(ReadAllText(store.AddressBookFile()), book);

    // A wrong passphrase for a protected age identity is reported as no match.
    EXPECT_THROW(store.ImportIdentity("", File("protected.age"), Answering("wrong")),
                 age::EAgeNoMatch);
    EXPECT_THROW(store.ImportIdentity("", File("junk"), NeverAsked()), age::EAgeError);
    EXPECT_THROW(store.ImportIdentity("", File("ec"), NeverAsked()), age::EAgeUnsupportedKey);
    EXPECT_THROW(store.ImportIdentity("", File("missing"), NeverAsked()), Exception);
    EXPECT_TRUE(store.Identities().empty());
    // No failed import creates the identities file.
    EXPECT_FALSE(fs::exists(store.IdentitiesFile()));
    // The 1024-bit RSA key is taken as an identity although it is refused as a contact. Importing
    // the same file again, even under another name, throws.
    store.ImportIdentity("", File("small"), NeverAsked());
    EXPECT_THROW(store.ImportIdentity("again", File("small"), NeverAsked()), Exception);
}

TEST_F(AgeKeyStoreTest, ADamagedListNamesItsFileAndLine) {
    fs::create_directories(Folder());
    const velapp::AgeKeyStore empty(Folder());
    EXPECT_TRUE(empty.AddressBook().empty());
    WriteAllText(empty.AddressBookFile(),
                 "# Frank\n" + NewRecipient() + "\n\n# Grace\n" + "age1broken\n");
    try {
        const velapp::AgeKeyStore store(Folder());
        ADD_FAILURE() << "a damaged address book was read";
    } catch (const Exception& error) {
        // find == 0 means the message starts with the book's path and the line number.
        EXPECT_EQ(std::string(error.what()).find(empty.AddressBookFile() + " line 5: "), 0u)
            << error.what();
    }
    fs::remove(empty.AddressBookFile());
    WriteAllText(empty.IdentitiesFile(), "# Nameless\n" + NewRecipient() + "\n");
    // The identities list is checked on reading as well, so a handwritten one of this shape makes
    // the constructor throw.
    EXPECT_THROW(velapp::AgeKeyStore{Folder()}, Exception);
}

// Decrypts a file on disk with the set into memory and returns the plain bytes. Errors from
// Decrypt reach the caller.
std::string DecryptedWith(const velapp::AgeIdentitySet& identities, const std::string& file) {
    TFileStream input(file, fmOpenRead);
    TMemoryStream output;
    identities.Decrypt(input, output);
    return {reinterpret_cast<const char*>(output.Memory()),
            static_cast<std::size_t>(output.Size())};
}

TEST_F(AgeKeyStoreTest, DecryptionAsksAProtectedIdentityOnlyForItsKindOfFileAndOnce) {
    SshKey("ed", {"-t", "ed25519"}, "");
    const age::X25519Identity secured = age::X25519Identity::Generate();
    WriteAllText(File("secured.age"),
                 age::ProtectIdentityFile(secured.Encode() + "\n", "right", 10));
    velapp::AgeKeyStore store(Folder());
    store.ImportIdentity("secured", File("secured.age"), Answering("right"));
    const std::string own = store.CreateIdentity("own", "").recipients.at(0);
    store.ImportIdentity("ed", File("ed"), NeverAsked());
    int asked = 0;
    // Builds a new set on every call, with a callback that may only be asked about "secured" and
    // counts each question. Because asked is shared across sets, a count that stays at 1 shows
    // that later files never asked.
    const auto identities = [&](const std::string& passphrase) {
        return velapp::AgeIdentitySet(store.Identities(), [&asked, passphrase](const auto& entry) {
            EXPECT_EQ(entry.name, "secured");
            ++asked;
            return velapp::SecretText(passphrase);
        });
    };
    WriteAllText(File("plain"), "payload");
    const std::string stranger = NewRecipient();
    // The four files cover four cases: the protected key plus a stranger, the SSH key plus a
    // stranger, the store's own key, and a stranger alone.
    Run("age",
        {"-r", stranger, "-r", secured.ToRecipient().Encode(), "-o", "secured-file.age", "plain"});
    Run("age", {"-R", File("ed.pub"), "-r", stranger, "-o", "ssh-file.age", "plain"});
    Run("age", {"-r", own, "-o", "own-file.age", "plain"});
    Run("age", {"-r", stranger, "-o", "stranger-file.age", "plain"});

    EXPECT_EQ(DecryptedWith(identities("right"), File("secured-file.age")), "payload");
    EXPECT_EQ(asked, 1);
    // Keys without a passphrase are tried first, and an SSH file asks nothing of an age key.
    EXPECT_EQ(DecryptedWith(identities("right"), File("ssh-file.age")), "payload");
    EXPECT_EQ(DecryptedWith(identities("right"), File("own-file.age")), "payload");
    EXPECT_EQ(asked, 1);
    try {
        DecryptedWith(identities("right"), File("stranger-file.age"));
        ADD_FAILURE() << "a stranger's file opened";
    } catch (const age::EAgeNoMatch& error) {
        // The tried order puts unprotected keys first, then the protected one. The own key
        // (Identities()[1], created second) comes first, then ed, and secured.age, imported first,
        // comes last.
        EXPECT_EQ(error.Message(),
                  "no identity matches (identity files tried: " + store.Identities()[1].file +
                      ", " + File("ed") + ", " + File("secured.age") + ")");
    }
    // A wrong passphrase leaves no identity that matches.
    EXPECT_THROW(DecryptedWith(identities("wrong"), File("secured-file.age")), age::EAgeNoMatch);
}

TEST(AgeKeyFolder, FollowsXdgDataHome) {
    // The variable is saved and restored, so other tests in the run see the environment as it was.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string restore = saved != nullptr ? saved : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(velapp::DefaultAgeKeyFolder(), "/data/home/velkora");
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(velapp::DefaultAgeKeyFolder(),
              std::string(std::getenv("HOME")) + "/.local/share/velkora");
    if (saved != nullptr)
        ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace
