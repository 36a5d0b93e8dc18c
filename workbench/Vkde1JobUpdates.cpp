// What the jobs show in the window: progress, text results, the hashing results and the
// checksum-list rows. Jobs call these from their posted updates only.
#include "workbench/Vkde1.h"

#include "ui/PaneText.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>

TVkDE::TProgressControls TVkDE::ProgressOf(TJobPage page) const {
    switch (page) {
    case TJobPage::Symmetric:
        return {*PBSY, *SYProgress};
    case TJobPage::Asymmetric:
        return {*PBASY, *ASYProgress};
    case TJobPage::Hash:
        break;
    }
    return {*PBHF, *HFProgress};
}

QPlainTextEdit& TVkDE::TextPaneOf(TJobPage page, bool cipherPane) const {
    if (page == TJobPage::Asymmetric)
        return cipherPane ? *ASCT : *ASPT;
    return cipherPane ? *SCT : *SPT;
}

void TVkDE::ShowJobProgress(TJobPage page, int value) {
    ProgressOf(page).bar.setValue(value);
}

void TVkDE::ShowJobProgressText(TJobPage page, const QString& text) {
    ProgressOf(page).text.setText(text);
}

void TVkDE::ShowTextResult(TJobPage page, bool cipherPane, const std::string& bytes) {
    SetPaneBytes(TextPaneOf(page, cipherPane), bytes);
}

void TVkDE::ClearHashFileResults() {
    CBHFR->clear();
}

void TVkDE::AddHashFileResult(const QString& line) {
    CBHFR->appendPlainText(line);
}

void TVkDE::ShowFileDigest(const QString& digest) {
    MH->setPlainText(digest);
}

void TVkDE::ClearChecksumRows() {
    HFCL->setRowCount(0);
}

// Sorting is off while the row fills, so that its cells stay in one row.
void TVkDE::AddChecksumRow(const QStringList& cells) {
    HFCL->setSortingEnabled(false);
    const int row = HFCL->rowCount();
    HFCL->insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        HFCL->setItem(row, column, new QTableWidgetItem(cells[column]));
    HFCL->setSortingEnabled(true);
}

// The label keeps its name; screen readers tell the counts as its description.
void TVkDE::ShowChecksumSummary(const QString& text) {
    HFCLSummary->setText(text);
    HFCLSummary->setAccessibleDescription(text);
}
