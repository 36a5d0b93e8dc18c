#include "workbench/ChecksumTable.h"

#include "ui/Controls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace {

enum TColumn { kFile, kStatus, kAlgorithm, kExpected, kFound, kColumns };

// Red for a file that differs, amber for one that could not be checked: both stay readable on
// light and dark backgrounds.
const QColor kFailedColour(0xc8, 0x42, 0x3b);
const QColor kUncheckedColour(0xb3, 0x6b, 0x00);

// The selected rows of a table as tab-separated lines, in the order shown.
QString SelectedRowsText(const QTableWidget& table) {
    QStringList lines;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem* item = table.item(row, column);
            if (item == nullptr || !item->isSelected())
                continue;
            cells << item->text();
        }
        if (!cells.isEmpty())
            lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Wide enough to read both ends of a digest: its middle is elided, the tool tip holds it whole.
int DigestColumnWidth(const QTableWidget& table) {
    return table.fontMetrics().horizontalAdvance(QStringLiteral("0123456789…abcdef0"));
}

QString StatusIconName(velapp::CheckStatus status) {
    switch (status) {
    case velapp::CheckStatus::OK:
        return QStringLiteral("status-ok");
    case velapp::CheckStatus::FAILED:
        return QStringLiteral("status-failed");
    case velapp::CheckStatus::MISSING:
        return QStringLiteral("status-missing");
    case velapp::CheckStatus::UNREADABLE:
        break;
    }
    return QStringLiteral("status-unreadable");
}

QTableWidgetItem* Cell(const QString& text, const QString& toolTip = {}) {
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(toolTip);
    return item;
}

} // namespace

QTableWidget* MakeChecksumTable(QWidget* parent) {
    auto* table = new QTableWidget(0, kColumns, parent);
    table->setObjectName(QStringLiteral("ChecksumResults"));
    table->setAccessibleName(QStringLiteral("Checksum list results"));
    table->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Status"),
                                      QStringLiteral("Algorithm"), QStringLiteral("Expected"),
                                      QStringLiteral("Found")});
    QHeaderView& header = *table->horizontalHeader();
    header.setSectionResizeMode(kFile, QHeaderView::Stretch);
    for (const int column : {kStatus, kAlgorithm})
        header.setSectionResizeMode(column, QHeaderView::ResizeToContents);
    for (const int column : {kExpected, kFound})
        table->setColumnWidth(column, DigestColumnWidth(*table));
    table->setTextElideMode(Qt::ElideMiddle);
    table->verticalHeader()->hide();
    // Rows as high as a line of text with its status icon, not the style's roomy default: the
    // page shows several of them at its designed size.
    table->verticalHeader()->setDefaultSectionSize(
        std::max(table->fontMetrics().height(),
                 table->style()->pixelMetric(QStyle::PM_SmallIconSize)) +
        6);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    ClearChecksumRows(*table);
    auto* copy = new QAction(QStringLiteral("Copy"), table);
    copy->setObjectName(QStringLiteral("ChecksumResultsCopy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QAction::triggered, table,
                     [table] { QApplication::clipboard()->setText(SelectedRowsText(*table)); });
    table->addAction(copy);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    return table;
}

// Without a chosen column the table keeps the order the rows came in.
void ClearChecksumRows(QTableWidget& table) {
    table.setRowCount(0);
    table.setSortingEnabled(false);
    table.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table.setSortingEnabled(true);
}

// Sorting is off while the row fills, so that its cells stay in one row.
void AddChecksumRow(QTableWidget& table, const TChecksumRow& row) {
    table.setSortingEnabled(false);
    const int at = table.rowCount();
    table.insertRow(at);
    table.setItem(at, kFile, Cell(row.name, QFileInfo(row.path).absoluteFilePath()));
    auto* status = Cell(QString::fromStdString(velapp::CheckStatusText(row.status)), row.reason);
    status->setIcon(ToolIcon(StatusIconName(row.status)));
    table.setItem(at, kStatus, status);
    table.setItem(at, kAlgorithm, Cell(row.algorithm));
    table.setItem(at, kExpected, Cell(row.expected, row.expected));
    table.setItem(at, kFound, Cell(row.found, row.found));
    if (row.status != velapp::CheckStatus::OK) {
        const QColor colour =
            row.status == velapp::CheckStatus::FAILED ? kFailedColour : kUncheckedColour;
        for (int column = 0; column < kColumns; ++column)
            table.item(at, column)->setForeground(colour);
    }
    table.setSortingEnabled(true);
}
