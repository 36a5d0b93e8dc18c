#pragma once

#include "ui/CommandLine.h"

#include <QString>
#include <QStringList>

#include <span>
#include <string>

class TPrompts;
class TVkDE;

// What a file named on the command line is, and so the page it opens on.
enum class TCommandLineFileKind {
    AgeRecipientsFile, // an age file made for recipients, not a passphrase: the Asymmetric
                       // page's selection with its age method
    SymmetricFile, // a passphrase's age file whatever its name, .vb .vbc ... .vric, or any other
                   // file: the Symmetric page's selection
    SymmetricText, // .vb64 ... .vric64: the Symmetric page's cipher-text pane
    RsaFile,       // .rsa: the Asymmetric page's selection
    Digest,        // .md5 .sha1 .lmd .elf with no file of its name beside it: a message's digest,
                   // the Hash page's digest to verify against
    ChecksumList,  // a checksum list, or a digest file beside its file: the "Hashing files" page,
                   // ready to verify it
    Signature,     // a detached signature beside the file it signs: the Signatures page, ready to
                   // verify it
};

TCommandLineFileKind CommandLineFileKind(const QString& fileName);

// The Symmetric page's cipher method that opens the file: "age (passphrase)" for an age file,
// else the method whose extension it carries (".vdc" and ".vdc64" both give DES (CBC)); -1 for
// none.
int CipherMethodOfFile(const QString& fileName);

// Opens the files on the page that fits the first of them, with a log line naming them, and
// starts no work: the user chooses the command. A file that cannot be read gets the error box
// and is left out.
void OpenCommandLineFiles(TVkDE& window, TPrompts& prompts, const QStringList& files);

// veldesk's file actions: --encrypt, --decrypt, --hash, --verify, --move-to-age and
// --verify-signature.
std::span<const TFileAction> WorkbenchFileActions();

// Runs the command of `action`, one of WorkbenchFileActions, on the files. A file that cannot be
// read gets the error box and is left out.
void ActOnCommandLineFiles(TVkDE& window, TPrompts& prompts, const std::string& action,
                           const QStringList& files);
