#pragma once

#include "age/AgeKeys.h"
#include "age/AgeMigrate.h"
#include "app/CipherMethods.h"
#include "workbench/JobRequests.h"
#include "workbench/WorkbenchJob.h"

// Moves every selected legacy file to age: decrypted with the page's method and passphrase
// straight into an age file for the new passphrase, beside it under the legacy name less its
// extension plus ".age". The legacy files are only read. Like the other file jobs it empties
// the log, adds four lines per file (then a fifth: what the decrypted content looks like, or a
// warning when it looks like noise), and closes with advice to open the new files and a
// selected line; a file that fails ends the job there with its name and error, and writes
// nothing.
class TMoveToAgeJob : public TWorkbenchJob {
public:
    TMoveToAgeJob(const TPageViews& views, const TMoveToAgeRequest& request);

private:
    void DoWork() override;
    QString Activity() const override;
    age::PlainSample MoveToAge(const QString& legacy, const QString& output,
                               const TProgressStream::TWatcher& watch) const;

    const velapp::CipherMethod& method_;
    const velapp::SymmetricKeys keys_;
    const age::ScryptRecipient recipient_;
};

// Where a legacy file moved to age is written.
QString MigratedFileName(const QString& legacy);
