#pragma once

#include "app/AgeKeyStore.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TFileDialog;
class TPrompts;

// The key manager's age page: the user's identities (made here, or files listed where they lie)
// and the address book of other people's recipients, both kept by an age key store. Results
// and errors go to the window's status line.
class TAgeKeysPage : public QWidget {
    Q_OBJECT
public:
    using TShowStatus = std::function<void(const QString&)>;
    TAgeKeysPage(TPrompts& prompts, const std::string& folder, TShowStatus showStatus,
                 QWidget* parent = nullptr);
    ~TAgeKeysPage() override;

private:
    using THandler = void (TAgeKeysPage::*)();

    QWidget* BuildIdentities();
    QWidget* BuildAddressBook();
    QPushButton* AddButton(QLayout* row, const char* name, const QString& caption,
                           THandler handler);
    void BuildDialogs();
    void ShowIdentities();
    void ShowAddressBook();
    // Runs a command on the store; its error's message goes to the status line.
    void Run(THandler handler);
    // The row chosen in a list; nothing (and a hint in the status line) when none is.
    std::optional<std::size_t> ChosenRow(const QTreeWidget& list, const QString& what);
    std::string PassphraseOf(const QString& file);

    void NewIdentity();
    void ImportIdentity();
    void CopyRecipient();
    void ExportRecipient();
    void RemoveIdentity();
    void AddContact();
    void ImportContacts();
    void RemoveContact();

    TPrompts& prompts_;
    TShowStatus showStatus_;
    std::unique_ptr<velapp::AgeKeyStore> store_;

    QLineEdit* identityName_;
    QCheckBox* protect_;
    QTreeWidget* identities_;
    QLineEdit* contactName_;
    QLineEdit* contactRecipient_;
    QTreeWidget* contacts_;
    TFileDialog* importIdentityDialog_;
    TFileDialog* exportRecipientDialog_;
    TFileDialog* importContactsDialog_;
};
