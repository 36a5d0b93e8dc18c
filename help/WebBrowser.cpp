/*
 * Wraps a QTextBrowser that never follows links by itself; every page goes through Navigate.
 * Navigate announces the address as given through BeforeNavigate2, turns it into a URL with
 * AddressToUrl, and passes it to Open. Open shows one of three things: a local file (HTML decoded
 * by its declared charset, anything else as UTF-8 text), a page offering a web or mail link, or an
 * error page. It sets locationName_, and after reading a file it emits ProgressChange with the
 * byte count. Clicked links are resolved against current_ and either go to openExternal_ or back
 * through Navigate, so the history sees every page.
 */
#include "help/WebBrowser.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Any other scheme is treated as local: Open finds no file for it and shows the error page.
bool IsOutsideLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

bool IsHtmlFile(const QFileInfo& file) {
    const QString suffix = file.suffix().toLower();
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html");
}

// A path, with an anchor after its last "#" unless that "#" belongs to an existing file's name,
// or a URL (a scheme has two letters or more).
QUrl AddressToUrl(const QString& address) {
    // Because two or more characters are required, "C:/docs/a.htm" is read as a path, while
    // "file:/docs/a.htm" is read as a URL.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(address).hasMatch())
        return QUrl(address);
    QString path = address;
    QString anchor;
    const qsizetype hash = address.lastIndexOf(QLatin1Char('#'));
    // Example: "guide.htm#setup", with no file by that exact name, becomes the path "guide.htm"
    // and the anchor "setup". A relative path is made absolute against the current directory.
    if (hash >= 0 && !QFileInfo::exists(address)) {
        path = address.left(hash);
        anchor = address.mid(hash + 1);
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

// Files are announced as paths, as the start page is written; everything else as a URL.
QString UrlToAddress(const QUrl& url) {
    if (!url.isLocalFile())
        return url.toString();
    QString address = url.toLocalFile();
    if (url.hasFragment())
        address += QLatin1Char('#') + url.fragment();
    return address;
}

// The fallback covers a URL whose path has no file name, such as one that ends in "/".
QString FileNameOr(const QUrl& url, const QString& fallback) {
    const QString name = QFileInfo(url.path()).fileName();
    return name.isEmpty() ? fallback : name;
}

QString DecodeHtml(const QByteArray& content) {
    QStringDecoder decoder = QStringDecoder::decoderForHtml(content);
    // If the charset found in the HTML has no usable decoder, the bytes are read as UTF-8.
    return decoder.isValid() ? QString(decoder.decode(content)) : QString::fromUtf8(content);
}

} // namespace

TWebBrowser::TWebBrowser(QWidget* parent)
    : QWidget(parent), view_(new QTextBrowser(this)), openExternal_(OpenLink) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Giving focus to this control gives it to the view.
    setFocusProxy(view_);
    // Every link comes here: this control keeps its own idea of the page shown.
    view_->setOpenLinks(false);
    view_->setOpenExternalLinks(false);
    connect(view_, &QTextBrowser::anchorClicked, this, &TWebBrowser::LinkClicked);
}

void TWebBrowser::Navigate(const QString& address) {
    // A blank address returns before it is announced, so the history never gets an empty entry. An
    // address that later fails to open is still announced.
    if (address.trimmed().isEmpty())
        return;
    emit BeforeNavigate2(address);
    Open(AddressToUrl(address), address);
}

void TWebBrowser::LinkClicked(const QUrl& link) {
    // Relative links resolve against the page shown: "b.htm" clicked in /docs/a.htm becomes
    // /docs/b.htm.
    const QUrl target = current_.resolved(link);
    if (IsOutsideLink(target))
        openExternal_(target);
    else
        Navigate(UrlToAddress(target));
}

void TWebBrowser::Open(const QUrl& url, const QString& address) {
    if (IsOutsideLink(url)) {
        ShowWebAddress(url);
        locationName_ = address;
        return;
    }
    // A URL that is not a local file gives an empty path, which fails the isFile test below.
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    QFile file(path);
    // Regular files only: a device or a pipe could be read for ever.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        ShowUnopenable(address);
        locationName_ = FileNameOr(url, address);
        return;
    }
    const QByteArray content = file.readAll();
    ShowFile(url, content);
    // The title is read after the document is set; plain text has none, so the file name is used.
    const QString title = view_->documentTitle().trimmed();
    locationName_ = title.isEmpty() ? FileNameOr(url, address) : title;
    emit ProgressChange(content.size(), content.size());
}

void TWebBrowser::ShowFile(const QUrl& url, const QByteArray& content) {
    current_ = url;
    // Images and other resources of the page are found relative to it.
    view_->document()->setBaseUrl(url);
    // Only the suffix decides between HTML and plain text; the content is not inspected.
    if (IsHtmlFile(QFileInfo(url.toLocalFile())))
        view_->setHtml(DecodeHtml(content));
    else
        view_->setPlainText(QString::fromUtf8(content));
    if (url.hasFragment())
        view_->scrollToAnchor(url.fragment());
}

void TWebBrowser::ShowWebAddress(const QUrl& url) {
    current_ = url;
    // Escaped so that characters such as < and & in the address show as text.
    const QString link = url.toString().toHtmlEscaped();
    view_->setHtml(QStringLiteral("<h2>Outside the tutorial</h2>"
                                  "<p>Velkora Help shows the pages on this computer. Click the "
                                  "address to open it with your desktop's web browser or mail "
                                  "program:</p><p><a href=\"%1\">%1</a></p>")
                       .arg(link));
}

void TWebBrowser::ShowUnopenable(const QString& address) {
    // Cleared so that a later relative link does not resolve against the address that failed.
    current_ = QUrl();
    view_->setHtml(QStringLiteral("<h2>The page cannot be shown</h2><p>Cannot open file %1</p>")
                       .arg(address.toHtmlEscaped()));
}
