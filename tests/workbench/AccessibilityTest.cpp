// What a screen reader learns from the workbench: labels that carry information expose their
// current text, and each drop-down list is named by its caption and linked to it.
#include "RSAKeyPairs.h"
#include "support/Control.h"
#include "support/ControlNames.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include "ui/Controls.h"
#include "workbench/Vkde1.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Returns an empty string when Qt has no accessible interface for the object.
QString AccessibleName(QObject* object) {
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(object);
    return shown ? shown->text(QAccessible::Name) : QString();
}

// The interfaces that label `object`: their objects and names.
QList<std::pair<QObject*, QString>> Labels(QObject* object) {
    // Pairs each labelling object with its accessible name, so a comparison checks both who labels
    // the control and what is heard.
    QList<std::pair<QObject*, QString>> labels;
    for (const auto& relation :
         QAccessible::queryAccessibleInterface(object)->relations(QAccessible::Label))
        labels.append({relation.first->object(), relation.first->text(QAccessible::Name)});
    return labels;
}

class WorkbenchAccessibility : public testing::Test {
protected:
    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
};

// A key-status label's accessible name follows its text from "absent" to "ok" as each key file is
// loaded.
TEST_F(WorkbenchAccessibility, KeyStatusTextsExposeTheirCurrentText) {
    EXPECT_EQ(AccessibleName(&Control<QLabel>(window, "ASYST1")), "Public key is absent!");
    const TKeyPair& pair = KeyPair(aks128);
    // The key files are stored with the same one-space passphrase typed into the two edits below,
    // so loading them succeeds.
    StoreKeyFile(*pair.publicKey, dir.File("k.rp1"), " ");
    StoreKeyFile(*pair.privateKey, dir.File("k.rpr1"), " ");
    Control<TLabeledEdit>(window, "ASOPP").setText(" ");
    Control<TLabeledEdit>(window, "ASOPPr").setText(" ");
    prompts.AnswerFiles({Q(dir.File("k.rp1"))}, 1);
    Control<QToolButton>(window, "ASYLPK").click();
    EXPECT_EQ(AccessibleName(&Control<QLabel>(window, "ASYST1")), "Public key is ok!");
    EXPECT_EQ(AccessibleName(&Control<QLabel>(window, "ASYST2")), "Private key is absent!");
    prompts.AnswerFiles({Q(dir.File("k.rpr1"))}, 1);
    Control<QToolButton>(window, "ASYLPrK").click();
    EXPECT_EQ(AccessibleName(&Control<QLabel>(window, "ASYST2")), "Private key is ok!");
}

// On Linux a list's own name is its current entry: its label relation is what names it.
TEST_F(WorkbenchAccessibility, EachListIsLabelledByItsCaption) {
    const std::pair<QComboBox*, QLabel*> lists[] = {
        {&Control<QComboBox>(window, "CBSCM"), &Control<QLabel>(window, "SCML")},
        {&Control<QComboBox>(window, "SYPr"), &Control<QLabel>(window, "SYPrLab")},
        {&Control<QComboBox>(window, "CBASKS"), &Control<QLabel>(window, "ASYKSLab")},
        {&Control<QComboBox>(window, "ASYPr"), &Control<QLabel>(window, "ASYPrLab")}};
    for (const auto& [list, caption] : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        // The caption's buddy is the list itself, which gives the list a label relation back to
        // that caption.
        EXPECT_EQ(caption->buddy(), list);
        EXPECT_EQ(Labels(list), (QList<std::pair<QObject*, QString>>{{caption, caption->text()}}));
    }
}

TEST_F(WorkbenchAccessibility, TheAsymmetricMethodsControlsAreNamedAndCaptioned) {
    // The method list is named and captioned "Method", and its container carries its own
    // accessible name, checked below.
    ExpectControlNames(Control<QWidget>(window, "AsymmetricMethodChoice"),
                       {{"AsymmetricMethodLabel", "Method", ""},
                        {"AsymmetricMethod", "Method", "Method"},
                        {"AgeRecipients", "Recipients", ""}});
    EXPECT_EQ(Control<QWidget>(window, "AsymmetricMethodChoice").accessibleName(),
              "Asymmetric method");
}

} // namespace
