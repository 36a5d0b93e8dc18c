// The tutorial that ships with Help: every page has a title and can be reached from index.htm,
// every link, picture and style sheet leads to a shipped file (and anchor), and the copy
// installed beside the programs is the same as the one in the sources.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

namespace {

// Holds what a page offers to others and what it points to: its title, the anchor names that
// fragments can target, and every reference in order of appearance.
struct TPage {
    QString title;
    QSet<QString> anchors;
    QList<QUrl> references; // links, pictures and style sheets
};

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be read fails the test but returns an empty array, so callers carry on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TPage ReadPage(const QString& path) {
    const QString html = QString::fromUtf8(ReadFile(path));
    QTextDocument document;
    // Qt's own HTML parser gives the title and anchor names as the viewer sees them.
    document.setHtml(html);
    TPage page;
    page.title = document.metaInformation(QTextDocument::DocumentTitle).trimmed();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QString& name : it.fragment().charFormat().anchorNames())
                page.anchors.insert(name);
        }
    }
    // From the page's text, so that nothing the viewer loads escapes: <a>, <img>, <link>.
    static const QRegularExpression reference(QStringLiteral(R"re((?:href|src)\s*=\s*"([^"]*)")re"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Only double-quoted href and src values match, in any letter case. Each captured text is kept
    // unresolved, relative to its page.
    for (auto match = reference.globalMatch(html); match.hasNext();)
        page.references << QUrl(match.next().captured(1));
    return page;
}

// Web and mail links lead out of the tutorial, so they are not checked for files.
bool IsOutsideLink(const QUrl& url) {
    return url.scheme() == "https" || url.scheme() == "http" || url.scheme() == "mailto";
}

// Every file of a folder and its subfolders, by its path inside the folder.
QStringList FilesIn(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    // Paths are relative to the folder and sorted, so two trees can be compared list against list.
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class Tutorial : public testing::Test {
protected:
    // Reads each .htm file once. The map is keyed by folder.filePath(name), the same form that the
    // later lookups build.
    Tutorial() {
        for (const QString& name : FilesIn(folder.path()))
            if (name.endsWith(".htm"))
                pages[folder.filePath(name)] = ReadPage(folder.filePath(name));
    }
    QString Index() const { return folder.filePath("index.htm"); }

    const QDir folder{VELKORA_TUTORIAL};
    std::map<QString, TPage> pages;
};

TEST_F(Tutorial, EveryPageHasATitle) {
    ASSERT_TRUE(pages.count(Index()));
    EXPECT_EQ(pages[Index()].title, "Velkora tutorial");
    EXPECT_GE(pages.size(), 5u);
    for (const auto& [path, page] : pages)
        EXPECT_FALSE(page.title.isEmpty()) << path.toStdString();
}

TEST_F(Tutorial, EveryLinkPictureAndStyleSheetLeadsToAShippedFileAndAnchor) {
    // The trailing slash keeps a sibling such as tutorial2 from passing as inside tutorial.
    const QString root = folder.canonicalPath() + '/';
    for (const auto& [path, page] : pages) {
        // Every page must reference something, so a page with no way onward fails.
        ASSERT_FALSE(page.references.isEmpty()) << path.toStdString();
        for (const QUrl& reference : page.references) {
            const std::string where =
                path.toStdString() + ": " + reference.toString().toStdString();
            if (IsOutsideLink(reference))
                continue;
            // Resolving against the page's own file URL turns ../b.htm from sub/e.htm into the
            // parent folder's b.htm. A scheme such as ftp gives a non-local target, which is
            // reported as no such file.
            const QUrl target = QUrl::fromLocalFile(path).resolved(reference);
            const QFileInfo file(target.toLocalFile());
            if (!target.isLocalFile() || !file.isFile()) {
                ADD_FAILURE() << "no such file, " << where;
                continue;
            }
            // Canonical paths follow symbolic links, so a file reached only through a link out of
            // the folder fails.
            EXPECT_TRUE(file.canonicalFilePath().startsWith(root)) << where;
            if (target.hasFragment()) {
                // A fragment must name an anchor of the target page. For a target that is not a
                // page, pages[] adds an empty entry, so the check fails.
                EXPECT_TRUE(pages[file.filePath()].anchors.contains(target.fragment())) << where;
            }
        }
    }
}

TEST_F(Tutorial, EveryPageCanBeReachedFromTheIndex) {
    // Walks breadth-first from the index over resolved local links. Only .htm files in the map are
    // queued, and each of them at most once.
    QSet<QString> reached{Index()};
    QStringList waiting{Index()};
    while (!waiting.isEmpty()) {
        const QString path = waiting.takeFirst();
        for (const QUrl& reference : pages[path].references) {
            if (IsOutsideLink(reference))
                continue;
            const QString target = QUrl::fromLocalFile(path).resolved(reference).toLocalFile();
            if (pages.count(target) && !reached.contains(target)) {
                reached.insert(target);
                waiting << target;
            }
        }
    }
    for (const auto& [path, page] : pages)
        EXPECT_TRUE(reached.contains(path)) << path.toStdString();
}

// What a new user trips over has its own place, and the windows' messages are quoted as shown.
TEST_F(Tutorial, ExplainsSavingReplacingKeySizesDigestChecksAndVeltool) {
    // An empty anchor means only the page is checked. The quoted text, line breaks included, must
    // appear exactly as written in the page's raw HTML.
    const struct {
        const char* page;
        const char* anchor; // empty: the page itself
        const char* quoted;
    } topics[] = {
        {"workbench.htm", "saving", "adds the one\nof the file type selected in the dialog"},
        {"workbench.htm", "replacing", "one question lists them all"},
        {"asymmetric.htm", "", "Key Size set to 512"},
        {"asymmetric.htm", "", "but Key Size is 1024: nothing was\ndone"},
        {"hash.htm", "checkfile", "Compare the two digest files"},
        {"veltool.htm", "", "already exists; not overwritten (--force replaces it)"},
    };
    for (const auto& topic : topics) {
        SCOPED_TRACE(topic.page);
        const QString path = folder.filePath(topic.page);
        ASSERT_TRUE(pages.count(path));
        if (*topic.anchor) {
            EXPECT_TRUE(pages[path].anchors.contains(topic.anchor)) << topic.anchor;
        }
        EXPECT_TRUE(QString::fromUtf8(ReadFile(path)).contains(topic.quoted)) << topic.quoted;
    }
    // The index must link veltool.htm by exactly that relative address.
    EXPECT_TRUE(pages[Index()].references.contains(QUrl("veltool.htm")));
}

TEST_F(Tutorial, IsInstalledBesideThePrograms) {
    const QDir installed(QCoreApplication::applicationDirPath() + "/tutorial");
    const QStringList files = FilesIn(folder.path());
    // The file lists must match first, then each file's content byte for byte.
    ASSERT_EQ(FilesIn(installed.path()), files);
    for (const QString& name : files) {
        EXPECT_EQ(ReadFile(installed.filePath(name)), ReadFile(folder.filePath(name)))
            << name.toStdString();
    }
}

} // namespace
