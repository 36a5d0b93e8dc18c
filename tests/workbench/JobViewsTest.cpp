// Real workbench jobs with no window: they report to recording views, which see on the UI thread
// what the window would show, in the order the jobs posted it.
#include "Reference.h"
#include "SourceFiles.h"
#include "support/JobWait.h"
#include "support/SymmetricReference.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include "app/CipherMethods.h"
#include "app/SecretText.h"
#include "ui/Job.h"
#include "workbench/ChecksumListJob.h"
#include "workbench/ChecksumTable.h"
#include "workbench/JobViews.h"
#include "workbench/Sy_encr.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Index of the cipher method; the request, the output extension and the direct library method
// below all use it and must agree.
constexpr int kRijndael = 6;
const std::string kPassphrase = "views secret";

// The log panel, a page's progress group and the checksum-list table, kept as the window keeps
// them, and every call made off the UI thread counted.
class TRecordingViews : public TJobLog, public TJobProgressView, public TChecksumResults {
public:
    // Only Log updates the shown line; AddLogLine appends without changing it, and ClearLog
    // empties both.
    void Log(const QString& line) override {
        AddLogLine(line);
        shown = line;
    }
    void AddLogLine(const QString& line) override {
        Check();
        lines << line;
    }
    void ClearLog() override {
        Check();
        lines.clear();
        shown.clear();
    }
    void ShowProgress(int value) override {
        Check();
        progress.push_back(value);
    }
    void ShowProgressText(const QString& text) override {
        Check();
        progressTexts << text;
    }
    void ShowCaption(const QString& caption) override {
        Check();
        captions << caption;
    }
    void ClearChecksumRows() override {
        Check();
        rows.clear();
    }
    void AddChecksumRow(const TChecksumRow& row) override {
        Check();
        rows.push_back(row);
    }
    void ShowChecksumSummary(const QString& text) override {
        Check();
        summary = text;
    }

    QStringList lines;
    QString shown; // the line the panel shows
    std::vector<int> progress;
    QStringList progressTexts;
    QStringList captions;
    std::vector<TChecksumRow> rows;
    QString summary;
    int offUiThread = 0;

private:
    // Compares against the application's main thread, so any view call a job makes straight from
    // its worker thread is counted; every test expects zero.
    void Check() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offUiThread;
    }
};

class JobViews : public testing::Test {
protected:
    // The one recorder serves every view role of the page, and host is the object whose job queue
    // runs the jobs, found again through TJobQueue::Of(&host).
    TPageViews Views() { return {&host, views, views}; }
    std::string Source(const std::string& name, const std::string& content) {
        WriteAllBytes(dir.File(name), {content.begin(), content.end()});
        return dir.File(name);
    }
    // The output path is the source path plus the chosen method's extension, so a.bin is written
    // beside itself with that suffix.
    static QString Encrypted(const std::string& source) {
        return Q(source) + QLatin1String(velapp::CipherMethodAt(kRijndael).extension);
    }
    void Encrypt(const std::vector<std::string>& files) {
        TSymmetricRequest request;
        request.method = kRijndael;
        request.passphrase = velapp::SecretText(kPassphrase);
        for (const std::string& file : files)
            request.files << Q(file);
        // Start returns before the job finishes; tests wait on host's queue with
        // WaitForJobsToFinish.
        TJob::Start<SY_ENCR>(Views(), request);
    }

    // Declared first, so destroyed last: host's queue has cancelled and waited for any job before
    // the temporary folder goes.
    TempDir dir;
    TRecordingViews views;
    // Gone before the views: its queue cancels the job and waits for it.
    QObject host;
};

TEST_F(JobViews, FileJobShowsEachFileAndItsPlaceInTheSelection) {
    // Three sizes: 1000 bytes, an empty file and 70000 bytes, so the empty file is one of the
    // places counted.
    const std::vector<std::string> contents = {SomeBytes(1000, 1), "", SomeBytes(70000, 3)};
    const std::vector<std::string> files = {Source("a.bin", contents[0]),
                                            Source("empty.bin", contents[1]),
                                            Source("c.bin", contents[2])};
    // Seeds an older line; the expected list omits it, so the job has to clear the log before its
    // first line.
    views.Log("earlier work");
    Encrypt(files);
    ASSERT_TRUE(WaitForJobsToFinish(&host));

    QStringList expected;
    for (const std::string& file : files)
        expected << "Encrypting file:" << Q(file) << "Succes! Was created:" << Encrypted(file);
    expected << "Complete!";
    EXPECT_EQ(views.lines, expected);
    EXPECT_EQ(views.shown, "Complete!");
    EXPECT_EQ(views.captions, QStringList({"Encrypting files", "Complete"}));
    ASSERT_FALSE(views.progressTexts.isEmpty());
    EXPECT_EQ(views.progressTexts.front(), "");
    EXPECT_EQ(views.progressTexts.back(), "");
    // Up through each file's place, then empty as the job closes and again as it ends.
    ASSERT_GE(views.progress.size(), 5U);
    // The last three values are 100, 0, 0, so only the tail of two zeros is left out of the
    // ascending check.
    EXPECT_TRUE(std::is_sorted(views.progress.begin(), views.progress.end() - 2));
    EXPECT_EQ(std::vector<int>(views.progress.end() - 3, views.progress.end()),
              (std::vector<int>{100, 0, 0}));
    // With three files each done file moves the bar to its share of 100: 1 of 3 gives 33 and 2 of
    // 3 gives 66.
    for (const int place : {33, 66})
        EXPECT_NE(std::find(views.progress.begin(), views.progress.end(), place),
                  views.progress.end());
    EXPECT_EQ(views.offUiThread, 0);

    const std::vector<TDirectMethod> direct = DirectMethods(kPassphrase);
    const TDirectMethod& library = direct[kRijndael];
    // Each output is decrypted by the library's own method with the same passphrase and compared
    // byte for byte, the empty file included.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string plain = dir.File("plain" + std::to_string(i));
        library.file(Encrypted(files[i]).toStdString(), plain, false);
        EXPECT_EQ(Bytes(ReadAllBytes(plain)), contents[i]);
    }
}

TEST_F(JobViews, CancelledFileJobTellsTheFilesDoneAndDiscardsTheFileBeingWritten) {
    const std::string small = Source("small.bin", SomeBytes(500, 2));
    const std::string big = BigFile(dir, "big.bin");
    Encrypt({small, big});
    // The big file's path in the log means its turn has started, so the cancel lands after small
    // is done and while big is written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return views.lines.contains(Q(big)); }, 20000));
    TJobQueue::Of(&host).Cancel();
    ASSERT_TRUE(WaitForJobsToFinish(&host));

    EXPECT_EQ(views.lines,
              QStringList({"Encrypting file:", Q(small), "Succes! Was created:", Encrypted(small),
                           "Encrypting file:", Q(big), "Cancelled: 1 of 2 files done"}));
    EXPECT_EQ(views.shown, "Cancelled: 1 of 2 files done");
    EXPECT_EQ(views.captions, QStringList({"Encrypting files", "Complete"}));
    EXPECT_EQ(views.progress.back(), 0);
    // The finished file stays and the half-written one is removed, matching the "1 of 2" count.
    EXPECT_TRUE(std::filesystem::exists(Encrypted(small).toStdString()));
    EXPECT_FALSE(std::filesystem::exists(Encrypted(big).toStdString()));
    EXPECT_EQ(views.offUiThread, 0);
}

TEST_F(JobViews, ChecksumListJobShowsOneRowPerFileInTheListsOrderAndTheCounts) {
    // Digests are lowercased so the list, and the expected and found values compared below, use
    // one hex case.
    const auto sha256 = [](const std::string& content) {
        return ReferenceDigestHex(EVP_sha256(), content).toLower();
    };
    Source("ok.txt", "kept\n");
    Source("changed.txt", "changed\n");
    const QString listed = sha256("as listed\n");
    // One entry matches, one lists the digest of other content, and one names a file that does not
    // exist, giving one of each status.
    Source("SHA256SUMS", (sha256("kept\n") + "  ok.txt\n" + listed + "  changed.txt\n" +
                          sha256("gone") + "  missing.txt\n")
                             .toStdString());
    // A stale row and summary are seeded; three rows afterwards and the new summary show the job
    // clears rows and replaces the counts.
    views.AddChecksumRow({});
    views.summary = "earlier counts";

    // The recorder is passed again as the checksum table that receives the rows.
    TJob::Start<TChecksumListJob>(Views(), views, TVerifyListsRequest{{Q(dir.File("SHA256SUMS"))}});
    ASSERT_TRUE(WaitForJobsToFinish(&host));

    const QString counts = "1 OK, 1 FAILED, 1 MISSING, 0 UNREADABLE";
    EXPECT_EQ(views.lines, QStringList({"Verifying checksum list...", counts}));
    EXPECT_EQ(views.summary, counts);
    ASSERT_EQ(views.rows.size(), 3U);
    const std::vector<std::pair<QString, velapp::CheckStatus>> rows = {
        {"ok.txt", velapp::CheckStatus::OK},
        {"changed.txt", velapp::CheckStatus::FAILED},
        {"missing.txt", velapp::CheckStatus::MISSING}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(views.rows[i].name, rows[i].first);
        EXPECT_EQ(views.rows[i].status, rows[i].second);
        EXPECT_EQ(views.rows[i].algorithm, "SHA256");
    }
    // For the FAILED row, expected keeps the list's digest and found the digest of the file on
    // disk.
    EXPECT_EQ(views.rows[1].expected, listed);
    EXPECT_EQ(views.rows[1].found, sha256("changed\n"));
    EXPECT_EQ(views.captions, QStringList({"Verifying checksum lists", "Complete"}));
    EXPECT_EQ(views.progress.back(), 0);
    EXPECT_EQ(views.offUiThread, 0);
}

} // namespace
