// The window's controls: the command buttons at designed positions, everything else in Qt
// layouts.
#include "keymanager/Vkdeekg1.h"

#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/FileFilters.h"
#include "ui/Job.h"
#include "ui/KeySize.h"
#include "ui/NewPassphraseField.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The designed width of the command panel; the right-hand buttons below are placed at 543 and 591
// within it.
constexpr int kDesignedPanelWidth = 641;
constexpr int kComboWidth = 110;
constexpr int kIterationsWidth = 121;
constexpr int kPassphraseWidth = 250;
constexpr int kLabelSpacing = 3;
constexpr int kEditSpacing = 4;

// Digits of a number from 1 to 255: a keystroke that would pass 255 is refused, where Qt's own
// validator lets any number of three digits through.
class TIterationsValidator : public QIntValidator {
public:
    explicit TIterationsValidator(QObject* parent) : QIntValidator(1, 255, parent) {}

    // QIntValidator calls a number that has no more digits than top() but lies above it
    // Intermediate, so typing "300" would stand. Here it is Invalid and the keystroke is refused.
    // "0" and an empty field stay Intermediate, since 0 is not above 255 and empty text is no
    // number, so the field can still be cleared and retyped.
    State validate(QString& input, int& position) const override {
        const State state = QIntValidator::validate(input, position);
        bool isNumber = false;
        const int value = input.toInt(&isNumber);
        return state == Intermediate && isNumber && value > top() ? Invalid : state;
    }
};

// A labelled edit showing what it holds, unlike a passphrase.
TLabeledEdit* MakePlainEdit(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint = {}) {
    auto* edit = new TLabeledEdit(parent, name, caption, hint);
    edit->setEchoMode(QLineEdit::Normal);
    return edit;
}

// The edit's caption above it.
void AddLabeled(QVBoxLayout* layout, TLabeledEdit* edit, Qt::Alignment alignment = {}) {
    // The alignment applies to the edit only, with kLabelSpacing pixels between it and its
    // caption.
    layout->addWidget(edit->EditLabel());
    layout->addSpacing(kLabelSpacing);
    layout->addWidget(edit, 0, alignment);
}

// "Public key " gives "PublicKey", the start of the names of the controls added to its group.
QString ControlNamePrefix(const QString& caption) {
    // Each word keeps its letters after the first, and SkipEmptyParts drops doubled and trailing
    // spaces: "private  key" gives "PrivateKey". An empty caption gives an empty prefix.
    QString prefix;
    for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        prefix += word.left(1).toUpper() + word.mid(1);
    return prefix;
}

} // namespace

// Uses the window's own menu bar, which menuBar() creates on its first call; File holds Exit, and
// Help holds Tutorial and About.
void TRSAKM::BuildMenu() {
    RMM = menuBar();
    RMM->setObjectName(QStringLiteral("RMM"));
    File1 = AddMenu(RMM, "File1", QStringLiteral("&File"));
    Exit1 = AddMenuItem(File1, "Exit1", QStringLiteral("E&xit"), Qt::Key_X);
    Help1 = AddMenu(RMM, "Help1", QStringLiteral("&Help"));
    Tutorial1 = AddMenuItem(Help1, "Tutorial1", QStringLiteral("&Tutorial"), Qt::Key_T);
    About1 = AddMenuItem(Help1, "About1", QStringLiteral("&About..."), Qt::Key_A);
}

// Positions are x coordinates within kDesignedPanelWidth. The first six buttons form three pairs,
// with the buttons of a pair 48 apart and each pair starting 56 after the last. The final two are
// added with AddRightButton.
void TRSAKM::BuildCommandPanel() {
    RSPO = new TToolPanel(nullptr, "RSPO", kDesignedPanelWidth);
    LPK = RSPO->AddButton(8, "LPK", QStringLiteral("Load public key..."),
                          QStringLiteral("open-public-key"));
    SPK = RSPO->AddButton(56, "SPK", QStringLiteral("Save public key..."),
                          QStringLiteral("save-public-key"));
    LPrK = RSPO->AddButton(112, "LPrK", QStringLiteral("Load private key..."),
                           QStringLiteral("open-private-key"));
    SPrK = RSPO->AddButton(160, "SPrK", QStringLiteral("Save private key..."),
                           QStringLiteral("save-private-key"));
    KG = RSPO->AddButton(216, "KG", QStringLiteral("New key's pair..."),
                         QStringLiteral("new-key-pair"));
    CL = RSPO->AddButton(264, "CL", QStringLiteral("All clear..."), QStringLiteral("clear-all"));
    I = RSPO->AddRightButton(543, "I", QStringLiteral("About..."), QStringLiteral("about"));
    Ext = RSPO->AddRightButton(591, "Ext", QStringLiteral("Exit..."), QStringLiteral("exit"));
}

QGroupBox* TRSAKM::BuildOptions() {
    // The box has no title, so its accessible name is set explicitly.
    GBOp = MakeGroupBox(nullptr, "GBOp", QString());
    GBOp->setAccessibleName(QStringLiteral("Options"));
    auto* grid = new QGridLayout(GBOp);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(kLabelSpacing);

    LKS = MakeLabel(GBOp, "LKS", QStringLiteral("Key size"));
    cbxKeySize = MakeComboBox(GBOp, "cbxKeySize", KeySizeItems(),
                              QStringLiteral("Set of the size of a key"), LKS->text());
    LP = MakeLabel(GBOp, "LP", QStringLiteral("Priority"));
    CBP = MakeComboBox(GBOp, "CBP", PriorityItems(), PriorityHint(), LP->text());
    CBP->setCurrentIndex(3);
    PTI = MakePlainEdit(GBOp, "PTI", QStringLiteral("Prime test iterations"),
                        QStringLiteral("The it is more, the above probability of uniqueness of "
                                       "keys. But also the generation is longer"));
    // The default lies inside the validator's range of 1 to 255, so the field starts Acceptable.
    PTI->setText(QStringLiteral("30"));
    // The generator takes 1 to 255 rounds; a larger number would lose its high bits.
    PTI->setValidator(new TIterationsValidator(PTI));
    // Both lists share one width, so their columns match.
    for (QWidget* fixed : std::initializer_list<QWidget*>{cbxKeySize, CBP})
        fixed->setFixedWidth(kComboWidth);
    PTI->setFixedWidth(kIterationsWidth);

    // Each list is named and announced by its caption.
    LKS->setBuddy(cbxKeySize);
    LP->setBuddy(CBP);
    grid->addWidget(LKS, 0, 0);
    grid->addWidget(cbxKeySize, 1, 0);
    grid->addWidget(LP, 0, 1);
    grid->addWidget(CBP, 1, 1);
    grid->addWidget(PTI->EditLabel(), 0, 2);
    grid->addWidget(PTI, 1, 2);
    // An empty fourth column takes all spare width, which keeps the three option columns at their
    // fixed widths on the left.
    grid->setColumnStretch(3, 1);
    return GBOp;
}

// Builds one key's box: exponent and modulus as plain edits, then the passphrase edit, which keeps
// TLabeledEdit's own echo mode, then a TNewPassphraseField tied to that edit and named from the
// caption. The reference parameters hand the new edits back to the caller's fields.
QGroupBox* TRSAKM::BuildKeyGroup(const char* boxName, const QString& caption,
                                 TLabeledEdit*& exponent, const char* exponentName,
                                 TLabeledEdit*& modulus, const char* modulusName,
                                 TLabeledEdit*& passphrase, const char* passphraseName) {
    QGroupBox* box = MakeGroupBox(nullptr, boxName, caption);
    // Trimmed so that padding in a caption, as in "Public key ", stays out of the accessible name.
    box->setAccessibleName(caption.trimmed());
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 2, 8, 6);
    layout->setSpacing(0);
    exponent = MakePlainEdit(box, exponentName, QStringLiteral("Exponent"));
    modulus = MakePlainEdit(box, modulusName, QStringLiteral("Modulus"));
    passphrase = new TLabeledEdit(box, passphraseName, QStringLiteral("Passphrase"), QString());
    passphrase->setFixedWidth(kPassphraseWidth);
    AddLabeled(layout, exponent);
    layout->addSpacing(kEditSpacing);
    AddLabeled(layout, modulus);
    layout->addSpacing(kEditSpacing);
    AddLabeled(layout, passphrase, Qt::AlignLeft);
    auto* field = new TNewPassphraseField(
        box, passphrase, ControlNamePrefix(caption),
        QStringLiteral("It matters when saving: loading takes the passphrase the key was saved "
                       "with."));
    // Same width as the passphrase edit, and both aligned left, so the two line up.
    field->setFixedWidth(kPassphraseWidth);
    layout->addSpacing(kLabelSpacing);
    layout->addWidget(field, 0, Qt::AlignLeft);
    // Extra height goes below the controls instead of spreading them apart.
    layout->addStretch(1);
    return box;
}

// Creates the four file dialogs: open and save for each key kind. Each kind has its own filter and
// default extension, "rp5" for public keys and "rpr5" for private keys. The object names match the
// fields the dialogs are stored in.
void TRSAKM::BuildDialogs() {
    const QString publicKey = KeyFileFilter(false);
    const QString privateKey = KeyFileFilter(true);
    const auto make = [this](const char* name, TFileDialog::TKind kind, const char* title,
                             const QString& filter, const char* defaultExt) {
        auto* dialog = new TFileDialog(this, prompts_, kind, QLatin1String(title), filter,
                                       QLatin1String(defaultExt));
        dialog->setObjectName(QLatin1String(name));
        return dialog;
    };
    using K = TFileDialog;
    ODASYOPK = make("ODASYOPK", K::Open, "Load Public Key file's", publicKey, "rp5");
    ODASYOPrK = make("ODASYOPrK", K::Open, "Load Private Key file's", privateKey, "rpr5");
    SDASYOPK = make("SDASYOPK", K::Save, "Save Public Key file's", publicKey, "rp5");
    SDASYOPrK = make("SDASYOPrK", K::Save, "Save Private Key file's", privateKey, "rpr5");
}
