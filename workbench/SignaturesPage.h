#pragma once

#include "sign/Minisign.h"
#include "workbench/JobViews.h"
#include "workbench/PageViews.h"
#include "workbench/SignatureJobs.h"
#include "workbench/VerdictLook.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;
class TFileDialog;
class TPrompts;

// The files dropped on the page: the signature files among them, told by their names, and the
// others.
struct TDroppedSignatureFiles {
    QString signedFile;
    QString signature;
};
TDroppedSignatureFiles SortDroppedFiles(const QStringList& files);

// The Signatures page: verify a file's signature or a download (a checksum list, its signature
// and a key, then the list's files), sign files and make a signing key. Its jobs run on the
// window's queue and log to the window's log panel; the verdict, the list's table and the
// progress are the page's own.
class TSignaturesPage : public QWidget, public TSignatureResultView, public TChecksumResults {
    Q_OBJECT
public:
    // `window` hosts the job queue and the log panel.
    TSignaturesPage(QWidget* window, TJobLog& log, TPrompts& prompts);
    ~TSignaturesPage() override;

    // The commands, as the toolbar and the menu run them: what the fields lack is asked in file
    // dialogs, then the job starts.
    void VerifySignature();
    void VerifyDownload();
    void SignFiles();
    void NewSigningKey();

    // The tool row ends with About... and Exit..., as every page's does; the window runs them.
    QToolButton* AboutButton() const { return about_; }
    QToolButton* ExitButton() const { return exit_; }

    // Fills the fields for a file to verify; with no signature named, it is looked for beside
    // the file.
    void SetSignedFile(const QString& file, const QString& signature = QString());
    // The scrypt cost of the keys that New signing key protects (minisign's own unless set).
    void SetSigningKeyCost(const velsign::TScryptCost& cost) { signingKeyCost_ = cost; }

    void ClearSignatureResult() override;
    void ShowSignatureCheck(const velsign::TSignatureCheck& check) override;
    void ShowSignatureProblem(const QString& problem) override;
    void ClearChecksumRows() override;
    void AddChecksumRow(const TChecksumRow& row) override;
    void ShowChecksumSummary(const QString& text) override;

private:
    void BuildTools();
    void BuildFields();
    void BuildResult();
    void BuildProgress();
    QLineEdit* AddFileRow(int row, const char* name, const QString& caption,
                          const QString& placeholder, TFileDialog* dialog);
    void ShowResult(TVerdictLook look, const QString& text, const QString& details);
    TVerifySignatureRequest VerifyRequest() const;
    // Asks in dialogs for the file, a signature not found beside it, and a key the signature
    // needs; false when the user cancelled one.
    bool CompleteVerifyFields();
    bool Choose(TFileDialog& dialog, QLineEdit& field);
    TPageViews Views();

    QWidget* window_;
    TJobLog& log_;
    TPrompts& prompts_;
    velsign::TScryptCost signingKeyCost_ = velsign::MinisignScryptCost();

    QToolButton *verifySignature_, *verifyDownload_, *signFiles_, *newSigningKey_, *about_, *exit_;
    TFileDialog *signedFileDialog_, *signatureDialog_, *keyDialog_, *secretKeyDialog_,
        *filesToSignDialog_, *newKeyDialog_;
    QLineEdit *signedFile_, *signature_, *signerKey_, *principal_, *secretKey_;
    QCheckBox* noPassphrase_;
    QLabel *resultIcon_, *result_, *details_;
    QTableWidget* table_;
    QLabel* summary_;
    std::unique_ptr<TProgressGroupView> progress_;
};
