#pragma once

#include "age/AgeKeys.h"
#include "cipher/Lbrsa.h"
#include "platform/SecureRandom.h"

#include <QStringList>
#include <QThread>

#include <memory>
#include <string>

// Secret bytes that every copy wipes when it goes.
class TSecretBytes {
public:
    TSecretBytes() = default;
    explicit TSecretBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    TSecretBytes(const TSecretBytes& other) : bytes_(other.bytes_) {}
    TSecretBytes& operator=(const TSecretBytes& other) {
        SecureZero(bytes_.data(), bytes_.size());
        bytes_ = other.bytes_;
        return *this;
    }
    ~TSecretBytes() { SecureZero(bytes_.data(), bytes_.size()); }

    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// What a job of the workbench takes from the window when it is started; its work reads nothing
// else. File jobs use the files, text jobs the text (the source pane's text string).
struct TSymmetricRequest {
    int method = 0;
    TSecretBytes passphrase;
    int ageWorkFactor = age::kDefaultScryptWorkFactor;
    QThread::Priority priority = QThread::NormalPriority;
    QStringList files;
    std::string text;
};

// Moving legacy files to age: the legacy side as the Symmetric page's file jobs take it (one
// of the eight legacy methods), the new passphrase the age files are encrypted to.
struct TMigrateRequest {
    TSymmetricRequest legacy;
    TSecretBytes newPassphrase;
};

struct TAsymmetricRequest {
    // A copy of the key the direction uses: loading another key later leaves the job alone.
    std::shared_ptr<const TLbRSAKey> key;
    QThread::Priority priority = QThread::NormalPriority;
    QStringList files;
    std::string text;
};

struct THashFilesRequest {
    int algorithm = 0; // the item of rgHFHA: MD5, SHA-1, SHA-256, SHA-512
    QStringList files;
};

struct TVerifyListsRequest {
    QStringList lists;
};
