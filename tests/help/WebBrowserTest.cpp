// The help viewer's web-browser control on its own: what it announces, what it shows, what it
// reports, and where web links go.
#include "HelpPages.h"

#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

class WebBrowser : public testing::Test {
protected:
    // External links land in handedOver instead of the desktop. The fixed size gives the view room
    // for real clicks.
    WebBrowser() {
        browser.SetExternalOpener([this](const QUrl& url) { handedOver.push_back(url); });
        browser.resize(600, 400);
    }
    void Show() {
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }
    // The first argument of each BeforeNavigate2 signal, in the order announced.
    QStringList Announced() const {
        QStringList addresses;
        for (const QList<QVariant>& signal : announced)
            addresses << signal.at(0).toString();
        return addresses;
    }

    THelpPages pages;
    TWebBrowser browser;
    // Both spies are attached after the browser is built, so they record only what the tests do.
    QSignalSpy announced{&browser, &TWebBrowser::BeforeNavigate2};
    QSignalSpy progress{&browser, &TWebBrowser::ProgressChange};
    std::vector<QUrl> handedOver;
};

TEST_F(WebBrowser, ShowsAPageAndReportsItsBytesAfterAnnouncingItsAddress) {
    pages.Write("big.htm", "<html><head><title>Big</title></head><body><p>" +
                               QByteArray(5000, 'x') + "</p></body></html>");
    const QString address = pages.Path("big.htm");
    browser.Navigate(address);
    EXPECT_EQ(Announced(), QStringList{address});
    // A local page reports progress once, with both the bytes read and the total equal to the
    // file's size.
    ASSERT_EQ(progress.count(), 1);
    const qint64 size = QFileInfo(address).size();
    EXPECT_EQ(progress.at(0).at(0).toLongLong(), size);
    EXPECT_EQ(progress.at(0).at(1).toLongLong(), size);
    EXPECT_EQ(browser.LocationName(), "Big");
    EXPECT_TRUE(PageText(browser).contains(QString(5000, 'x')));
}

TEST_F(WebBrowser, TheLocationNameIsTheTitleElseTheFileName) {
    struct TCase {
        QString address;
        QString name;
    };
    // The title wins when there is one, otherwise the file name, even for a missing file. A
    // fragment or a file: URL still names the local file, and a web address is named by itself.
    const TCase cases[] = {
        {pages.Path("index.htm"), "Index"},
        {pages.Path("c.htm"), "c.htm"},
        {pages.Path("missing.htm"), "missing.htm"},
        {pages.Path("b.htm") + "#top", "Page B"},
        {QUrl::fromLocalFile(pages.Path("d.htm")).toString(), "Page D"},
        {"https://example.org/a", "https://example.org/a"},
    };
    for (const TCase& test : cases) {
        browser.Navigate(test.address);
        EXPECT_EQ(browser.LocationName(), test.name) << test.address.toStdString();
    }
}

TEST_F(WebBrowser, AddressesItCannotOpenAreAnnouncedAndShowItsErrorPage) {
    // A missing file, a folder, a device and an unsupported scheme each get the error page naming
    // the address as given. None of them reports progress.
    const QString addresses[] = {pages.Path("missing.htm"), pages.Folder(), "/dev/zero",
                                 "ftp://example.org/index.htm"};
    for (const QString& address : addresses) {
        browser.Navigate(address);
        EXPECT_EQ(Announced().last(), address);
        EXPECT_TRUE(PageText(browser).contains("The page cannot be shown"))
            << address.toStdString();
        EXPECT_TRUE(PageText(browser).contains("Cannot open file " + address));
    }
    EXPECT_EQ(progress.count(), 0);
}

TEST_F(WebBrowser, ARelativePathIsFoundFromTheCurrentDirectory) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pages.Folder()));
    browser.Navigate("d.htm");
    // The previous directory is restored right after the call, before any expectation, so later
    // tests do not run inside the temporary site.
    QDir::setCurrent(before);
    // The address is announced as typed, not as a full path.
    EXPECT_EQ(Announced(), QStringList{"d.htm"});
    EXPECT_EQ(browser.LocationName(), "Page D");
}

TEST_F(WebBrowser, AnEmptyAddressOpensNothing) {
    browser.Navigate(pages.Path("d.htm"));
    // Blank and whitespace-only addresses are dropped before being announced, so d.htm stays
    // shown.
    browser.Navigate("  ");
    browser.Navigate("");
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(browser.LocationName(), "Page D");
}

TEST_F(WebBrowser, LinksAreAnnouncedAsTheFilesTheyLeadTo) {
    Show();
    browser.Navigate(pages.Path("index.htm"));
    ClickLink(browser, "b.htm");
    EXPECT_EQ(browser.LocationName(), "Page B");
    ClickLink(browser, "c.htm");
    EXPECT_EQ(browser.LocationName(), "c.htm");
    browser.Navigate(pages.Path("index.htm"));
    ClickLink(browser, "#end");
    EXPECT_EQ(browser.LocationName(), "Index");
    ClickLink(browser, "sub/e.htm");
    ClickLink(browser, "../b.htm");
    // Clicked links are announced as absolute paths resolved from the current page, and the
    // fragment is kept. ../b.htm from sub/e.htm comes out as the site's b.htm, and no local link
    // reaches the opener.
    EXPECT_EQ(Announced(),
              QStringList({pages.Path("index.htm"), pages.Path("b.htm"), pages.Path("c.htm"),
                           pages.Path("index.htm"), pages.Path("index.htm") + "#end",
                           pages.Path("sub/e.htm"), pages.Path("b.htm")}));
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(WebBrowser, AnAnchorAddressScrollsToItsAnchor) {
    QByteArray longPage = "<html><body>";
    // Two hundred paragraphs make the page taller than the 400-pixel view, so there is room to
    // scroll.
    for (int line = 0; line < 200; ++line)
        longPage += "<p>line</p>";
    pages.Write("long.htm", longPage + "<p><a name=\"bottom\">bottom</a></p></body></html>");
    Show();
    browser.Navigate(pages.Path("long.htm"));
    // Opening the plain address stays at the top, while the same file with #bottom scrolls down.
    EXPECT_EQ(View(browser)->verticalScrollBar()->value(), 0);
    browser.Navigate(pages.Path("long.htm") + "#bottom");
    EXPECT_GT(View(browser)->verticalScrollBar()->value(), 0);
}

TEST_F(WebBrowser, WebAndMailLinksGoToTheDesktopAndTheControlStaysWhereItIs) {
    Show();
    browser.Navigate(pages.Path("index.htm"));
    ClickLink(browser, "https://example.org/velkora");
    ClickLink(browser, "mailto:someone@example.org");
    EXPECT_EQ(handedOver, std::vector<QUrl>({QUrl("https://example.org/velkora"),
                                             QUrl("mailto:someone@example.org")}));
    // Only the Navigate is announced. The two clicked links go straight to the opener.
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(browser.LocationName(), "Index");
}

TEST_F(WebBrowser, AWebAddressOpenedHereOffersItsLinkToTheDesktop) {
    Show();
    browser.Navigate("http://example.org/page");
    EXPECT_EQ(Announced(), QStringList{"http://example.org/page"});
    // A web address opened here shows a local page that carries its link. Only a click on that
    // link hands the address over.
    EXPECT_TRUE(PageText(browser).contains("Outside the tutorial"));
    EXPECT_TRUE(handedOver.empty()); // nothing leaves before the user asks
    ClickLink(browser, "http://example.org/page");
    EXPECT_EQ(handedOver, std::vector<QUrl>{QUrl("http://example.org/page")});
}

TEST_F(WebBrowser, ImagesOfAPageAreFoundBesideIt) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The sub folder already exists from THelpPages, so the picture can be saved there.
    ASSERT_TRUE(picture.save(pages.Path("sub/picture.png")));
    pages.Write("sub/pictured.htm", "<html><body><p><img src=\"picture.png\"></p></body></html>");
    browser.Navigate(pages.Path("sub/pictured.htm"));
    // The resource is looked up under the relative name the page used, so loading must have
    // resolved it beside sub/pictured.htm.
    const QVariant loaded =
        View(browser)->document()->resource(QTextDocument::ImageResource, QUrl("picture.png"));
    EXPECT_TRUE(loaded.isValid());
}

} // namespace
