/*
 * Stands in for the program's prompts in tests. A test scripts answers in advance through the
 * Answer and Cancel calls, and each kind of answer waits in its own first-in, first-out queue. The
 * overridden TPrompts calls made by the code under test take those answers in order. Every
 * question, message and file dialog is also recorded so that a test can check what was shown. An
 * unscripted confirmation, file dialog or passphrase question adds a gtest failure and returns
 * false or nullopt, while Inform, Warn and ShowError only record.
 */
#pragma once

#include "ui/FileDialog.h"
#include "ui/Prompts.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// Prompts answered by a script: each question takes the next scripted answer and is recorded.
// A question nobody scripted fails the test and is answered No or Cancel.
class TScriptedPrompts : public TPrompts {
public:
    enum TKind { Confirmation, Information, Warning, Error };
    struct TShown {
        TKind kind;
        QString title;
        QString message;
        // Only Confirm passes a value here; every other kind keeps Yes.
        TDefaultAnswer byDefault = TDefaultAnswer::Yes; // of a confirmation
    };
    struct TDialogShown {
        QString name;
        int filterIndex;
        QString fileName;
        QString folder;
    };

    void AnswerConfirm(bool yes) { confirmAnswers_.push_back(yes); }
    void AnswerFiles(const QStringList& files, int filterIndex = 0) {
        // Queued as not cancelled, carrying the files and the filter index the dialog returns.
        fileAnswers_.push_back({false, {files, filterIndex}});
    }
    // The empty answer is never read, because the cancelled flag makes RunFileDialog return
    // nullopt.
    void CancelFileDialog() { fileAnswers_.push_back({true, {}}); }
    // The next new-passphrase question is answered with this passphrase (its legacy passphrase
    // typed again as given), or cancelled.
    void AnswerNewPassphrase(const QString& passphrase) {
        passphraseAnswers_.push_back(passphrase);
    }
    // A queued nullopt is returned as is, which the caller sees as a cancelled question.
    void CancelNewPassphrase() { passphraseAnswers_.push_back(std::nullopt); }
    // The next question for a passphrase typed once is answered with this one, or cancelled.
    void AnswerPassphrase(const std::optional<QString>& passphrase) {
        // Passing nullopt scripts a cancel.
        onceAnswers_.push_back(passphrase);
    }

    const std::vector<TShown>& Shown() const { return shown_; }
    const std::vector<TDialogShown>& DialogsShown() const { return dialogsShown_; }
    int NewPassphraseQuestions() const { return newPassphraseQuestions_; }
    // The titles of the questions for a passphrase typed once.
    const QStringList& PassphraseQuestions() const { return passphraseQuestions_; }
    // The legacy passphrase each new-passphrase question had typed again.
    const QStringList& LegacyPassphrasesConfirmed() const { return legacyPassphrasesConfirmed_; }
    // Only the messages: confirmations, information, warnings and errors alike.
    QStringList Messages() const {
        QStringList messages;
        for (const TShown& shown : shown_)
            messages << shown.message;
        return messages;
    }

    bool Confirm(const QString& message, TDefaultAnswer byDefault = TDefaultAnswer::Yes) override {
        // The question is recorded before the script is consulted, so an unexpected confirmation
        // still shows up in Shown() and Messages().
        shown_.push_back({Confirmation, QStringLiteral("Confirm"), message, byDefault});
        if (confirmAnswers_.empty()) {
            ADD_FAILURE() << "Unexpected confirmation: " << message.toStdString();
            return false;
        }
        const bool yes = confirmAnswers_.front();
        confirmAnswers_.pop_front();
        return yes;
    }
    void Inform(const QString& message) override {
        shown_.push_back({Information, QStringLiteral("Information"), message});
    }
    void Warn(const QString& message) override {
        shown_.push_back({Warning, QStringLiteral("Warning"), message});
    }
    void ShowError(const QString& title, const QString& message) override {
        shown_.push_back({Error, title, message});
    }
    std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest& request) override {
        // Recorded before the script is consulted, as with confirmations.
        dialogsShown_.push_back(
            {request.name, request.filterIndex, request.fileName, request.folder});
        if (fileAnswers_.empty()) {
            ADD_FAILURE() << "Unexpected file dialog: " << request.name.toStdString();
            return std::nullopt;
        }
        const TScriptedAnswer scripted = fileAnswers_.front();
        fileAnswers_.pop_front();
        // A cancelled entry is used up like any other, and the next dialog takes the following
        // answer.
        if (scripted.cancelled)
            return std::nullopt;
        return scripted.answer;
    }

    std::optional<QString> AskNewPassphrase(const QString& title, const QString&,
                                            const QString& legacyPassphrase) override {
        // The counter and the legacy list grow even when no answer was scripted.
        ++newPassphraseQuestions_;
        legacyPassphrasesConfirmed_ << legacyPassphrase;
        // The message argument is ignored; only the title is used, to name an unexpected question.
        return NextPassphrase(passphraseAnswers_, "new-passphrase", title);
    }

    std::optional<QString> AskPassphrase(const QString& title, const QString&) override {
        passphraseQuestions_ << title;
        return NextPassphrase(onceAnswers_, "passphrase", title);
    }

private:
    // Shared by both kinds of passphrase question; `question` only labels the failure message.
    static std::optional<QString> NextPassphrase(std::deque<std::optional<QString>>& answers,
                                                 const char* question, const QString& title) {
        if (answers.empty()) {
            ADD_FAILURE() << "Unexpected " << question << " question: " << title.toStdString();
            return std::nullopt;
        }
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    struct TScriptedAnswer {
        bool cancelled;
        TFileDialogAnswer answer;
    };
    // Separate queues per kind of question, so that, for example, a confirmation never uses up an
    // answer meant for a file dialog.
    std::deque<bool> confirmAnswers_;
    std::deque<TScriptedAnswer> fileAnswers_;
    std::deque<std::optional<QString>> passphraseAnswers_;
    std::deque<std::optional<QString>> onceAnswers_;
    QStringList passphraseQuestions_;
    int newPassphraseQuestions_ = 0;
    QStringList legacyPassphrasesConfirmed_;
    std::vector<TShown> shown_;
    std::vector<TDialogShown> dialogsShown_;
};
