#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QAction;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QToolButton;

// A main-menu entry of the given name, and an item of it with the shortcut Alt+key.
QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& caption);
QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption, int key);

// A glyph of the shared icon set (":/icons/<name>.svg"); Qt draws its disabled look from it.
QIcon ToolIcon(const QString& name);

// A group box of the given name and caption; accessible by its caption.
QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QString& caption);

enum class TScrollBars { None, Vertical, Both };

// A memo filling its group box, accessible by the box's caption (or the given name, for a box
// without one).
QPlainTextEdit* AddMemo(QGroupBox* box, const char* name, TScrollBars scrollBars,
                        bool readOnly = false, const QString& accessibleName = {});

// A group box of the designed height holding a memo for one line of text (a digest); taller
// only where the desktop's font needs more room to show that line.
QPlainTextEdit* AddLineMemo(QGroupBox* box, const char* name, int designedHeight,
                            bool readOnly = false);

// A progress bar filling its group box, running from 0 to 100.
QProgressBar* AddProgressBar(QGroupBox* box, const char* name);

// A drop-down list (no typing).
QComboBox* MakeComboBox(QWidget* parent, const char* name, const QStringList& items,
                        const QString& hint, const QString& accessibleName);

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption);
// A label that names `buddy`: screen readers call the buddy by it, and its shortcut focuses it.
QLabel* MakeBuddyLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy);

// A row of square bitmap buttons at given positions, 65 high.
class TToolPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 65;

    // designedWidth: the panel's width in the designed layout, from which the buttons on the
    // right keep their distance.
    TToolPanel(QWidget* parent, const char* name, int designedWidth);

    QToolButton* AddButton(int x, const char* name, const QString& hint, const QString& icon);
    // A button that keeps its designed distance from the panel's right edge.
    QToolButton* AddRightButton(int x, const char* name, const QString& hint, const QString& icon);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int designedWidth_;
    std::vector<std::pair<QToolButton*, int>> rightButtons_; // button, distance from the right
};

// A password edit with its caption above it, 3 pixels apart, showing its hint.
class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    TLabeledEdit(QWidget* parent, const char* name, const QString& caption, const QString& hint);

    QLabel* EditLabel() const { return label_; }
    // Places the edit at (x, y) with the given width, and its caption above it.
    void SetBounds(int x, int y, int width);

private:
    QLabel* label_;
};

// A captioned group of radio buttons in columns, one of which is selected.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                int columns, const QString& hint);

    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;

signals:
    // The user clicked an item.
    void Clicked();

private:
    QButtonGroup* buttons_;
};
