#pragma once

#include "app/AgeKeyStore.h"

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;

// The Asymmetric page's method: RSA with the loaded key pair, or age to recipients checked in
// a list of the address book's entries and the user's own identities, as the key manager keeps
// them. The list is read again each time age is chosen, so the key manager's changes show.
class TAgeRecipientsChoice : public QWidget {
    Q_OBJECT
public:
    explicit TAgeRecipientsChoice(QWidget* parent);

    bool AgeChosen() const;
    // Every recipient of the checked entries, in the list's order.
    std::vector<std::string> CheckedRecipients() const;
    // The user's identities as the list was last read.
    const std::vector<velapp::AgeIdentityEntry>& Identities() const { return identities_; }
    // Chooses age or RSA as if the user had.
    void ChooseAge(bool age);

signals:
    // The method changed; `problem` tells why the keys could not be read, else it is empty.
    void MethodChanged(const QString& problem);

private:
    void ShowMethod();
    QString ReadKeys();
    void FillList(const velapp::AgeKeyStore& store);
    void AddEntry(const QString& name, const std::vector<std::string>& recipients);

    QLabel* caption_;
    QComboBox* method_;
    QListWidget* recipients_;
    std::vector<velapp::AgeIdentityEntry> identities_;
};
