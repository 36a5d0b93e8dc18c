#pragma once

#include "app/CipherMethods.h"
#include "workbench/FileJob.h"
#include "workbench/JobRequests.h"

// A file job of the Symmetric page: the request's files with its cipher method and the keys of
// its passphrase, named by the method.
class TSymmetricFileJob : public TFileJob {
protected:
    TSymmetricFileJob(const TPageViews& views, const TSymmetricRequest& request, bool encrypt);

private:
    void CheckInput(const QString& input) const override;
    QString OutputName(const QString& input) const override;
    void Process(TStream& input, TStream& output) const override;
    QString ClosingLine() const override;

    const velapp::CipherMethod& method_;
    const velapp::SymmetricKeys keys_;
};

// Encryption writes beside the source under its full name plus the method's extension
// (decryption, whatever the method, under DecryptedFileName).
QString EncryptedFileName(const QString& source, const velapp::CipherMethod& method);
