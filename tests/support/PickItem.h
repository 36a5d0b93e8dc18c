#pragma once

#include <QComboBox>

// Picks an item of a list as the user does, so that the handlers of the user's choice run.
inline void PickItem(QComboBox& list, int index) {
    list.setCurrentIndex(index);
    emit list.activated(index);
}
