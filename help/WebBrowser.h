#pragma once

#include "ui/ProgramStart.h"

#include <QUrl>
#include <QWidget>

class QTextBrowser;

// The help viewer's web-browser control, over QTextBrowser. It shows the pages on this computer,
// announces every address before opening it and reports the bytes it read. Links to web and
// mail addresses go to the desktop, which has a real browser for them.
class TWebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent = nullptr);

    // Opens an address: a file path (absolute, or relative to the current directory, with an
    // optional "#anchor") or a URL. An empty address opens nothing.
    void Navigate(const QString& address);
    // The name of the page now shown: its title, else its file name, else its address.
    QString LocationName() const { return locationName_; }
    // Who opens web and mail links: the desktop, unless its window or a test says otherwise.
    void SetExternalOpener(TLinkOpener opener) { openExternal_ = std::move(opener); }

signals:
    // Sent for every address about to be opened, exactly as it will be opened.
    void BeforeNavigate2(const QString& address);
    // Bytes read of the page and the page's size.
    void ProgressChange(qint64 progress, qint64 progressMax);

private:
    void LinkClicked(const QUrl& link);
    void Open(const QUrl& url, const QString& address);
    void ShowFile(const QUrl& url, const QByteArray& content);
    void ShowWebAddress(const QUrl& url);
    void ShowUnopenable(const QString& address);

    QTextBrowser* view_;
    QUrl current_;
    QString locationName_;
    TLinkOpener openExternal_;
};
