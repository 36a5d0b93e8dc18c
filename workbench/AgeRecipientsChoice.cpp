/*
 * A combo box picks RSA or age, and the recipient list is visible only for age. Each combo change
 * rereads the key store when age is picked, refills the list while keeping earlier checks, and
 * emits MethodChanged with any read error. Each item keeps its recipient strings under
 * Qt::UserRole, where CheckedRecipients collects them. identities_ holds the store's identities
 * from the last successful read.
 */
#include "workbench/AgeRecipientsChoice.h"

#include "ui/Controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These indices follow the order of the combo's two entries.
constexpr int kRsaMethod = 0;
constexpr int kAgeMethod = 1;
constexpr int kListHeight = 72;
// For example, a 60-character key shows its first 24 characters followed by "...".
constexpr int kShownKeyLength = 24;

// The entry's name and enough of its first key to tell it apart; the tool tip has every key.
QString EntryText(const QString& name, const std::vector<std::string>& recipients) {
    // front() relies on AddEntry, which never calls this with an empty list.
    QString key = QString::fromStdString(recipients.front());
    if (key.size() > kShownKeyLength)
        key = key.left(kShownKeyLength) + QStringLiteral("...");
    const QString more =
        recipients.size() > 1 ? QStringLiteral(", %1 keys").arg(recipients.size()) : QString();
    return QStringLiteral("%1 (%2%3)").arg(name, key, more);
}

} // namespace

TAgeRecipientsChoice::TAgeRecipientsChoice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AsymmetricMethodChoice"));
    setAccessibleName(QStringLiteral("Asymmetric method"));
    const QString caption = QStringLiteral("Method");
    method_ = MakeComboBox(this, "AsymmetricMethod",
                           {QStringLiteral("RSA (key pair)"), QStringLiteral("age (recipients)")},
                           QStringLiteral("RSA with the loaded keys, or age to the checked "
                                          "recipients with your identities for decryption"),
                           caption);
    caption_ = MakeBuddyLabel(this, "AsymmetricMethodLabel", caption, method_);
    recipients_ = new QListWidget(this);
    recipients_->setObjectName(QStringLiteral("AgeRecipients"));
    recipients_->setAccessibleName(QStringLiteral("Recipients"));
    recipients_->setToolTip(
        QStringLiteral("Encrypt to the checked entries: the key manager's address book and your "
                       "own identities"));
    recipients_->setFixedHeight(kListHeight);

    auto* row = new QHBoxLayout;
    row->addWidget(caption_);
    row->addWidget(method_);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addLayout(row);
    layout->addWidget(recipients_);
    // Makes the list's visibility match the starting index before any change signal arrives.
    ShowMethod();
    connect(method_, &QComboBox::currentIndexChanged, this, [this] {
        // The keys are read before ShowMethod and the emit. Switching to RSA emits an empty
        // problem.
        const QString problem = AgeChosen() ? ReadKeys() : QString();
        ShowMethod();
        emit MethodChanged(problem);
    });
}

// A damaged list leaves nothing to choose: the message says which line to mend.
QString TAgeRecipientsChoice::ReadKeys() {
    try {
        // If reading the store throws, both the list and identities_ are emptied, so no stale
        // entry can stay checked.
        FillList(velapp::AgeKeyStore(velapp::DefaultAgeKeyFolder()));
        return {};
    } catch (const std::exception& error) {
        recipients_->clear();
        identities_.clear();
        return QString::fromStdString(error.what());
    }
}

bool TAgeRecipientsChoice::AgeChosen() const {
    return method_->currentIndex() == kAgeMethod;
}

void TAgeRecipientsChoice::ChooseAge(bool age) {
    method_->setCurrentIndex(age ? kAgeMethod : kRsaMethod);
}

std::vector<std::string> TAgeRecipientsChoice::CheckedRecipients() const {
    std::vector<std::string> checked;
    for (int row = 0; row < recipients_->count(); ++row) {
        const QListWidgetItem* item = recipients_->item(row);
        if (item->checkState() == Qt::Checked)
            for (const QString& recipient : item->data(Qt::UserRole).toStringList())
                checked.push_back(recipient.toStdString());
    }
    return checked;
}

void TAgeRecipientsChoice::ShowMethod() {
    recipients_->setVisible(AgeChosen());
}

// Entries checked before stay checked when the list is read again.
void TAgeRecipientsChoice::FillList(const velapp::AgeKeyStore& store) {
    // Check states are taken before clear(), because clearing deletes the items.
    const std::vector<std::string> checked = CheckedRecipients();
    recipients_->clear();
    for (const velapp::AgeContact& contact : store.AddressBook())
        AddEntry(QString::fromStdString(contact.name), contact.recipients);
    for (const velapp::AgeIdentityEntry& identity : store.Identities())
        AddEntry(QStringLiteral("%1 (yours)").arg(QString::fromStdString(identity.name)),
                 identity.recipients);
    for (int row = 0; row < recipients_->count(); ++row) {
        QListWidgetItem* item = recipients_->item(row);
        const QStringList keys = item->data(Qt::UserRole).toStringList();
        // An entry is checked again if any of its keys was checked. With keys {A, B} and earlier
        // checks {B}, it is checked, and two entries sharing a key are both checked.
        const bool wasChecked = std::ranges::any_of(checked, [&](const std::string& recipient) {
            return keys.contains(QString::fromStdString(recipient));
        });
        item->setCheckState(wasChecked ? Qt::Checked : Qt::Unchecked);
    }
    // Only reached after the list filled without an exception.
    identities_ = store.Identities();
}

void TAgeRecipientsChoice::AddEntry(const QString& name,
                                    const std::vector<std::string>& recipients) {
    // Entries with no recipient get no row, which keeps front() in EntryText valid.
    if (recipients.empty())
        return;
    QStringList keys;
    for (const std::string& recipient : recipients)
        keys << QString::fromStdString(recipient);
    auto* item = new QListWidgetItem(EntryText(name, recipients), recipients_);
    item->setData(Qt::UserRole, keys);
    item->setToolTip(keys.join(QLatin1Char('\n')));
    // Without ItemIsSelectable, rows can be checked but not selected.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
}
