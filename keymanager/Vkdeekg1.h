#pragma once

#include "cipher/Lbrsa.h"
#include "keymanager/KeyGenerationView.h"
#include "ui/ProgramStart.h"

#include <QMainWindow>

#include <functional>

class QAbstractButton;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class TFileDialog;
class TLabeledEdit;
class TPrompts;
class TSimpleStatusBar;
class TToolPanel;
struct TKeyGenerationRequest;

// The warning when Prime test iterations holds a number the generator cannot use.
inline constexpr char kPrimeTestIterationsRange[] = "Prime test iterations: a number from 1 to 255";

// The key manager window: generates an RSA key pair, shows both keys' numbers as hex text and
// saves and loads each key as a key file under its own passphrase. What is saved is always the
// key object of LbRSA1, never the text of the edits. The key generation job reports through
// the window's key generation view.
class TRSAKM : public QMainWindow, public TKeyGenerationView {
    Q_OBJECT
public:
    // `desktop` starts the help viewer; a test passes its own.
    explicit TRSAKM(TPrompts& prompts, TDesktop desktop = {}, QWidget* parent = nullptr);

    // Shows both keys' exponents and moduli in the edits.
    void ShowKeyPair();
    // The inputs of key generation, taken from the controls when it is started.
    TKeyGenerationRequest KeyGenerationRequest() const;
    // Stops a running generation at its next prime and drops the waiting ones.
    void CancelJobs();
    // Loads a key file as the Load commands do, with the size and the passphrase given: for a
    // file named on the command line.
    void LoadKeyFile(bool privateKey, const QString& fileName, TLbAsymKeySize keySize,
                     const QString& passphrase);

    // The key pair the window shows and saves, for reading.
    const TLbRSA& KeyPair() const { return LbRSA1; }
    // The RSA component's progress event, handed to each key generation started afterwards.
    void SetOnGenerationProgress(TLbProgressEvent handler) {
        LbRSA1.SetOnProgress(std::move(handler));
    }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    using THandler = void (TRSAKM::*)();

    // One key of the pair with the controls and dialogs that belong to it.
    struct TKeySide {
        TLbRSAKey& (TLbRSA::*key)();
        TFileDialog* openDialog;
        TFileDialog* saveDialog;
        TLabeledEdit* passphrase;
        TLabeledEdit* exponent;
        TLabeledEdit* modulus;
        const char* passphraseAbsent;
        bool privateKey;
        // Set while the key is a generated one that no file holds yet.
        bool TRSAKM::*unsaved;
    };

    void BuildMenu();
    void BuildPages(QWidget* rsaPage);
    void BuildCommandPanel();
    QGroupBox* BuildOptions();
    QGroupBox* BuildKeyGroup(const char* boxName, const QString& caption, TLabeledEdit*& exponent,
                             const char* exponentName, TLabeledEdit*& modulus,
                             const char* modulusName, TLabeledEdit*& passphrase,
                             const char* passphraseName);
    void BuildDialogs();
    void ConnectHandlers();
    void BuildJobControls();

    // Key generation as the window shows it.
    void ShowGenerationStarted() override;
    void ShowGenerationProgress(int value, const QString& text) override;
    void ShowGenerationWaiting() override;
    void TakeGeneratedPair(const TLbRSA& generator) override;
    void ShowGenerationEnded(const QString& status) override;

    void Run(THandler handler);
    void Bind(QAbstractButton* button, THandler handler);
    void Bind(QAction* action, THandler handler);

    void FormCreate();
    void cbxKeySizeChange();
    void KGClick();
    void LPKClick();
    void LPrKClick();
    void SPKClick();
    void SPrKClick();
    void CLClick();
    void LoadPublicKey();
    void LoadPrivateKey();
    void SavePublicKey();
    void SavePrivateKey();
    void About1Click();
    void Tutorial1Click();
    void Exit1Click();

    TKeySide PublicSide() const;
    TKeySide PrivateSide() const;
    bool ConfirmPassphrase(const TKeySide& side);
    void LoadKey(const TKeySide& side);
    void LoadKeyFrom(const TKeySide& side, const QString& fileName, TLbAsymKeySize keySize);
    TLbAsymKeySize SelectedKeySize() const;
    // Shows a key file dialog on the file type of the key size shown; false when cancelled.
    bool ExecuteOnShownKeySize(TFileDialog& dialog);
    void SaveKey(const TKeySide& side);
    // Asks before All clear drops a generated key that was not saved; true to go on.
    bool ConfirmDroppingUnsavedKeys();
    void SetKeySize(TLbAsymKeySize size);
    // Runs a key command's library step; its error's message goes to the status bar. True when
    // the step succeeded.
    bool ReportInStatusBar(const std::function<void()>& step);

    QTabWidget* pages_;
    QMenuBar* RMM;
    QMenu* File1;
    QAction* Exit1;
    QMenu* Help1;
    QAction* Tutorial1;
    QAction* About1;

    TToolPanel* RSPO;
    QToolButton *LPK, *SPK, *LPrK, *SPrK, *KG, *CL, *I, *Ext;
    QGroupBox* GBOp;
    QLabel* LKS;
    QComboBox* cbxKeySize;
    QLabel* LP;
    QComboBox* CBP;
    TLabeledEdit* PTI;
    QGroupBox* GBPK;
    TLabeledEdit *PE, *PM, *PP;
    QGroupBox* GBPrK;
    TLabeledEdit *PrE, *PrM, *PrP;
    TSimpleStatusBar* RSB;
    QProgressBar* KeyGenerationProgress;
    QLabel* KeyGenerationProgressText;
    QPushButton* KeyGenerationCancel;

    TFileDialog *ODASYOPK, *ODASYOPrK, *SDASYOPK, *SDASYOPrK;

    TLbRSA LbRSA1;
    bool publicUnsaved_ = false;
    bool privateUnsaved_ = false;

    TPrompts& prompts_;
    TDesktop desktop_;
};
