#pragma once

#include "app/DigestFiles.h"

#include <QPushButton>
#include <QWidget>

#include <optional>
#include <span>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

// The algorithms of the "Hashing files" page to hash with besides the one chosen in rgHFHA: a
// check box per algorithm, each file getting a digest of every one checked. The boxes drop down
// from a button that names the ones checked, as the page has no row to spare for them.
class TAlsoHashWith : public QPushButton {
    Q_OBJECT
public:
    TAlsoHashWith(QWidget* parent, std::span<const velapp::HashAlgorithm> algorithms, int columns);

    // In the page's order.
    std::vector<velapp::HashAlgorithm> Checked() const;
    QCheckBox* Box(velapp::HashAlgorithm algorithm) const;

signals:
    void Changed();

private:
    void ShowChecked();

    std::vector<std::pair<velapp::HashAlgorithm, QCheckBox*>> boxes_;
};

// A checksum pasted from elsewhere (a download page) to compare the hashed file with, and under
// it what it is taken for and, once the file is hashed, whether the file has it: colour, icon and
// words, the words being the result's accessible name as well.
class TExpectedChecksumField : public QWidget {
    Q_OBJECT
public:
    explicit TExpectedChecksumField(QWidget* parent);

    QLineEdit& Edit() const { return *edit_; }
    std::string Text() const;
    // Nothing but white space.
    bool IsEmpty() const;
    // Before hashing: the algorithm the text is taken for, or that it is none (nothing for an
    // empty field).
    void ShowTakenFor(std::optional<velapp::HashAlgorithm> algorithm);
    // After hashing: how many of the files hashed have the expected checksum.
    void ShowOutcome(velapp::HashAlgorithm algorithm, int matching, int files);

private:
    enum class TLook { Plain, Match, NoMatch };
    void ShowResult(TLook look, const QString& text);

    QLineEdit* edit_;
    QLabel* icon_;
    QLabel* result_;
};

// What the field says when its text is no checksum.
QString NotAChecksumText();
