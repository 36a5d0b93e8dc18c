// The row under a new-passphrase edit: strength bar, Generate, show/hide; and the clipboard
// clearing of a passphrase copied from such an edit.
#include "ui/NewPassphraseField.h"
#include "app/PassphraseStrength.h"
#include "app/WordPassphrase.h"
#include "ui/ClipboardSecret.h"
#include "ui/NewPassphraseDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The field is built with the prefix "Test", so its child widgets are found as "Test" followed by
// their role.
class NewPassphraseField : public testing::Test {
protected:
    QProgressBar& Bar() { return *window.findChild<QProgressBar*>("TestPassphraseStrength"); }
    QToolButton& Button(const char* name) {
        return *window.findChild<QToolButton*>(QStringLiteral("Test") + QLatin1String(name));
    }
    // The band and bits the bar shows, "weak · 47 bits" read back.
    std::pair<QString, int> Shown() {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^(\\w+) · (\\d+) bits$")).match(Bar().format());
        EXPECT_TRUE(match.hasMatch()) << Bar().format().toStdString();
        return {match.captured(1), match.captured(2).toInt()};
    }

    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    // Both the edit and the field are children of the window, which deletes them.
    TNewPassphraseField* field = new TNewPassphraseField(&window, edit, QStringLiteral("Test"));
};

// The bands are those the Python port of zxcvbn gives too (47, 9 and 135 bits there); the bits
// shown are the program's estimate, whole bits.
TEST_F(NewPassphraseField, BarShowsBandAndBitsOfWhatIsTyped) {
    struct Case {
        const char* passphrase;
        const char* band;
    };
    for (const Case& c : {Case{"correct horse battery", "weak"}, Case{"qwerty1", "poor"},
                          Case{"mellow-tundra-pocket-sizzle-anchor-quilt-ember", "excellent"}}) {
        edit->setText(QString::fromLatin1(c.passphrase));
        const auto [band, bits] = Shown();
        EXPECT_EQ(band, c.band) << c.passphrase;
        // int() truncates the estimate, so 47.9 estimated bits must be shown as 47.
        EXPECT_EQ(bits, int(velapp::EstimatePassphraseStrength(c.passphrase).bits)) << c.passphrase;
        // The bar fills with the bits but stops at its maximum, so a very strong passphrase shows
        // a full bar while its text keeps the real count.
        EXPECT_EQ(Bar().value(), std::min(bits, Bar().maximum()));
        EXPECT_TRUE(Bar().accessibleDescription().contains(band)) << c.passphrase;
    }
    edit->clear();
    // An empty edit shows no band and an empty bar.
    EXPECT_EQ(Bar().format(), "no passphrase");
    EXPECT_EQ(Bar().value(), 0);
}

TEST_F(NewPassphraseField, GenerateFillsSevenListWordsShownAndExcellent) {
    const auto words = velapp::PassphraseWords();
    Button("GeneratePassphrase").click();
    // Generated words are joined by hyphens, so splitting gives one entry per word.
    const QStringList generated = edit->text().split(QLatin1Char('-'));
    ASSERT_EQ(generated.size(), velapp::kDefaultPassphraseWords) << edit->text().toStdString();
    for (const QString& word : generated)
        EXPECT_NE(std::find(words.begin(), words.end(), word.toStdString()), words.end())
            << word.toStdString();
    EXPECT_EQ(Shown().first, "excellent");
    // A generated passphrase is shown in clear, with the toggle checked to match.
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(Button("ShowPassphrase").isChecked());

    const QString first = edit->text();
    Button("GeneratePassphrase").click();
    // The words are drawn afresh each time; two identical draws in a row would fail this line.
    EXPECT_NE(edit->text(), first);
}

TEST_F(NewPassphraseField, ToggleSwitchesEchoMode) {
    // Starts masked so the first click has something to reveal.
    edit->setEchoMode(QLineEdit::Password);
    QToolButton& toggle = Button("ShowPassphrase");
    ASSERT_TRUE(toggle.isCheckable());
    toggle.click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    // The caption names what the next click does.
    EXPECT_EQ(toggle.text(), "Hide");
    toggle.click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(toggle.text(), "Show");
}

// In Move to age's dialog the row serves the new passphrase; a generated one needs no typing
// again.
TEST(NewPassphraseDialog, GenerateFillsBothNewFieldsAndTheBarRates) {
    // In this dialog the row's widgets carry the prefix "New".
    TNewPassphraseDialog dialog(nullptr, "Move to age", "Why.", "");
    auto* first = dialog.findChild<QLineEdit*>("NewPassphrase");
    auto* bar = dialog.findChild<QProgressBar*>("NewPassphraseStrength");
    ASSERT_TRUE(first && bar);
    first->setText("qwerty1");
    EXPECT_TRUE(bar->format().startsWith("poor · ")) << bar->format().toStdString();
    dialog.findChild<QToolButton*>("NewGeneratePassphrase")->click();
    EXPECT_EQ(first->text().split(QLatin1Char('-')).size(), velapp::kDefaultPassphraseWords);
    // Generate fills the repeat field too, which is why OK becomes enabled without any typing.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("RepeatNewPassphrase")->text(), first->text());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("NewPassphraseOK")->isEnabled());
    EXPECT_TRUE(bar->format().startsWith("excellent · ")) << bar->format().toStdString();
    EXPECT_EQ(dialog.Passphrase(), first->text());
}

class ClipboardSecret : public testing::Test {
protected:
    // Cleared before and after, so no test sees text left by another.
    void SetUp() override { QApplication::clipboard()->clear(); }
    void TearDown() override { QApplication::clipboard()->clear(); }
    // Selects the whole edit and copies it, as Ctrl+C does.
    void CopyAll() {
        edit.selectAll();
        edit.copy();
    }

    // Short so the tests finish quickly; the waits below are set against it.
    static constexpr std::chrono::milliseconds kDelay{50};
    QLineEdit edit{QStringLiteral("copied secret words")};
    TClipboardSecret clearing{&edit, kDelay};
};

TEST_F(ClipboardSecret, CopiedPassphraseIsClearedAfterTheDelay) {
    CopyAll();
    ASSERT_EQ(QApplication::clipboard()->text(), "copied secret words");
    // Ten milliseconds is well inside the 50 ms delay, so the copy must still be there.
    QTest::qWait(10);
    EXPECT_EQ(QApplication::clipboard()->text(), "copied secret words");
    // Gives the clearing up to two seconds, since the timer may fire late under load.
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::clipboard()->text().isEmpty(); }, 2000));
}

TEST_F(ClipboardSecret, WhatWasCopiedSinceStays) {
    CopyAll();
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    // Five times the delay, 250 ms, is ample for the clearing to have run had it matched the new
    // text.
    QTest::qWait(5 * kDelay.count());
    EXPECT_EQ(QApplication::clipboard()->text(), "something else");
}

TEST_F(ClipboardSecret, MaskedEditCopiesNothingAndNothingIsCleared) {
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // A QLineEdit in Password mode copies nothing, so the clipboard keeps "before" and nothing of
    // the edit's is there to clear.
    edit.setEchoMode(QLineEdit::Password);
    CopyAll();
    QTest::qWait(5 * kDelay.count());
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

} // namespace
