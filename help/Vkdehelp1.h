#pragma once

#include "ui/ProgramStart.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QStringList>

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class TPrompts;
class TSimpleStatusBar;
class TWebBrowser;

// The page Help opens first when started alone: "index.htm" of the current directory when it
// is there, else the tutorial's own first page (TutorialPage).
QString StartPage(const QString& currentDirectory, const QString& programDirectory);

// The help viewer: the tutorial in a web-browser control, with its own Back/Next history over
// the visited addresses, an address box shown by a click on the status bar, and the download
// line.
class TVkH : public QMainWindow {
    Q_OBJECT
public:
    explicit TVkH(TPrompts& prompts, QWidget* parent = nullptr);
    // Opens the pages in turn in place of the start page: the last one shows, Back goes through
    // the others. The workbench and the key manager start Help on the tutorial's page this way.
    // Web and mail links go to `desktop`; a test passes its own.
    TVkH(TPrompts& prompts, const QStringList& pages, TDesktop desktop = {},
         QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using THandler = void (TVkH::*)();

    void BuildMenu();
    void BuildCoolBar();
    void BuildStatusBar();
    void ConnectHandlers();
    void Run(THandler handler);

    void FormCreate(const QStringList& pages);
    void OpenAddress();
    void CBURLChange();
    void CBURLEnter();
    void CBURLKeyDown();
    void CWBBeforeNavigate2(const QString& address);
    void CWBProgressChange(qint64 progress, qint64 progressMax);
    void TBBackClick();
    void TBForwardClick();
    void ShowHistoryItem(int index);
    void SBHClick();
    void About1Click();
    void Exit1Click();

    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Exit1;
    QMenu* Help1;
    QAction* About1;
    QWidget* CoolBar1;
    QToolBar* ToolBar1;
    QToolButton* TBBack;
    QToolButton* TBForward;
    QWidget* URLBand;
    QComboBox* CBURL;
    TWebBrowser* CWB;
    TSimpleStatusBar* SBH;
    QList<QIcon> ImageList1;

    TPrompts& prompts_;
};
