#pragma once

#include "workbench/FileJob.h"
#include "workbench/JobRequests.h"

// A file job of the Asymmetric page: the request's files, encrypted with the public key under
// their name plus ".rsa", or decrypted with the private key.
class TAsymmetricFileJob : public TFileJob {
protected:
    TAsymmetricFileJob(const TPageViews& views, const TAsymmetricRequest& request, bool encrypt)
        : TFileJob(views, request.priority, request.files, encrypt), key_(request.key) {}

private:
    QString OutputName(const QString& input) const override;
    void Process(TStream& input, TStream& output) const override;
    QString ClosingLine() const override { return QStringLiteral("Complete!"); }

    std::shared_ptr<const TLbRSAKey> key_;
};

// The name an RSA-encrypted file is written under.
QString RSAEncryptedFileName(const QString& source);
