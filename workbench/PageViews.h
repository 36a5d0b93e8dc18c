#pragma once

#include "workbench/JobViews.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

// A page's progress group as its jobs' progress view.
class TProgressGroupView final : public TJobProgressView {
public:
    TProgressGroupView(QGroupBox& box, QProgressBar& bar, QLabel& text)
        : box_(box), bar_(bar), text_(text) {}

    void ShowProgress(int value) override;
    void ShowProgressText(const QString& text) override;
    void ShowCaption(const QString& caption) override;

private:
    QGroupBox& box_;
    QProgressBar& bar_;
    QLabel& text_;
};

// A page's plain-text and cipher-text panes as its text jobs' result view.
class TTextPanesView final : public TTextPanes {
public:
    TTextPanesView(QPlainTextEdit& plain, QPlainTextEdit& cipher)
        : plain_(plain), cipher_(cipher) {}

    void ShowText(bool cipherPane, const std::string& bytes) override;

private:
    QPlainTextEdit& plain_;
    QPlainTextEdit& cipher_;
};
