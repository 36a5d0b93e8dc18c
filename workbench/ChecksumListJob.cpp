#include "workbench/ChecksumListJob.h"

#include "app/ChecksumLists.h"
#include "platform/Exceptions.h"
#include "ui/PaneText.h"

#include <QLabel>
#include <QTableWidget>

#include <vector>

namespace {

constexpr int32_t kChunkSize = 64 * 1024;

std::string ListText(const QString& listName) {
    TFileStream file(LibraryFileName(listName), fmOpenRead | fmShareDenyWrite);
    std::string text;
    std::string chunk(kChunkSize, '\0');
    for (int32_t got; (got = file.Read(chunk.data(), kChunkSize)) > 0;)
        text.append(chunk, 0, static_cast<std::size_t>(got));
    return text;
}

QString CountsText(const velapp::CheckCounts& counts, std::size_t improper) {
    QString text = QStringLiteral("%1 OK, %2 FAILED, %3 MISSING, %4 UNREADABLE")
                       .arg(counts.ok)
                       .arg(counts.failed)
                       .arg(counts.missing)
                       .arg(counts.unreadable);
    if (improper != 0)
        text += QStringLiteral(", %1 improperly formatted").arg(improper);
    return text;
}

void AddRow(QTableWidget& table, const QStringList& cells) {
    table.setSortingEnabled(false);
    const int row = table.rowCount();
    table.insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        table.setItem(row, column, new QTableWidgetItem(cells[column]));
    table.setSortingEnabled(true);
}

// The label keeps its name; screen readers tell the counts as its description.
void ShowSummary(QLabel& summary, const QString& text) {
    summary.setText(text);
    summary.setAccessibleDescription(text);
}

} // namespace

HS_VL::HS_VL(TVkDE& window, const TVerifyListsRequest& request)
    : TWorkbenchJob(window, QThread::NormalPriority, *window.PBHF, *window.HFProgress),
      lists_(request.lists) {}

void HS_VL::DoWork() {
    Log(QStringLiteral("Verifying checksum list..."));
    QTableWidget& table = *window_.HFCL;
    QLabel& summary = *window_.HFCLSummary;
    Post([&table, &summary] {
        table.setRowCount(0);
        ShowSummary(summary, {});
    });
    velapp::ChecksumListReader reader;
    std::vector<velapp::ChecksumEntry> entries;
    std::size_t improper = 0;
    for (const QString& list : lists_) {
        velapp::ChecksumList parsed = reader.Read(LibraryFileName(list), ListText(list));
        improper += parsed.improperLines.size();
        entries.insert(entries.end(), parsed.entries.begin(), parsed.entries.end());
    }
    if (entries.empty())
        throw Exception("No properly formatted checksum lines found");
    velapp::CheckCounts counts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CheckCancelled();
        const velapp::ChecksumEntry& entry = entries[i];
        const velapp::CheckResult result = velapp::CheckEntry(entry);
        counts.Add(result.status);
        const QStringList cells = {
            QString::fromStdString(entry.path),
            QString::fromStdString(velapp::HashAlgorithmTag(entry.algorithm)),
            QString::fromStdString(entry.expected),
            QString::fromStdString(velapp::CheckStatusText(result.status))};
        Post([&table, cells] { AddRow(table, cells); });
        SetProgress(FileJobProgress(static_cast<int>(i), static_cast<int>(entries.size())));
    }
    SetProgress(0);
    const QString countsText = CountsText(counts, improper);
    Post([&summary, countsText] { ShowSummary(summary, countsText); });
    Log(countsText);
}
