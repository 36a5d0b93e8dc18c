#pragma once

#include "app/ChecksumLists.h"

#include <QString>

class QTableWidget;
class QWidget;

// One file of a checksum-list check as the results table shows it.
struct TChecksumRow {
    QString name;      // as the list writes it
    QString path;      // where it was read
    QString algorithm; // "SHA256"
    QString expected;  // the digest as listed
    QString found;     // the digest read, for a FAILED file
    velapp::CheckStatus status = velapp::CheckStatus::OK;
    QString reason; // the system's reason for MISSING and UNREADABLE
};

// The results of a checksum-list check: one row per file in the lists' order until a column is
// chosen for sorting; copied with the usual key, whole digests and all.
QTableWidget* MakeChecksumTable(QWidget* parent);
// Empties the table and sorts again in the lists' order.
void ClearChecksumRows(QTableWidget& table);
// Adds the row at the end, or in its place when a column sorts the table. A file that is not OK
// gets an icon and a colour besides its status text.
void AddChecksumRow(QTableWidget& table, const TChecksumRow& row);
