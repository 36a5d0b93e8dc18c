#pragma once

#include "workbench/CipherMethods.h"
#include "workbench/FileJob.h"
#include "workbench/JobRequests.h"

// A file job of the Symmetric page: the request's files with its cipher method and the keys of
// its passphrase, named by the method.
class TSymmetricFileJob : public TFileJob {
protected:
    TSymmetricFileJob(TVkDE& window, const TSymmetricRequest& request, bool encrypt);

private:
    QString OutputName(const QString& input) const override;
    void Process(TStream& input, TStream& output) const override;
    QString ClosingLine() const override;

    const TCipherMethod& method_;
    const TSymmetricKeys keys_;
};
