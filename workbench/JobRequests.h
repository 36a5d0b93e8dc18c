#pragma once

#include "age/AgeKeys.h"
#include "app/DigestFiles.h"
#include "app/SecretText.h"
#include "cipher/Lbrsa.h"

#include <QStringList>
#include <QThread>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a job of the workbench takes from the window when it is started; its work reads nothing
// else. File jobs use the files, text jobs the text (the source pane's text string).
struct TSymmetricRequest {
    int method = 0;
    velapp::SecretText passphrase;
    int ageWorkFactor = age::kDefaultScryptWorkFactor;
    QThread::Priority priority = QThread::NormalPriority;
    QStringList files;
    std::string text;
};

// Moving legacy files to age: the legacy side as the Symmetric page's file jobs take it (one
// of the eight legacy methods), the new passphrase the age files are encrypted to.
struct TMoveToAgeRequest {
    TSymmetricRequest legacy;
    velapp::SecretText newPassphrase;
};

struct TAsymmetricRequest {
    // A copy of the key the direction uses: loading another key later leaves the job alone.
    std::shared_ptr<const TLbRSAKey> key;
    QThread::Priority priority = QThread::NormalPriority;
    QStringList files;
    std::string text;
};

// A checksum given to compare the hashed files with, and the algorithm it was taken for.
struct TExpectedChecksum {
    velapp::HashAlgorithm algorithm = velapp::HashAlgorithm::MD5;
    std::string text;
};

struct THashFilesRequest {
    int algorithm = 0; // the item of rgHFHA
    // The algorithms checked to hash with as well, in the page's order.
    std::vector<velapp::HashAlgorithm> alsoHashWith;
    std::optional<TExpectedChecksum> expected;
    QStringList files;
};

struct TVerifyListsRequest {
    QStringList lists;
};
