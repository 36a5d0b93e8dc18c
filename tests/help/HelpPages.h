#pragma once

#include "help/WebBrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <vector>

// A small site in a temporary folder: index.htm links to b.htm, d.htm, an anchor of its own,
// a page in a subfolder, a web page and a mail address; b.htm links to c.htm (a page without a
// title); sub/e.htm links back up to b.htm.
class THelpPages {
public:
    THelpPages() {
        Write("index.htm", "<html><head><title>Index</title></head><body>"
                           "<p><a href=\"b.htm\">to B</a></p><p><a href=\"d.htm\">to D</a></p>"
                           "<p><a href=\"sub/e.htm\">to E</a></p>"
                           "<p><a href=\"https://example.org/velkora\">web</a></p>"
                           "<p><a href=\"mailto:someone@example.org\">mail</a></p>"
                           "<p><a href=\"#end\">to the end</a></p>"
                           "<p><a name=\"end\">The end</a></p></body></html>");
        Write("b.htm", "<html><head><title>Page B</title></head><body>"
                       "<p><a href=\"c.htm\">to C</a></p></body></html>");
        Write("c.htm", "<html><body><p>No title here.</p></body></html>");
        Write("d.htm", "<html><head><title>Page D</title></head><body><p>D</p></body></html>");
        QDir(Folder()).mkdir(QStringLiteral("sub"));
        Write("sub/e.htm", "<html><head><title>Page E</title></head><body>"
                           "<p><a href=\"../b.htm\">up to B</a></p></body></html>");
    }

    QString Folder() const { return folder_.path(); }
    QString Path(const QString& name) const { return QDir(Folder()).filePath(name); }

    void Write(const QString& name, const QByteArray& content) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private:
    QTemporaryDir folder_;
};

inline QTextBrowser* View(const TWebBrowser& browser) {
    return browser.findChild<QTextBrowser*>();
}

inline QString PageText(const TWebBrowser& browser) {
    return View(browser)->toPlainText();
}

// Clicks the link with that target on the page shown, as a person would with the mouse. The
// browser's window must be shown.
inline void ClickLink(const TWebBrowser& browser, const QString& href) {
    QTextBrowser* view = View(browser);
    QTextDocument* page = view->document();
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(page);
            cursor.setPosition(fragment.fragment().position() + 1);
            view->setTextCursor(cursor);
            view->ensureCursorVisible();
            const QPoint inside = view->cursorRect(cursor).center() + QPoint(1, 0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
            return;
        }
    }
    ADD_FAILURE() << "No link to " << href.toStdString();
}
