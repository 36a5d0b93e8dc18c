#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

// The controls under `root` a person meets: a list's own parts (viewport, header, scroll bars)
// are the list's business and left out.
inline QList<QWidget*> OwnControls(const QWidget& root) {
    QList<QWidget*> controls;
    for (QWidget* control : root.findChildren<QWidget*>()) {
        bool insideList = false;
        for (QWidget* above = control->parentWidget(); above != &root && above != nullptr;
             above = above->parentWidget())
            insideList = insideList || qobject_cast<QAbstractScrollArea*>(above) != nullptr;
        if (!insideList)
            controls << control;
    }
    return controls;
}

// How one control is found and told: its object name, its accessible name, and what names it
// on the screen: a tool button's hint, or the caption of the label it is the buddy of (empty
// for a control that names itself).
struct TControlNames {
    QString name;
    QString accessible;
    QString caption;
};

// Every control under `root` is one of `expected` (so none is left unnamed), and each is named
// and captioned as listed.
inline void ExpectControlNames(const QWidget& root, const std::vector<TControlNames>& expected) {
    QStringList walked;
    for (const QWidget* control : OwnControls(root))
        walked << control->objectName();
    QStringList listed;
    for (const TControlNames& control : expected)
        listed << control.name;
    std::ranges::sort(walked);
    std::ranges::sort(listed);
    EXPECT_EQ(walked.join(", ").toStdString(), listed.join(", ").toStdString())
        << "an empty name is a control left unnamed";

    for (const TControlNames& row : expected) {
        SCOPED_TRACE(row.name.toStdString());
        const auto* found = root.findChild<QWidget*>(row.name);
        if (found == nullptr)
            continue;
        const QWidget& control = *found;
        EXPECT_EQ(control.accessibleName().toStdString(), row.accessible.toStdString());
        if (qobject_cast<const QToolButton*>(&control) != nullptr) {
            EXPECT_EQ(control.toolTip().toStdString(), row.caption.toStdString());
            continue;
        }
        QStringList captions;
        for (const QLabel* label : root.findChildren<QLabel*>())
            if (label->buddy() == &control)
                captions << label->text();
        EXPECT_EQ(captions.join(", ").toStdString(), row.caption.toStdString())
            << "the captions of the labels whose buddy it is";
    }
}
