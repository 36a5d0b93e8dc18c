#pragma once

// The user's age keys as the windows keep them: identities (files of age keys, protected or
// not, and SSH private keys, each listed by where it lies) and an address book of other
// people's recipients. Both lists are age recipients files with a "# name" comment above each
// entry, so `age -R` reads them unchanged; identity files made here are created 0600.

#include "age/AgeSsh.h"
#include "app/SecretText.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TStream;

namespace velapp {

// Someone's recipients under one name: every key of a USER.keys file, for instance.
struct AgeContact {
    std::string name;
    std::vector<std::string> recipients;
};

struct AgeIdentityEntry {
    std::string name;
    std::string file;
    // "age1..." or an SSH public key line, one for each key of the file.
    std::vector<std::string> recipients;
    bool isProtected = false;
};

// The user's identities opened for one decryption job. A protected file's passphrase is asked
// only when a file has a stanza of its kind that no key opened before, and at most once.
class AgeIdentitySet {
public:
    // Nothing when the user cancels: the job ends with the exception the asker raises.
    using TAskPassphrase = std::function<SecretText(const AgeIdentityEntry&)>;
    AgeIdentitySet(const std::vector<AgeIdentityEntry>& identities, const TAskPassphrase& ask);
    ~AgeIdentitySet();

    // Raises EAgeNoMatch "no identity matches (identity files tried: ...)" when none opens the
    // file; an identity file that cannot be read raises its error, naming it.
    void Decrypt(TStream& input, TStream& output) const;

private:
    std::vector<std::unique_ptr<age::Identity>> keys_;
    std::vector<std::string> files_;
};

// XDG_DATA_HOME/velkora, else ~/.local/share/velkora.
std::string DefaultAgeKeyFolder();

class AgeKeyStore {
public:
    // Reads the lists the folder holds; a missing one is empty. Raises an Exception naming the
    // list's file and line when one is damaged.
    explicit AgeKeyStore(std::string folder);

    const std::vector<AgeIdentityEntry>& Identities() const { return identities_; }
    const std::vector<AgeContact>& AddressBook() const { return contacts_; }
    std::string IdentitiesFile() const;
    std::string AddressBookFile() const;

    // A new X25519 identity in a file of its own in the folder; protected by the passphrase
    // unless it is empty.
    AgeIdentityEntry CreateIdentity(const std::string& name, const std::string& passphrase);
    // Lists an identity file where it lies: age keys (a protected file asks its passphrase, to
    // learn the recipients) or an SSH private key. Raises an Exception naming the file.
    AgeIdentityEntry ImportIdentity(const std::string& name, const std::string& file,
                                    const age::PassphraseSource& passphrase);
    // Drops the entry from the list; its file stays.
    AgeIdentityEntry RemoveIdentity(std::size_t index);
    // Whether the file is one CreateIdentity made, which only this list knows of.
    bool MadeHere(const AgeIdentityEntry& identity) const;

    // One recipient as age's -r takes it; raises an Exception for a malformed one or one the
    // book already has.
    void AddContact(const std::string& name, const std::string& recipient);
    // Every recipient of a recipients file (a USER.keys file) under one name. SSH keys of types
    // age does not take are skipped; the warnings say which.
    std::vector<std::string> ImportContacts(const std::string& name, const std::string& text,
                                            const std::string& source);
    // The same for a file, named in the warnings by its name without the folder.
    std::vector<std::string> ImportContactsFile(const std::string& name, const std::string& file);
    void RemoveContact(std::size_t index);

private:
    void SaveIdentities() const;
    void SaveContacts() const;
    void RefuseListedFile(const std::string& file) const;
    // The name of a contact holding the key, or nothing.
    const AgeContact* ContactHolding(const std::string& recipient) const;

    std::string folder_;
    std::vector<AgeIdentityEntry> identities_;
    std::vector<AgeContact> contacts_;
};

} // namespace velapp
