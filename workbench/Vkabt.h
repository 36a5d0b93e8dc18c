#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box of the three programs: the product and the version of each program. Every
// opening creates a new one; it releases itself when closed.
class TVkAB : public QDialog {
    Q_OBJECT
public:
    explicit TVkAB(QWidget* opener);

    // Opens a new about box modally over the opener's window and returns when it is closed.
    static void Open(QWidget* opener);

private:
    QGroupBox* GBVkDE;
    QLabel* IL;
    QLabel* LVkDE;
    QGroupBox* GBS;
    QPlainTextEdit* MS;
    QPushButton* AOK;
    QGroupBox* GBMI;
    QPlainTextEdit* MMI;
};
