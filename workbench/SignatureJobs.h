#pragma once

#include "sign/Minisign.h"
#include "sign/SignatureCheck.h"
#include "workbench/ChecksumListJob.h"
#include "workbench/WorkbenchJob.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Who may have signed, as the Signatures page names it: a public key file (minisign, signify or
// OpenPGP) or a minisign or signify key's Base64 line as projects publish it, or an
// allowed_signers file with the principal to find in it; nothing at all checks OpenPGP
// signatures with the user's own keyring.
struct TSignerChoice {
    QString keyFile;
    QString principal;
};

// A file and its signature; an empty signature is looked for beside the file, or inside a
// clear-signed file.
struct TVerifySignatureRequest {
    QString file;
    QString signature;
    TSignerChoice signer;
};

// The secret key and the files to sign with it. `passphrase` is asked on the UI thread for a
// protected key only; nothing cancels the job.
struct TSignFilesRequest {
    QString secretKey;
    QStringList files;
    std::function<std::optional<QString>()> passphrase;
};

// A new minisign key pair; an empty passphrase leaves the secret key unprotected.
struct TNewSigningKeyRequest {
    QString publicFile;
    QString secretFile;
    QString passphrase;
    // The scrypt cost of a protected key: minisign's own unless a test sets a small one.
    velsign::TScryptCost cost;
};

// Where the Signatures page shows a verdict: the verdict itself, or why there is none.
class TSignatureResultView {
public:
    virtual ~TSignatureResultView() = default;
    virtual void ClearSignatureResult() = 0;
    virtual void ShowSignatureCheck(const velsign::TSignatureCheck& check) = 0;
    virtual void ShowSignatureProblem(const QString& problem) = 0;
};

// The signature file a verification would use: the one named, else the one found beside the
// file; empty for a clear-signed file, which carries its own.
QString SignatureToCheck(const TVerifySignatureRequest& request);

// Verifies one file's signature and shows the verdict.
class TVerifySignatureJob : public TWorkbenchJob {
public:
    TVerifySignatureJob(const TPageViews& views, TSignatureResultView& result,
                        TVerifySignatureRequest request);

private:
    void DoWork() override;
    void ReportFailure(const QString& message) override;
    QString Activity() const override;

    TSignatureResultView& result_;
    const TVerifySignatureRequest request_;
};

// A checksum list's signature, verified on the bytes read once; only when it is good are the
// list's files checked, from those same bytes, into the page's table.
class TVerifyDownloadJob : public TChecksumListJob {
public:
    TVerifyDownloadJob(const TPageViews& views, TSignatureResultView& result,
                       TChecksumResults& table, TVerifySignatureRequest request);

private:
    void DoWork() override;
    void ReportFailure(const QString& message) override;
    QString Activity() const override;

    TSignatureResultView& result_;
    TChecksumResults& table_;
    const TVerifySignatureRequest request_;
};

// Signs each file with a minisign secret key (FILE.minisig) or an OpenSSH ed25519 key
// (FILE.sig, namespace "file").
class TSignFilesJob : public TWorkbenchJob {
public:
    TSignFilesJob(const TPageViews& views, TSignFilesRequest request);

private:
    void DoWork() override;
    QString Activity() const override;

    const TSignFilesRequest request_;
};

// The signature file a secret key writes beside `file`: ".minisig" or ".sig"; raises an
// Exception for a key that signs nothing here.
QString SignatureNameFor(const QString& secretKey, const QString& file);

class TNewSigningKeyJob : public TWorkbenchJob {
public:
    TNewSigningKeyJob(const TPageViews& views, TNewSigningKeyRequest request);

private:
    void DoWork() override;
    QString Activity() const override;

    TNewSigningKeyRequest request_;
};
