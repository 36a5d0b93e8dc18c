#pragma once

#include "ui/FileDialogRequest.h"

#include <QString>

#include <optional>

// Every question a window asks the user goes through here, so a test can answer it.
class TPrompts {
public:
    virtual ~TPrompts() = default;

    // The button Enter presses in a confirmation.
    enum class TDefaultAnswer { Yes, No };
    // Caption "Confirm", question icon, "&Yes" and "&No"; true only for Yes.
    virtual bool Confirm(const QString& message,
                         TDefaultAnswer byDefault = TDefaultAnswer::Yes) = 0;
    // Caption "Information", information icon, "OK".
    virtual void Inform(const QString& message) = 0;
    // Caption "Warning", warning icon, "OK".
    virtual void Warn(const QString& message) = 0;
    // The application's error box: error icon, "OK".
    virtual void ShowError(const QString& title, const QString& message) = 0;
    // Shows an open or save dialog as the request describes it; nothing when cancelled.
    virtual std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest& request) = 0;
    // A new passphrase, typed twice in one dialog with the given title and explanation, once
    // `legacyPassphrase` has been typed again in it to the letter (no such field when it is
    // empty); nothing when cancelled. Never empty.
    virtual std::optional<QString> AskNewPassphrase(const QString& title,
                                                    const QString& explanation,
                                                    const QString& legacyPassphrase) = 0;
    // A passphrase typed once, in a masked field under the explanation; nothing when cancelled.
    virtual std::optional<QString> AskPassphrase(const QString& title,
                                                 const QString& explanation) = 0;
};

// The confirmations asked when a passphrase is empty.
inline constexpr char kPassphraseAbsent[] = "Passphrase is absent! \n Continue?";
inline constexpr char kPublicPassphraseAbsent[] = "Public Key Passphrase is absent! \n Continue?";
inline constexpr char kPrivatePassphraseAbsent[] = "Private Key Passphrase is absent! \n Continue?";

// True when the passphrase is not empty, or when the user confirms the `absent` question.
bool ConfirmPassphrase(TPrompts& prompts, const QString& passphrase, const QString& absent);

// The prompts a person answers: message boxes and file dialogs over the active window.
class TQtPrompts : public TPrompts {
public:
    bool Confirm(const QString& message, TDefaultAnswer byDefault = TDefaultAnswer::Yes) override;
    void Inform(const QString& message) override;
    void Warn(const QString& message) override;
    void ShowError(const QString& title, const QString& message) override;
    std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest& request) override;
    std::optional<QString> AskNewPassphrase(const QString& title, const QString& explanation,
                                            const QString& legacyPassphrase) override;
    std::optional<QString> AskPassphrase(const QString& title, const QString& explanation) override;
};

// Qt's form of one filter entry: "Text files (*.txt)". "*.*" means every file, as "*" does in
// Qt.
QString QtNameFilter(const QString& description, const QString& pattern);
