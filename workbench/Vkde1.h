#pragma once

#include "age/AgeKeys.h"
#include "app/ChecksumLists.h"
#include "app/SecretText.h"
#include "cipher/Lbclass.h"
#include "cipher/Lbrsa.h"
#include "ui/ProgramStart.h"
#include "ui/Prompts.h"
#include "workbench/JobViews.h"
#include "workbench/PageViews.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QToolButton;
class TAgeRecipientsChoice;
class TAlsoHashWith;
class TExpectedChecksumField;
class TFileDialog;
class TLabeledEdit;
class TNewPassphraseField;
class TPrompts;
class TSignaturesPage;
class TRadioGroup;
class TToolPanel;
struct TAgeRecipientsRequest;
struct TAsymmetricRequest;
struct TChecksumRow;
struct THashFilesRequest;
struct TMoveToAgeRequest;
struct TSymmetricRequest;
struct TVerifyListsRequest;
namespace velapp {
struct AgeIdentityEntry;
} // namespace velapp

// The commands a file action of the command line runs.
enum class TFileCommand { Encrypt, Decrypt, Hash, Verify, MoveToAge, VerifySignature };

// The page whose progress a job shows.
enum class TJobPage { Symmetric, Asymmetric, Hash };

// The workbench window: Symmetric, Asymmetric and Hash pages over the log panel. Jobs take
// their inputs from the request builders and hand results back through the views the window
// gives them: the log panel, the hashing results and the checksum-list table are the window's
// own, each page's progress group and text panes are small views it owns.
class TVkDE : public QMainWindow, public TJobLog, public THashFileResults, public TChecksumResults {
    Q_OBJECT
public:
    // `desktop` starts the key manager and the help viewer; a test passes its own.
    explicit TVkDE(TPrompts& prompts, TDesktop desktop = {}, QWidget* parent = nullptr);

    TPrompts& Prompts() const { return prompts_; }

    // Log panel: Log adds a line and shows it; AddLogLine only adds it.
    void Log(const QString& line) override;
    void AddLogLine(const QString& line) override;
    void ClearLog() override;

    // The empty-passphrase confirmation: true when the edit holds any text (blanks count) or
    // the user answers Yes to `message`.
    bool ConfirmPassphrase(const QLineEdit& passphrase, const QString& message);
    // Before a file job: true when the outputs of the files selected in `selection`, named by
    // `outputName`, may be written. Outputs that clash with each other or with the selection
    // are refused with a warning; outputs that exist are replaced only when the user says Yes.
    bool ConfirmOutputs(const TFileDialog& selection,
                        const std::function<QString(const QString&)>& outputName);

    // The key size picked in CBASKS.
    TLbAsymKeySize SelectedKeySize() const;
    void LoadPublicKey();
    void LoadPrivateKey();

    // The inputs of a job, taken from the controls when it is started.
    TSymmetricRequest SymmetricFileRequest() const;
    TSymmetricRequest SymmetricTextRequest(bool encrypt) const;
    // The scrypt work factor of the age files the Symmetric page writes (the module's default
    // unless set).
    void SetAgeWorkFactor(int workFactor) { ageWorkFactor_ = workFactor; }
    // The files chosen for moving to age, with the page's method and passphrase as the legacy
    // side.
    TMoveToAgeRequest MoveToAgeRequest(const QString& newPassphrase) const;
    TAsymmetricRequest AsymmetricFileRequest(bool encrypt);
    TAsymmetricRequest AsymmetricTextRequest(bool encrypt);
    // The age method's inputs: the checked recipients, the user's identities, the pane's text.
    TAgeRecipientsRequest AgeRecipientsRequest(bool encrypt);
    THashFilesRequest HashFilesRequest() const;
    TVerifyListsRequest VerifyListsRequest() const;

    // Stops the running job at its next step and drops the waiting ones (the Cancel buttons).
    void CancelJobs();

    // Readable files named on the command line, opened on the page that fits the first.
    void OpenOnFittingPage(const QStringList& readable);
    // Readable files named on the command line with a file action: selected as the command's
    // menu path would have them, which then runs after that path's questions. A passphrase the
    // page lacks is asked in a dialog.
    void RunFileCommand(TFileCommand command, const QStringList& readable);

    // The RSA component of the Asymmetric page, for reading.
    const TLbRSA& KeyPair() const { return LbRSA1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using THandler = void (TVkDE::*)();

    void BuildMenu();
    void BuildSymmetricPage();
    void BuildAsymmetricPage();
    void BuildHashPage();
    // After Hash: the specified pages keep their indexes.
    void BuildSignaturesPage();
    QWidget* BuildHashStringsPage();
    QWidget* BuildHashFilesPage();
    void BuildLogPanel();
    void AddCommandShortcuts();
    void BuildDialogs();
    void ConnectHandlers();
    void ConnectJobControls();
    void ShowJobState();
    // The views the jobs of a page report to, made once the pages are built.
    void BuildJobViews();
    TPageViews JobViewsOf(TJobPage page);
    TJobProgressView& ProgressOf(TJobPage page) const;
    TTextPanes& TextPanesOf(TJobPage page) const;
    // What the hashing and checksum-list jobs show: the "Hashing files" page's Results and Hash
    // panes, the checksum-list table and the counts under it.
    void ClearHashFileResults() override;
    void AddHashFileResult(const QString& line) override;
    void ShowFileDigest(const QString& digest) override;
    void KeepFileChecksum(const QString& file, velapp::HashAlgorithm algorithm,
                          const QString& digest) override;
    void ShowExpectedChecksumOutcome(velapp::HashAlgorithm algorithm, int matching,
                                     int files) override;
    void ClearChecksumRows() override;
    void AddChecksumRow(const TChecksumRow& row) override;
    void ShowChecksumSummary(const QString& text) override;
    void SelectCipherMethodOf(const QString& fileName);
    void SelectFiles(QWidget* page, TFileDialog& selection, const QStringList& files);
    void OpenDigest(const QString& fileName);
    void OpenChecksumLists(const QStringList& lists);
    void OpenSignature(const QString& signature);
    void EncryptFiles(const QStringList& files);
    void DecryptFiles(const QStringList& files);
    void HashFiles(const QStringList& files);
    void MoveFilesToAge(const QStringList& files);
    // Each file's signature, found beside it; a key is asked once when the first needs one.
    void VerifySignaturesOf(const QStringList& files);
    bool PassphraseOnPage(const QString& title, const QString& explanation, bool twice);

    // Files dropped on a page: the page's file job on them, as if they had been selected.
    void SymmetricFilesDropped(const QStringList& files);
    void AsymmetricFilesDropped(const QStringList& files);
    void HashFilesDropped(const QStringList& files);

    void Run(THandler handler);
    void Bind(QAbstractButton* button, THandler handler);
    void Bind(QAction* action, THandler handler);

    void FormCreate();
    void FormResize();
    void TSSResize();
    void TSAResize();
    void Exit1Click();
    void RSAKMClick();
    void Tutorial1Click();
    void About1Click();
    void CBSCMChange();
    // What the chosen cipher method protects, beside the list.
    void ShowMethodProtection();

    // Symmetric page
    void SYOPTClick();
    void SYSPTClick();
    void SYOCTClick();
    void SYSCTClick();
    void SYEPTClick();
    void SYDCTClick();
    void SYSelClick();
    void SYEClick();
    void EncryptSelectedFiles(bool passphraseTypedTwice);
    void SYDClick();
    void MoveToAgeClick();
    bool LegacyMethodChosen();
    void MoveSelectedToAge();
    bool ConfirmEncryptionPassphrase(bool typedTwice);
    bool ConfirmDecryptionInputs();

    // Asymmetric page
    void CBASKSChange();
    void ASYLPKClick();
    void ASYLPrKClick();
    bool LoadKey(TFileDialog& dialog, const QLineEdit& passphrase, TLbRSAKey& key);
    void SetKeySize(TLbAsymKeySize size);
    bool KeyFitsKeySize(bool publicKey);
    void ShowKeyLoaded(QLabel& status, const QString& text,
                       std::initializer_list<QToolButton*> enabled);
    void ASYOPTClick();
    void ASYSPTClick();
    void ASYOCTClick();
    void ASYSCTClick();
    void ASYEPTClick();
    void ASYDCTClick();
    void ASYSelClick();
    void ASYEClick();
    void ASYDClick();
    void AsymmetricMethodChanged(const QString& problem);
    bool AgeRecipientsChecked();
    // Job thread: a protected identity's passphrase, asked in a dialog of this window.
    velapp::SecretText AskIdentityPassphrase(const velapp::AgeIdentityEntry& identity);

    // Hash page
    void ShowMessageDigest();
    void HSOMClick();
    void HSSMClick();
    void HSOMDClick();
    void HSSMDClick();
    void HSHClick();
    void HSVClick();
    void HSMChange();
    void rgHashMethodClick();
    void PCHashChange(int index);
    void TSHSHide();
    void TSHFHide();
    void HSSelClick();
    void HSHFClick();
    void VerifyChecksumListClick();
    void VerifySelectedLists();
    void ConnectChecksumCommands();
    void HashFolderClick();
    void SaveChecksumListClick();
    void ShowHashFilesPage();
    std::optional<velapp::HashAlgorithm> ExpectedChecksumAlgorithm() const;
    void ShowExpectedChecksumTakenFor();

    // Top level
    QMenuBar* MMVkDE;
    QMenu* File1;
    QAction* Exit1;
    QMenu* Options;
    QAction* RSAKM;
    QAction* VerifyChecksumListItem;
    QAction* MoveToAgeItem;
    QAction* HashFolderItem;
    QAction* SaveChecksumListItem;
    QMenu* Help1;
    QAction* Tutorial1;
    QAction* About1;
    QTabWidget* PCMain;
    QWidget* TSS;
    QWidget* TSA;
    QWidget* TSH;
    QGroupBox* GBLP;
    QComboBox* CBLP;

    // Symmetric page
    TToolPanel* SYPO;
    QToolButton *SYOPT, *SYSPT, *SYOCT, *SYSCT, *SYEPT, *SYDCT, *SYSel, *SYE, *SYD, *MoveToAge,
        *SYI, *SYExit;
    QWidget* SOP;
    QLabel* SCML;
    QComboBox* CBSCM;
    QLabel* SYPrLab;
    QComboBox* SYPr;
    TLabeledEdit* SOPP;
    QLabel* SymmetricMethodProtection;
    TNewPassphraseField* SymmetricPassphraseField;
    QSplitter* SYS;
    QGroupBox* GBSPT;
    QPlainTextEdit* SPT;
    QGroupBox* GBSCT;
    QPlainTextEdit* SCT;
    QGroupBox* GBSYCOM;
    QProgressBar* PBSY;
    QLabel* SymmetricProgressText;
    QPushButton* SymmetricCancel;

    // Asymmetric page
    TToolPanel* PASYPO;
    QToolButton *ASYOPT, *ASYSPT, *ASYOCT, *ASYSCT, *ASYEPT, *ASYDCT, *ASYLPK, *ASYLPrK, *ASYSel,
        *ASYE, *ASYD, *ASYI, *ASYExit;
    QWidget* ASOP;
    QLabel* ASYKSLab;
    QComboBox* CBASKS;
    QLabel* ASYPrLab;
    QComboBox* ASYPr;
    TLabeledEdit* ASOPP;
    TLabeledEdit* ASOPPr;
    QLabel* ASYST1;
    QLabel* ASYST2;
    QSplitter* ASYS;
    QGroupBox* GBASPT;
    QPlainTextEdit* ASPT;
    QGroupBox* GBASCT;
    QPlainTextEdit* ASCT;
    QGroupBox* GBASYCOM;
    QProgressBar* PBASY;
    QLabel* AsymmetricProgressText;
    QPushButton* AsymmetricCancel;
    TAgeRecipientsChoice* AsymmetricMethodChoice;

    // Hash page
    TToolPanel* HSP;
    QToolButton *HSOM, *HSSM, *HSOMD, *HSSMD, *HSH, *HSV, *HSSel, *HSHF, *VerifyChecksumList,
        *HashFolder, *SaveChecksumList, *HSI, *HSExit;
    QTabWidget* PCHash;
    QWidget* TSHS;
    QGroupBox* GBHSH;
    TRadioGroup* rgHashMethod;
    QGroupBox* GBHSM;
    QPlainTextEdit* HSM;
    QGroupBox* GBHSMD;
    QPlainTextEdit* MD;
    QGroupBox* GBV;
    QPlainTextEdit* MV;
    QWidget* TSHF;
    QGroupBox* GBHF;
    TRadioGroup* rgHFHA;
    TAlsoHashWith* AlsoHashWith;
    TExpectedChecksumField* ExpectedChecksum;
    QGroupBox* GBHFR;
    QPlainTextEdit* CBHFR;
    QGroupBox* GBH;
    QPlainTextEdit* MH;
    QTableWidget* ChecksumResults;
    QLabel* ChecksumSummary;
    QGroupBox* GBHFC;
    QProgressBar* PBHF;
    QLabel* HashFilesProgressText;
    QPushButton* HashFilesCancel;

    // Signatures page
    TSignaturesPage* SignaturesPage;

    // File dialogs
    TFileDialog *ODSYPT, *SDSYPT, *ODSYCT, *SDSYCT, *ODSYOF, *MoveToAgeDialog;
    TFileDialog *ODASYPT, *SDASYPT, *ODASYCT, *SDASYCT, *ODASYOF, *ODASYOPK, *ODASYOPrK;
    TFileDialog *ODM, *SDM, *ODVMD, *SDMD, *ODHSEL, *ChecksumListDialog, *HashFolderDialog,
        *SaveChecksumListDialog;

    // The RSA component of the Asymmetric page: its key size applies to both keys.
    TLbRSA LbRSA1;

    std::unique_ptr<TProgressGroupView> symmetricProgress_, asymmetricProgress_, hashProgress_;
    std::unique_ptr<TTextPanesView> symmetricPanes_, asymmetricPanes_;

    TPrompts& prompts_;
    TDesktop desktop_;
    int ageWorkFactor_ = age::kDefaultScryptWorkFactor;
    QWidget* shownHashPage_ = nullptr;
    // The digests of the last hashing, for a checksum list.
    std::vector<velapp::ListedDigest> fileChecksums_;
    bool designedSizeSet_ = false;
};
