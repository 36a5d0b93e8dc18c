/*
 * Checks a window's menus against a table. For each expected item it finds the menu and the action
 * by object name anywhere under the window. It then compares the menu's title, whether the action
 * belongs to that menu, and the action's caption and shortcut.
 */
#pragma once

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>

struct TExpectedMenuItem {
    const char* menu;
    const char* menuCaption;
    const char* item;
    const char* caption;
    const char* shortcut;
};

// Each item sits in its named menu with its caption and shortcut.
inline void ExpectMenuItems(const QWidget& window, std::initializer_list<TExpectedMenuItem> items) {
    for (const auto& expected : items) {
        SCOPED_TRACE(expected.item);
        auto* menu = window.findChild<QMenu*>(expected.menu);
        auto* action = window.findChild<QAction*>(expected.item);
        // ASSERT returns from ExpectMenuItems itself, so a missing menu or action stops the checks
        // of all later items.
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(menu->title(), expected.menuCaption);
        EXPECT_TRUE(menu->actions().contains(action));
        EXPECT_EQ(action->text(), expected.caption);
        // The expected shortcut text is parsed by QKeySequence; an empty string expects no
        // shortcut.
        EXPECT_EQ(action->shortcut(), QKeySequence(expected.shortcut));
    }
}
