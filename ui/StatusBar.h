#pragma once

#include <QStatusBar>

class QLabel;

// A status bar with one text area. The text stays until replaced: unlike Qt's temporary
// messages, hovering a menu item does not wipe it.
class TSimpleStatusBar : public QStatusBar {
    Q_OBJECT
public:
    TSimpleStatusBar(QWidget* parent, const char* name, bool sizeGrip = false);

    // The text area is named after the bar plus "Text".
    QString SimpleText() const;
    // Shows the text at once, also while the UI thread is busy with long work.
    void SetSimpleText(const QString& text);

private:
    void ShowAccessibly(const QString& text);

    QLabel* text_;
};

// The busy cursor for the lifetime of the object.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
