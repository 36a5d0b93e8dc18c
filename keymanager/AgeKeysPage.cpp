/*
 * Shows and edits the user's age identities and an address book of recipients, both kept by the
 * velapp::AgeKeyStore opened on folder. Every button runs its member handler through Run, which
 * reports any failure other than TCancelled on the status line. Each command changes the store and
 * then refills the affected list from it in store order, so list row i is store entry i; ChosenRow
 * depends on this. The file dialogs are built once and reused. If the store cannot be opened, the
 * whole page is disabled and the store is never used.
 */
#include "keymanager/AgeKeysPage.h"

#include "app/SecretText.h"
#include "platform/Streams.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/FileDialog.h"
#include "ui/FileFilters.h"
#include "ui/PaneText.h"
#include "ui/Prompts.h"
#include "ui/StatusBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// A passphrase question the user cancelled: the command ends without a word.
struct TCancelled {};

// The lists are at least tall enough for this many rows plus two more lines. With a 16-pixel font
// that is 96 pixels.
constexpr int kListRows = 4;

QString Quoted(const std::string& name) {
    return QStringLiteral("\"%1\"").arg(QString::fromStdString(name));
}

QString Lines(const std::vector<std::string>& lines) {
    QStringList joined;
    for (const std::string& line : lines)
        joined << QString::fromStdString(line);
    // Recipients are joined one per line, with no newline after the last; an empty list gives an
    // empty string.
    return joined.join(QLatin1Char('\n'));
}

QTreeWidget* MakeList(QWidget* parent, const char* name, const QString& caption,
                      const QStringList& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(caption);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setTextElideMode(Qt::ElideMiddle);
    list->setMinimumHeight(list->fontMetrics().height() * (kListRows + 2));
    // Names and marks take what they need; keys and paths share the rest, elided in the middle.
    list->header()->setStretchLastSection(false);
    // Columns 1 and 3 stretch: Recipient and File in the identity list. The address book has only
    // two columns, so only its Recipient column stretches.
    for (int column = 0; column < columns.size(); ++column)
        list->header()->setSectionResizeMode(column, column == 1 || column == 3
                                                         ? QHeaderView::Stretch
                                                         : QHeaderView::ResizeToContents);
    return list;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& caption,
                    const QString& placeholder) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(caption);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// A recipient row: the first key, and how many more the entry has.
QString RecipientColumn(const std::vector<std::string>& recipients) {
    // Expects at least one recipient. Three recipients show as the first one followed by "  (+2
    // more)".
    QString shown = QString::fromStdString(recipients.front());
    if (recipients.size() > 1)
        shown += QStringLiteral("  (+%1 more)").arg(recipients.size() - 1);
    return shown;
}

} // namespace

TAgeKeysPage::TAgeKeysPage(TPrompts& prompts, const std::string& folder, TShowStatus showStatus,
                           QWidget* parent)
    : QWidget(parent), prompts_(prompts), showStatus_(std::move(showStatus)) {
    setObjectName(QStringLiteral("AgeKeys"));
    setAccessibleName(QStringLiteral("age keys"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The widgets are built before the store is opened, so a store that fails to open still leaves
    // a complete, disabled page.
    layout->addWidget(BuildIdentities(), 1);
    layout->addWidget(BuildAddressBook(), 1);
    BuildDialogs();
    try {
        // store_ stays null if this throws. Disabling the page keeps every button, and so every
        // use of store_, out of reach.
        store_ = std::make_unique<velapp::AgeKeyStore>(folder);
    } catch (...) {
        // A damaged list is left as it is for the user to mend; nothing here may overwrite it.
        setEnabled(false);
        showStatus_(ExceptionMessage(std::current_exception()));
        return;
    }
    ShowIdentities();
    ShowAddressBook();
}

TAgeKeysPage::~TAgeKeysPage() = default;

QPushButton* TAgeKeysPage::AddButton(QLayout* row, const char* name, const QString& caption,
                                     THandler handler) {
    auto* button = new QPushButton(caption, row->parentWidget());
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    // Not an auto-default button, so pressing Enter in a name or recipient edit does not press a
    // button.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, handler] { Run(handler); });
    row->addWidget(button);
    return button;
}

QWidget* TAgeKeysPage::BuildIdentities() {
    QGroupBox* box = MakeGroupBox(this, "AgeIdentities", QStringLiteral("Your identities"));
    auto* layout = new QVBoxLayout(box);
    auto* options = new QHBoxLayout;
    identityName_ = MakeEdit(box, "AgeIdentityName", QStringLiteral("Identity name"),
                             QStringLiteral("for New identity... and Import identity..."));
    protect_ = new QCheckBox(QStringLiteral("Protect with a passphrase"), box);
    protect_->setObjectName(QStringLiteral("AgeProtectIdentity"));
    protect_->setAccessibleName(protect_->text());
    // Checked at start, so New identity asks for a passphrase unless the user unticks the box.
    protect_->setChecked(true);
    options->addWidget(
        MakeBuddyLabel(box, "AgeIdentityNameLabel", QStringLiteral("Name"), identityName_));
    options->addWidget(identityName_, 1);
    options->addWidget(protect_);
    layout->addLayout(options);
    identities_ = MakeList(box, "AgeIdentityList", QStringLiteral("Your identities"),
                           {QStringLiteral("Name"), QStringLiteral("Recipient"),
                            QStringLiteral("Protected"), QStringLiteral("File")});
    layout->addWidget(identities_, 1);
    auto* commands = new QHBoxLayout;
    layout->addLayout(commands);
    AddButton(commands, "NewAgeIdentity", QStringLiteral("New identity..."),
              &TAgeKeysPage::NewIdentity);
    AddButton(commands, "ImportAgeIdentity", QStringLiteral("Import identity..."),
              &TAgeKeysPage::ImportIdentity);
    AddButton(commands, "CopyAgeRecipient", QStringLiteral("Copy recipient"),
              &TAgeKeysPage::CopyRecipient);
    AddButton(commands, "ExportAgeRecipient", QStringLiteral("Export recipient..."),
              &TAgeKeysPage::ExportRecipient);
    AddButton(commands, "RemoveAgeIdentity", QStringLiteral("Remove from list"),
              &TAgeKeysPage::RemoveIdentity);
    return box;
}

QWidget* TAgeKeysPage::BuildAddressBook() {
    QGroupBox* box = MakeGroupBox(this, "AgeAddressBook", QStringLiteral("Address book"));
    auto* layout = new QVBoxLayout(box);
    auto* entry = new QHBoxLayout;
    contactName_ = MakeEdit(box, "AgeContactName", QStringLiteral("Contact name"),
                            QStringLiteral("their name"));
    contactRecipient_ = MakeEdit(box, "AgeContactRecipient", QStringLiteral("Contact recipient"),
                                 QStringLiteral("age1... or ssh-ed25519 ... or ssh-rsa ..."));
    entry->addWidget(
        MakeBuddyLabel(box, "AgeContactNameLabel", QStringLiteral("Name"), contactName_));
    entry->addWidget(contactName_, 1);
    entry->addWidget(MakeBuddyLabel(box, "AgeContactRecipientLabel", QStringLiteral("Recipient"),
                                    contactRecipient_));
    entry->addWidget(contactRecipient_, 3);
    layout->addLayout(entry);
    AddButton(entry, "AddAgeContact", QStringLiteral("Add"), &TAgeKeysPage::AddContact);
    contacts_ = MakeList(box, "AgeContactList", QStringLiteral("Address book"),
                         {QStringLiteral("Name"), QStringLiteral("Recipient")});
    layout->addWidget(contacts_, 1);
    auto* commands = new QHBoxLayout;
    layout->addLayout(commands);
    AddButton(commands, "ImportAgeContacts", QStringLiteral("Import .keys file..."),
              &TAgeKeysPage::ImportContacts);
    AddButton(commands, "RemoveAgeContact", QStringLiteral("Remove"), &TAgeKeysPage::RemoveContact);
    commands->addStretch(1);
    return box;
}

void TAgeKeysPage::BuildDialogs() {
    const auto make = [this](const char* name, TFileDialog::TKind kind, const QString& title,
                             const QString& filter, const QString& defaultExt) {
        auto* dialog = new TFileDialog(this, prompts_, kind, title, filter, defaultExt);
        dialog->setObjectName(QLatin1String(name));
        return dialog;
    };
    // The dialogs are parented to the page and reused, so each one keeps its state between
    // commands.
    importIdentityDialog_ =
        make("ImportAgeIdentityDialog", TFileDialog::Open, QStringLiteral("Import identity"),
             QStringLiteral("Identity files and SSH private keys|*|") + AllFilesFilter(), {});
    exportRecipientDialog_ =
        make("ExportAgeRecipientDialog", TFileDialog::Save, QStringLiteral("Export recipient"),
             QStringLiteral("Recipients files|*.txt|") + AllFilesFilter(), QStringLiteral("txt"));
    importContactsDialog_ =
        make("ImportAgeContactsDialog", TFileDialog::Open, QStringLiteral("Import .keys file"),
             QStringLiteral("Key lists|*.keys|Public keys|*.pub|") + AllFilesFilter(), {});
}

void TAgeKeysPage::ShowIdentities() {
    // The list is refilled in store order. The tooltips show every recipient and the full file
    // path, which the list elides.
    identities_->clear();
    for (const auto& identity : store_->Identities()) {
        auto* item = new QTreeWidgetItem(
            {QString::fromStdString(identity.name), RecipientColumn(identity.recipients),
             identity.isProtected ? QStringLiteral("yes") : QStringLiteral("no"),
             QString::fromStdString(identity.file)});
        item->setToolTip(1, Lines(identity.recipients));
        item->setToolTip(3, item->text(3));
        identities_->addTopLevelItem(item);
    }
}

void TAgeKeysPage::ShowAddressBook() {
    contacts_->clear();
    for (const auto& contact : store_->AddressBook()) {
        auto* item = new QTreeWidgetItem(
            {QString::fromStdString(contact.name), RecipientColumn(contact.recipients)});
        item->setToolTip(1, Lines(contact.recipients));
        contacts_->addTopLevelItem(item);
    }
}

// TCancelled ends a command quietly. Any other exception is caught here and shown through
// showStatus_, so none of them leaves this lambda.
void TAgeKeysPage::Run(THandler handler) {
    RunGuarded(prompts_, [this, handler] {
        try {
            (this->*handler)();
        } catch (const TCancelled&) {
        } catch (...) {
            showStatus_(ExceptionMessage(std::current_exception()));
        }
    });
}

// The item's top-level index is used as the store index; this holds because the lists are always
// refilled in store order.
std::optional<std::size_t> TAgeKeysPage::ChosenRow(const QTreeWidget& list, const QString& what) {
    QTreeWidgetItem* item = list.currentItem();
    if (item == nullptr) {
        showStatus_(QStringLiteral("Choose %1 in the list first").arg(what));
        return std::nullopt;
    }
    return static_cast<std::size_t>(list.indexOfTopLevelItem(item));
}

// Passed to the store as a callback. A cancelled question throws TCancelled, so the command ends
// in Run without a message.
std::string TAgeKeysPage::PassphraseOf(const QString& file) {
    const auto passphrase = prompts_.AskPassphrase(
        QStringLiteral("Import identity"),
        QStringLiteral("%1 is protected by a passphrase.").arg(QFileInfo(file).fileName()));
    if (!passphrase)
        throw TCancelled();
    return passphrase->toUtf8().toStdString();
}

// When the box is unticked, the passphrase stays empty. Cancelling the question returns before
// anything is made.
void TAgeKeysPage::NewIdentity() {
    velapp::SecretText passphrase;
    if (protect_->isChecked()) {
        const auto chosen = prompts_.AskNewPassphrase(
            QStringLiteral("New identity"),
            QStringLiteral("The passphrase protects the new identity file: Velkora and "
                           "age -d -i ask for it."),
            QString());
        if (!chosen)
            return;
        passphrase = velapp::SecretText(chosen->toUtf8().toStdString());
    }
    const TBusyCursor busy;
    const auto made = store_->CreateIdentity(identityName_->text().trimmed().toStdString(),
                                             velapp::PlainSecretCopy(passphrase.Text()).Text());
    ShowIdentities();
    // The last row is taken as the new identity and selected.
    identities_->setCurrentItem(identities_->topLevelItem(identities_->topLevelItemCount() - 1));
    showStatus_(QStringLiteral("New identity %1 in %2")
                    .arg(Quoted(made.name), QString::fromStdString(made.file)));
}

void TAgeKeysPage::ImportIdentity() {
    // A cancelled dialog ends the command before the store is touched.
    if (!importIdentityDialog_->Execute())
        return;
    const QString file = importIdentityDialog_->FileName();
    const auto listed =
        store_->ImportIdentity(identityName_->text().trimmed().toStdString(), LibraryFileName(file),
                               [this, &file] { return PassphraseOf(file); });
    ShowIdentities();
    identities_->setCurrentItem(identities_->topLevelItem(identities_->topLevelItemCount() - 1));
    showStatus_(QStringLiteral("%1 listed: %2")
                    .arg(Quoted(listed.name), QString::fromStdString(listed.file)));
}

void TAgeKeysPage::CopyRecipient() {
    const auto row = ChosenRow(*identities_, QStringLiteral("an identity"));
    if (!row)
        return;
    // Copies every recipient of the identity, one per line.
    const auto& identity = store_->Identities().at(*row);
    QApplication::clipboard()->setText(Lines(identity.recipients));
    showStatus_(QStringLiteral("Recipient of %1 copied").arg(Quoted(identity.name)));
}

void TAgeKeysPage::ExportRecipient() {
    const auto row = ChosenRow(*identities_, QStringLiteral("an identity"));
    // The row is checked first, so no dialog appears when nothing is chosen.
    if (!row || !exportRecipientDialog_->Execute())
        return;
    const auto& identity = store_->Identities().at(*row);
    // For the name "work" with one recipient, the file reads "# work", then the recipient, each
    // line ending in a newline.
    const std::string text =
        "# " + identity.name + "\n" + Lines(identity.recipients).toStdString() + "\n";
    TMemoryStream file;
    file.WriteBytes(text.data(), text.size());
    file.SaveToFile(LibraryFileName(exportRecipientDialog_->FileName()));
    showStatus_(QStringLiteral("Recipient of %1 written to %2")
                    .arg(Quoted(identity.name), exportRecipientDialog_->FileName()));
}

void TAgeKeysPage::RemoveIdentity() {
    const auto row = ChosenRow(*identities_, QStringLiteral("an identity"));
    if (!row)
        return;
    // The entry leaves the list before deletion is offered, so answering No, or a failed delete,
    // still removes it from the list.
    const auto removed = store_->RemoveIdentity(*row);
    ShowIdentities();
    const QString file = QString::fromStdString(removed.file);
    // Only a file made here is offered for deletion, and only when the user says so.
    if (store_->MadeHere(removed) &&
        prompts_.Confirm(QStringLiteral("Delete the identity file %1 too?\nFiles encrypted to "
                                        "it can then never be opened again.")
                             .arg(file),
                         TPrompts::TDefaultAnswer::No)) {
        // This throwing overload reports a failed delete through Run's status line, after the list
        // has already changed.
        std::filesystem::remove(removed.file);
        showStatus_(QStringLiteral("%1 removed from the list, its file %2 deleted")
                        .arg(Quoted(removed.name), file));
        return;
    }
    showStatus_(QStringLiteral("%1 removed from the list; its file %2 stays")
                    .arg(Quoted(removed.name), file));
}

void TAgeKeysPage::AddContact() {
    const std::string name = contactName_->text().trimmed().toStdString();
    // The name is trimmed but the recipient is passed as typed. If the store throws, the fields
    // are not cleared below, so the user can correct them.
    store_->AddContact(name, contactRecipient_->text().toStdString());
    ShowAddressBook();
    contactName_->clear();
    contactRecipient_->clear();
    showStatus_(QStringLiteral("%1 added to the address book").arg(Quoted(name)));
}

void TAgeKeysPage::ImportContacts() {
    if (!importContactsDialog_->Execute())
        return;
    const QString file = importContactsDialog_->FileName();
    const QString typed = contactName_->text().trimmed();
    // With no typed name, "team.keys" is imported under the name "team".
    const std::string name =
        (typed.isEmpty() ? QFileInfo(file).completeBaseName() : typed).toStdString();
    const auto warnings = store_->ImportContactsFile(name, LibraryFileName(file));
    ShowAddressBook();
    contactName_->clear();
    // The count is taken from the last address book entry, which is treated as the one just
    // imported.
    QString status = QStringLiteral("%1 keys of %2 added as %3")
                         .arg(store_->AddressBook().back().recipients.size())
                         .arg(QFileInfo(file).fileName(), Quoted(name));
    for (const std::string& warning : warnings)
        status += QStringLiteral("; ") + QString::fromStdString(warning);
    showStatus_(status);
}

void TAgeKeysPage::RemoveContact() {
    const auto row = ChosenRow(*contacts_, QStringLiteral("a recipient"));
    if (!row)
        return;
    // The name is copied before removal, because the store entry is gone afterwards.
    const std::string name = store_->AddressBook().at(*row).name;
    store_->RemoveContact(*row);
    ShowAddressBook();
    showStatus_(QStringLiteral("%1 removed from the address book").arg(Quoted(name)));
}
