#pragma once

#include "app/AgeKeyStore.h"
#include "workbench/FileJob.h"
#include "workbench/TextJob.h"

#include <QStringList>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

// The Asymmetric page's age jobs take the checked recipients to encrypt to and the user's
// identities to decrypt with; a protected identity's passphrase is asked through `ask`.
struct TAgeRecipientsRequest {
    std::vector<std::string> recipients;
    std::vector<velapp::AgeIdentityEntry> identities;
    velapp::AgeIdentitySet::TAskPassphrase ask;
    QThread::Priority priority = QThread::NormalPriority;
    QStringList files;
    std::string text;
};

// What one job encrypts to and decrypts with. One identity set serves the whole job, so a
// protected identity's passphrase is asked at most once.
class TAgeRecipientsKeys {
public:
    explicit TAgeRecipientsKeys(const TAgeRecipientsRequest& request);
    ~TAgeRecipientsKeys();

    void Run(TStream& input, TStream& output, bool encrypt, bool armor) const;

private:
    std::vector<std::unique_ptr<age::Recipient>> recipients_;
    velapp::AgeIdentitySet identities_;
};

// The request's files encrypted under their name plus ".age", or decrypted.
class TAgeRecipientsFileJob : public TFileJob {
public:
    TAgeRecipientsFileJob(const TPageViews& views, const TAgeRecipientsRequest& request,
                          bool encrypt)
        : TFileJob(views, request.priority, request.files, encrypt), keys_(request) {}

private:
    QString OutputName(const QString& input) const override;
    void Process(TStream& input, TStream& output) const override {
        keys_.Run(input, output, Encrypting(), false);
    }
    QString ClosingLine() const override { return QStringLiteral("Complete!"); }

    const TAgeRecipientsKeys keys_;
};

// The plain-text pane encrypted into armored cipher text, or the cipher text (armored or not)
// decrypted.
class TAgeRecipientsTextJob : public TTextJob {
public:
    TAgeRecipientsTextJob(const TPageViews& views, TTextPanes& panes,
                          const TAgeRecipientsRequest& request, bool encrypt)
        : TTextJob(views, panes, request.priority, encrypt), keys_(request), source_(request.text) {
    }

private:
    std::string Transform() const override;

    const TAgeRecipientsKeys keys_;
    const velapp::SecretText source_;
};
