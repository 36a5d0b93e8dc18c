/*
 * Keeps two line lists in one folder, the identities list and the address book, in the layout `age
 * -R` reads. The constructor parses both with ReadBlocks into identities_ and contacts_. Every
 * change edits a vector, then SaveIdentities or SaveContacts rewrites that whole file, so vector
 * and file agree after each call that succeeds. Identity entries hold a file's path, its
 * recipients and whether it is protected; AgeIdentitySet wraps each in an IdentityFileOnDemand,
 * which reads its file only when a stanza could be its own. Contacts count as duplicates when
 * their key parts match.
 */
#include "app/AgeKeyStore.h"

#include "age/AgeFile.h"
#include "age/AgeKeyFiles.h"
#include "app/SecretText.h"
#include "platform/Streams.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace velapp {

namespace {

namespace fs = std::filesystem;

constexpr char kIdentitiesList[] = "identities.txt";
constexpr char kAddressBook[] = "address-book.txt";
constexpr char kIdentityFolder[] = "identities";
// Prefix of the comment that holds an entry's file path; the constructor cuts it off with sizeof
// minus one, leaving the terminating NUL out of the count.
constexpr char kFileNote[] = "file: ";
// A comment equal to this marks an entry as protected, so AgeIdentitySet can order it after
// unprotected ones without opening the file.
constexpr char kProtectedNote[] = "protected";
// Key files are small; a larger one is a mistake, read no further.
constexpr int64_t kKeyFileLimit = int64_t{1} << 20;

// Its lines are comments. The blank line each BlockText starts with closes them into a block
// without recipients, which ReadBlocks drops, so the header never becomes the first entry's name.
constexpr char kIdentitiesHeader[] =
    "# Velkora's age identities: each entry names the identity file of its recipients. The\n"
    "# recipients are yours, so `age -R` on this file encrypts to yourself.\n";
constexpr char kAddressBookHeader[] =
    "# Velkora's address book: other people's age recipients and SSH keys under their names.\n"
    "# `age -R` on this file encrypts to everyone in it.\n";

// A list's entry as written: comments (the name first), then its recipient lines.
struct ListBlock {
    // Comment texts without their "#" or "# "; comments before a recipient line belong to that
    // entry.
    std::vector<std::string> comments;
    std::vector<std::string> recipients;
    // Number of the block's first recipient line, for the constructor's error message.
    int line = 0;
};

// Names are written as one "# name" line; a line break would start a new line that ReadBlocks
// could read as a recipient or a second comment.
std::string WithoutLineBreaks(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// The key of a recipient line without an SSH key's comment: what makes two lines the same key.
std::string KeyPart(const std::string& recipient) {
    // Cut at the second space: "ssh-rsa AAAA alice@host" gives "ssh-rsa AAAA". A line with one
    // space or none, such as "age1...", is kept whole, since substr with npos takes the rest.
    const std::size_t space = recipient.find(' ');
    return recipient.substr(0, space == std::string::npos ? space : recipient.find(' ', space + 1));
}

SecretText ReadWholeFile(const std::string& name) {
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    const int64_t size = file.Size();
    // Checked before the buffer is sized, so an oversized file never allocates its size.
    if (size > kKeyFileLimit)
        throw Exception(name + ": too large for a key file");
    std::string text(static_cast<std::size_t>(size), '\0');
    file.ReadBytes(text.data(), text.size());
    return SecretText(std::move(text));
}

// Each entry of a list; every recipient line must be one age takes.
std::vector<ListBlock> ReadBlocks(const std::string& text, const std::string& source) {
    std::vector<ListBlock> blocks;
    ListBlock current;
    // Keeps the block only when it has recipients, and starts a fresh one either way, so comments
    // with no recipient line after them are dropped.
    const auto close = [&] {
        if (!current.recipients.empty())
            blocks.push_back(current);
        current = {};
    };
    std::size_t start = 0;
    // Lines are numbered from 1. A last line without a line feed is handled by the min with the
    // size, and a final line feed adds no empty line, since start then equals the size.
    for (int number = 1; start < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            close();
        } else if (line[0] == '#') {
            // A comment after recipient lines starts the next entry, so blocks need no blank line
            // between them.
            if (!current.recipients.empty())
                close();
            const std::size_t from = line.size() > 1 && line[1] == ' ' ? 2 : 1;
            current.comments.push_back(line.substr(from));
        } else {
            // Every recipient line is checked here, so a damaged list fails with its file and line
            // in the message.
            try {
                age::ParseRecipient(line);
            } catch (const age::EAgeError& error) {
                throw Exception(source + " line " + std::to_string(number) + ": " +
                                error.Message());
            }
            if (current.recipients.empty())
                current.line = number;
            current.recipients.push_back(line);
        }
    }
    close();
    return blocks;
}

std::vector<ListBlock> ReadList(const std::string& name) {
    // A list that does not exist yet reads as empty; the first save creates it.
    if (!fs::exists(name))
        return {};
    return ReadBlocks(PlainSecretCopy(ReadWholeFile(name).Text()).Text(), name);
}

std::string BlockText(const std::vector<std::string>& comments,
                      const std::vector<std::string>& recipients) {
    // The leading blank line separates entries; ReadBlocks closes the previous entry at it.
    std::string text = "\n";
    for (const std::string& comment : comments)
        text += "# " + comment + "\n";
    for (const std::string& recipient : recipients)
        text += recipient + "\n";
    return text;
}

void MakePrivateFolder(const fs::path& folder) {
    // Parents get the default mode. Only the last folder is made with 0700, and one that exists
    // already is accepted with its mode unchanged.
    fs::create_directories(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw EFCreateError(folder.string(), errno);
}

// Written whole or not at all, readable by the user alone.
void WritePrivateFile(const std::string& name, const std::string& text,
                      TSafeFileStream::TReplace replace) {
    // WriteNewIdentityFile passes kKeepExisting and treats an EFileExists from here as a name
    // already taken.
    TSafeFileStream file(name, nullptr, TSafeFileStream::kOwnerOnly, replace);
    file.WriteBytes(text.data(), text.size());
    file.Commit();
}

// A file name from a person's name: letters, digits, "-" and "_" kept.
std::string FileStem(const std::string& name) {
    // Each byte std::isalnum rejects, other than "-" and "_", becomes "-": "Ann Lee" gives
    // "Ann-Lee". "!!" gives "--", which is all dashes and so becomes "identity".
    std::string stem;
    for (const char c : name)
        stem += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '-';
    return stem.empty() || stem.find_first_not_of('-') == std::string::npos ? "identity" : stem;
}

// The file is created where no file of its name exists; "-2", "-3" ... tell them apart.
std::string WriteNewIdentityFile(const fs::path& folder, const std::string& stem,
                                 const std::string& extension, const std::string& text) {
    // Tries "alice.key", then "alice-2.key", "alice-3.key" and so on until a name is free; any
    // error other than EFileExists leaves the loop by propagating.
    for (int number = 1;; ++number) {
        // Appended piece by piece: GCC's -O3 warns of a restrict overlap in a chain of +.
        std::string fileName = stem;
        if (number > 1)
            fileName.append("-").append(std::to_string(number));
        fileName.append(extension);
        std::string name = (folder / fileName).string();
        try {
            WritePrivateFile(name, text, TSafeFileStream::kKeepExisting);
            return name;
        } catch (const EFileExists&) {
        }
    }
}

std::vector<std::string> RecipientsOfAgeKeys(const std::string& text, const std::string& source) {
    // One recipient per identity in the text, in the file's order.
    std::vector<std::string> recipients;
    for (const auto& identity : age::ParseIdentities(text, source))
        recipients.push_back(identity.ToRecipient().Encode());
    return recipients;
}

// What an identity file encrypts to, and whether it is protected.
AgeIdentityEntry DescribeIdentityFile(const std::string& file,
                                      const age::PassphraseSource& passphrase) {
    const PlainSecretCopy text(ReadWholeFile(file).Text());
    AgeIdentityEntry entry;
    entry.file = file;
    // Three kinds. An SSH private key gives one recipient, its public key line. A protected age
    // file is opened with the passphrase to learn its recipients. Anything else is parsed as plain
    // age identities and fails with the parser's error.
    if (age::IsSshPrivateKey(text.Text())) {
        entry.isProtected =
            age::NamingSource(file, [&] { return age::IsProtectedSshKey(text.Text()); });
        entry.recipients = {age::SshPublicKeyOf(text.Text(), file, passphrase)};
    } else if (age::IsProtectedIdentityFile(text.Text())) {
        entry.isProtected = true;
        // The opened text is held only while its recipients are read.
        const PlainSecretCopy plain(age::UnprotectIdentityFile(text.Text(), file, passphrase));
        entry.recipients = RecipientsOfAgeKeys(plain.Text(), file);
    } else {
        entry.recipients = RecipientsOfAgeKeys(text.Text(), file);
    }
    return entry;
}

// An identity file read only when a file may be for it: its passphrase is asked then, once.
class IdentityFileOnDemand : public age::Identity {
public:
    // Keeps its own copy of the entry and the asker, so it does not depend on the vector
    // AgeIdentitySet was built from.
    IdentityFileOnDemand(AgeIdentityEntry entry, AgeIdentitySet::TAskPassphrase ask)
        : entry_(std::move(entry)), ask_(std::move(ask)) {}

    std::optional<age::FileKey> Unwrap(const std::vector<age::Stanza>& stanzas) const override {
        // The type check comes first, so a file whose keys cannot match any stanza is never read
        // and its passphrase never asked.
        if (!ForThisFile(stanzas))
            return std::nullopt;
        // opened_ is filled only when parsing succeeds; if it throws, the next Unwrap reads the
        // file and asks again.
        if (!opened_) {
            const PlainSecretCopy text(ReadWholeFile(entry_.file).Text());
            opened_.emplace(age::ParseIdentityFile(
                text.Text(), entry_.file, [this] { return std::string(ask_(entry_).Text()); }));
        }
        // Keys are tried in file order, and the first file key found is returned.
        for (const auto& key : *opened_)
            if (auto fileKey = key->Unwrap(stanzas))
                return fileKey;
        return std::nullopt;
    }

private:
    // Whether a stanza is of a type the file's keys take: "X25519" for "age1...", else the SSH
    // key's own type.
    bool ForThisFile(const std::vector<age::Stanza>& stanzas) const {
        // "ssh-ed25519 AAAA... bob" gives "ssh-ed25519", and every "age1..." recipient gives
        // "X25519". A stanza with no arguments makes at throw std::out_of_range.
        for (const std::string& recipient : entry_.recipients) {
            const std::string type =
                recipient.starts_with("age1") ? "X25519" : recipient.substr(0, recipient.find(' '));
            for (const age::Stanza& stanza : stanzas)
                if (stanza.arguments.at(0) == type)
                    return true;
        }
        return false;
    }

    AgeIdentityEntry entry_;
    AgeIdentitySet::TAskPassphrase ask_;
    // Empty until the first matching stanza. It is mutable because Unwrap is const but caches the
    // parsed keys.
    mutable std::optional<std::vector<std::unique_ptr<age::Identity>>> opened_;
};

} // namespace

AgeIdentitySet::AgeIdentitySet(const std::vector<AgeIdentityEntry>& identities,
                               const TAskPassphrase& ask) {
    // Keys that need no passphrase come first, so that none is asked when one of them opens.
    std::vector<const AgeIdentityEntry*> ordered;
    ordered.reserve(identities.size());
    for (const AgeIdentityEntry& identity : identities)
        ordered.push_back(&identity);
    // stable_partition keeps the list's order within the unprotected group and within the
    // protected group.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const AgeIdentityEntry* identity) { return !identity->isProtected; });
    for (const AgeIdentityEntry* identity : ordered) {
        keys_.push_back(std::make_unique<IdentityFileOnDemand>(*identity, ask));
        // files_ runs parallel to keys_ in the same order, for the error that names the files
        // tried.
        files_.push_back(identity->file);
    }
}

AgeIdentitySet::~AgeIdentitySet() = default;

void AgeIdentitySet::Decrypt(TStream& input, TStream& output) const {
    age::DecryptWithIdentityFiles(input, output, keys_, files_);
}

std::string DefaultAgeKeyFolder() {
    // XDG_DATA_HOME counts only when it is absolute; a relative or empty value falls back to HOME.
    // Without HOME the result is the relative path ".local/share/velkora".
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return (fs::path(data) / "velkora").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr ? home : "") / ".local/share/velkora").string();
}

AgeKeyStore::AgeKeyStore(std::string folder) : folder_(std::move(folder)) {
    for (ListBlock& block : ReadList(IdentitiesFile())) {
        AgeIdentityEntry entry;
        entry.recipients = std::move(block.recipients);
        // A "file: " comment gives the path and a "protected" comment sets the flag, wherever they
        // stand. Any other comment names the entry only when it is the first; the rest are
        // ignored.
        for (std::size_t i = 0; i < block.comments.size(); ++i) {
            const std::string& comment = block.comments[i];
            if (comment.starts_with(kFileNote))
                entry.file = comment.substr(sizeof kFileNote - 1);
            else if (comment == kProtectedNote)
                entry.isProtected = true;
            else if (i == 0)
                entry.name = comment;
        }
        // An entry without a file cannot be opened, so the whole store refuses to load.
        if (entry.file.empty())
            throw Exception(IdentitiesFile() + " line " + std::to_string(block.line) +
                            ": no \"# file:\" line names the identity file of this entry");
        identities_.push_back(std::move(entry));
    }
    // An address book entry's name is its first comment, or empty when it has none.
    for (ListBlock& block : ReadList(AddressBookFile()))
        contacts_.push_back(
            {block.comments.empty() ? std::string() : block.comments[0], block.recipients});
}

std::string AgeKeyStore::IdentitiesFile() const {
    return (fs::path(folder_) / kIdentitiesList).string();
}

std::string AgeKeyStore::AddressBookFile() const {
    return (fs::path(folder_) / kAddressBook).string();
}

AgeIdentityEntry AgeKeyStore::CreateIdentity(const std::string& name,
                                             const std::string& passphrase) {
    const age::X25519Identity identity = age::X25519Identity::Generate();
    const std::string recipient = identity.ToRecipient().Encode();
    // The file holds a "# public key:" comment with the recipient, then the secret key.
    const PlainSecretCopy plain("# public key: " + recipient + "\n" + identity.Encode() + "\n");
    const bool isProtected = !passphrase.empty();
    const fs::path folder = fs::path(folder_) / kIdentityFolder;
    // The store folder and its identities folder are both made 0700 before the key file is written
    // into them.
    MakePrivateFolder(folder_);
    MakePrivateFolder(folder);
    const std::string entryName = WithoutLineBreaks(name.empty() ? "identity" : name);
    // A protected key gets ".age" and holds ProtectIdentityFile's output; an unprotected one gets
    // ".key" and the plain text.
    const std::string file = WriteNewIdentityFile(
        folder, FileStem(entryName), isProtected ? ".age" : ".key",
        isProtected ? age::ProtectIdentityFile(plain.Text(), passphrase) : plain.Text());
    // The key file is written before the list is saved, so a failing save leaves the file in the
    // folder with no entry.
    identities_.push_back({entryName, file, {recipient}, isProtected});
    SaveIdentities();
    return identities_.back();
}

AgeIdentityEntry AgeKeyStore::ImportIdentity(const std::string& name, const std::string& file,
                                             const age::PassphraseSource& passphrase) {
    // An absolute, lexically normal path, so "./k" and "dir/../k" compare equal in
    // RefuseListedFile; symbolic links are not resolved.
    const std::string path = fs::absolute(file).lexically_normal().string();
    // The path is stored as one "# file: " comment line, which a line break would split.
    if (path.find('\n') != std::string::npos)
        throw Exception(path + ": a file whose name has a line break cannot be listed");
    // Checked before the file is read, so a file listed already asks no passphrase.
    RefuseListedFile(path);
    AgeIdentityEntry entry = DescribeIdentityFile(path, passphrase);
    // Without a name given, the file's own name is used.
    entry.name = WithoutLineBreaks(name.empty() ? fs::path(path).filename().string() : name);
    identities_.push_back(std::move(entry));
    SaveIdentities();
    return identities_.back();
}

AgeIdentityEntry AgeKeyStore::RemoveIdentity(std::size_t index) {
    // at throws std::out_of_range for a bad index before anything changes; the copy outlives the
    // erase.
    AgeIdentityEntry removed = identities_.at(index);
    identities_.erase(identities_.begin() + static_cast<std::ptrdiff_t>(index));
    SaveIdentities();
    return removed;
}

bool AgeKeyStore::MadeHere(const AgeIdentityEntry& identity) const {
    // A lexical comparison of the file's folder with folder_/identities, where CreateIdentity
    // writes.
    return fs::path(identity.file).parent_path() == fs::path(folder_) / kIdentityFolder;
}

void AgeKeyStore::AddContact(const std::string& name, const std::string& recipient) {
    std::string line = recipient;
    // Leading blanks are cut, and trailing blanks and line ends, so a pasted line with its line
    // feed is accepted.
    line.erase(0, line.find_first_not_of(" \t"));
    line.erase(line.find_last_not_of(" \t\r\n") + 1);
    if (name.empty())
        throw Exception("give the recipient a name");
    // Throws the parser's error for a line age does not take, and nothing is stored.
    age::ParseRecipient(line);
    // Matching by key part, so the same SSH key under another comment counts as present.
    if (const AgeContact* holder = ContactHolding(line))
        throw Exception("the address book has this key already, as \"" + holder->name + "\"");
    contacts_.push_back({WithoutLineBreaks(name), {line}});
    SaveContacts();
}

std::vector<std::string> AgeKeyStore::ImportContacts(const std::string& name,
                                                     const std::string& text,
                                                     const std::string& source) {
    if (name.empty())
        throw Exception("give the recipients a name");
    age::RecipientList list = age::ParseRecipients(text, source);
    AgeContact contact{WithoutLineBreaks(name), {}};
    // A key already in the book becomes a warning showing its first 24 characters rather than an
    // error, so the file's other keys are still added.
    for (const std::string& line : list.lines) {
        if (const AgeContact* holder = ContactHolding(line))
            list.warnings.push_back(source + ": " + KeyPart(line).substr(0, 24) +
                                    "... is in the address book already, as \"" + holder->name +
                                    "\"");
        else
            contact.recipients.push_back(line);
    }
    // Nothing is saved when every key was in the book already.
    if (contact.recipients.empty())
        throw Exception(source + ": every key of the file is in the address book already");
    contacts_.push_back(std::move(contact));
    SaveContacts();
    return list.warnings;
}

std::vector<std::string> AgeKeyStore::ImportContactsFile(const std::string& name,
                                                         const std::string& file) {
    return ImportContacts(name, PlainSecretCopy(ReadWholeFile(file).Text()).Text(),
                          fs::path(file).filename().string());
}

void AgeKeyStore::RemoveContact(std::size_t index) {
    contacts_.erase(contacts_.begin() + static_cast<std::ptrdiff_t>(index));
    SaveContacts();
}

void AgeKeyStore::SaveIdentities() const {
    std::string text = kIdentitiesHeader;
    for (const AgeIdentityEntry& identity : identities_) {
        // The name comes first, because the constructor takes only the first comment as a name.
        std::vector<std::string> comments = {identity.name, kFileNote + identity.file};
        if (identity.isProtected)
            comments.emplace_back(kProtectedNote);
        text += BlockText(comments, identity.recipients);
    }
    // The folder is made first, since a save may run before any identity file exists.
    MakePrivateFolder(folder_);
    WritePrivateFile(IdentitiesFile(), text, TSafeFileStream::kReplaceExisting);
}

void AgeKeyStore::SaveContacts() const {
    std::string text = kAddressBookHeader;
    for (const AgeContact& contact : contacts_)
        text += BlockText({contact.name}, contact.recipients);
    MakePrivateFolder(folder_);
    WritePrivateFile(AddressBookFile(), text, TSafeFileStream::kReplaceExisting);
}

void AgeKeyStore::RefuseListedFile(const std::string& file) const {
    // Exact string comparison, which is why ImportIdentity normalizes the path first.
    for (const AgeIdentityEntry& identity : identities_)
        if (identity.file == file)
            throw Exception(file + ": listed already, as \"" + identity.name + "\"");
}

const AgeContact* AgeKeyStore::ContactHolding(const std::string& recipient) const {
    // Linear search over every line of every contact; the pointer it returns stays valid only
    // until contacts_ grows.
    for (const AgeContact& contact : contacts_)
        for (const std::string& line : contact.recipients)
            if (KeyPart(line) == KeyPart(recipient))
                return &contact;
    return nullptr;
}

} // namespace velapp
