/*
 * Reads each checksum list file whole and parses all of them with one reader. It then checks each
 * entry in turn and posts each result row to TChecksumResults, followed by the summary counts at
 * the end. The job checks for cancellation before each entry and sets progress after it. An input
 * with no proper line ends in an exception.
 */
#include "workbench/ChecksumListJob.h"

#include "app/ChecksumLists.h"
#include "platform/Exceptions.h"
#include "ui/PaneText.h"
#include "workbench/ChecksumTable.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

// Lists are read in 64 KiB pieces.
constexpr int32_t kChunkSize = 64 * 1024;

QString CountsText(const velapp::CheckCounts& counts, std::size_t improper) {
    QString text = QStringLiteral("%1 OK, %2 FAILED, %3 MISSING, %4 UNREADABLE")
                       .arg(counts.ok)
                       .arg(counts.failed)
                       .arg(counts.missing)
                       .arg(counts.unreadable);
    // The improper count is added only if nonzero, e.g. "3 OK, 1 FAILED, 0 MISSING, 0 UNREADABLE,
    // 2 improperly formatted".
    if (improper != 0)
        text += QStringLiteral(", %1 improperly formatted").arg(improper);
    return text;
}

// The digest read in the letter case of the one listed, so that the two compare at a glance.
QString InCaseOf(const std::string& found, const std::string& expected) {
    const QString text = QString::fromStdString(found);
    // The found digest is lowered if the expected one has no capital letter. Expected "ab12" turns
    // a found "AB12" into "ab12", while any capital in the expected text leaves the found text as
    // it is.
    const bool lower =
        std::none_of(expected.begin(), expected.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return lower ? text.toLower() : text;
}

TChecksumRow Check(const velapp::ChecksumEntry& entry) {
    std::string found;
    const velapp::CheckResult result =
        velapp::CheckEntry(entry, [&found](velapp::HashAlgorithm algorithm, TStream& stream) {
            found = velapp::StreamDigestText(algorithm, stream);
            return found;
        });
    TChecksumRow row;
    row.path = QString::fromStdString(entry.path);
    // A workbench digest file names no file: its own name less the extension tells it.
    row.name =
        entry.exactText ? QFileInfo(row.path).fileName() : QString::fromStdString(entry.name);
    row.algorithm = QString::fromStdString(velapp::HashAlgorithmTag(entry.algorithm));
    row.expected = QString::fromStdString(entry.expected);
    // found is filled only for FAILED rows; other statuses leave it empty.
    if (result.status == velapp::CheckStatus::FAILED)
        row.found = InCaseOf(found, entry.expected);
    row.status = result.status;
    row.reason = QString::fromStdString(result.error);
    return row;
}

} // namespace

TChecksumListJob::TChecksumListJob(const TPageViews& views, TChecksumResults& results,
                                   const TVerifyListsRequest& request)
    : TWorkbenchJob(views, QThread::NormalPriority), results_(results), lists_(request.lists) {}

std::string TChecksumListJob::ListText(const QString& listName) {
    TFileStream file(LibraryFileName(listName), fmOpenRead | fmShareDenyWrite);
    std::string text;
    std::string chunk(kChunkSize, '\0');
    // Reading stops at the first Read that returns 0 or less.
    for (int32_t got; (got = file.Read(chunk.data(), kChunkSize)) > 0;)
        text.append(chunk, 0, static_cast<std::size_t>(got));
    return text;
}

void TChecksumListJob::DoWork() {
    Log(QStringLiteral("Verifying checksum list..."));
    std::vector<std::pair<QString, std::string>> lists;
    for (const QString& list : lists_)
        lists.emplace_back(list, ListText(list));
    CheckListTexts(lists);
}

void TChecksumListJob::CheckListTexts(const std::vector<std::pair<QString, std::string>>& lists) {
    // The table and summary are cleared before any new row arrives.
    Post([&results = results_] {
        results.ClearChecksumRows();
        results.ShowChecksumSummary({});
    });
    velapp::ChecksumListReader reader;
    std::vector<velapp::ChecksumEntry> entries;
    std::size_t improper = 0;
    for (const auto& [list, text] : lists) {
        velapp::ChecksumList parsed = reader.Read(LibraryFileName(list), text);
        improper += parsed.improperLines.size();
        entries.insert(entries.end(), parsed.entries.begin(), parsed.entries.end());
    }
    // This also throws when every line was improper, so no empty table is shown.
    if (entries.empty())
        throw Exception("No properly formatted checksum lines found");
    velapp::CheckCounts counts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CheckCancelled();
        const TChecksumRow row = Check(entries[i]);
        counts.Add(row.status);
        // The row is copied into the posted call because it goes out of scope before the post
        // runs.
        Post([&results = results_, row] { results.AddChecksumRow(row); });
        // Progress uses i before adding one, so it never reports the last entry as done here.
        SetProgress(FileJobProgress(static_cast<int>(i), static_cast<int>(entries.size())));
    }
    // Progress is reset once all entries are checked.
    SetProgress(0);
    const QString countsText = CountsText(counts, improper);
    Post([&results = results_, countsText] { results.ShowChecksumSummary(countsText); });
    Log(countsText);
}

QString TChecksumListJob::Activity() const {
    return QStringLiteral("Verifying checksum lists");
}
