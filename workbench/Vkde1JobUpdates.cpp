// What the jobs show in the window: progress, text results, the hashing results and the
// checksum-list rows. Jobs call these from their posted updates only.
#include "workbench/Vkde1.h"

#include "ui/JobProgress.h"
#include "ui/PaneText.h"
#include "workbench/ChecksumTable.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>

// Hash breaks out to the final return, so every page value yields its box, bar and text without a
// default case.
TVkDE::TProgressControls TVkDE::ProgressOf(TJobPage page) const {
    switch (page) {
    case TJobPage::Symmetric:
        return {*GBSYCOM, *PBSY, *SymmetricProgressText};
    case TJobPage::Asymmetric:
        return {*GBASYCOM, *PBASY, *AsymmetricProgressText};
    case TJobPage::Hash:
        break;
    }
    return {*GBHFC, *PBHF, *HashFilesProgressText};
}

// Only the Asymmetric page has its own panes; every other page gets the Symmetric ones, and
// cipherPane picks the lower, cipher-text memo.
QPlainTextEdit& TVkDE::TextPaneOf(TJobPage page, bool cipherPane) const {
    if (page == TJobPage::Asymmetric)
        return cipherPane ? *ASCT : *ASPT;
    return cipherPane ? *SCT : *SPT;
}

void TVkDE::ShowJobProgress(TJobPage page, int value) {
    ProgressOf(page).bar.setValue(value);
}

void TVkDE::ShowJobProgressText(TJobPage page, const QString& text) {
    const TProgressControls controls = ProgressOf(page);
    ShowProgressText(controls.text, controls.bar, text);
}

// A started job shows its activity as the box caption and clears the old progress text.
void TVkDE::ShowJobStarted(TJobPage page, const QString& activity) {
    ShowProgressCaption(ProgressOf(page).box, activity);
    ShowJobProgressText(page, {});
}

void TVkDE::ShowJobEnded(TJobPage page) {
    // Ending puts the caption back to "Complete", empties the bar and clears the text, ready for
    // the next job.
    ShowProgressCaption(ProgressOf(page).box, QStringLiteral("Complete"));
    ShowJobProgress(page, 0);
    ShowJobProgressText(page, {});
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
    ::ClearChecksumRows(*ChecksumResults);
}

void TVkDE::AddChecksumRow(const TChecksumRow& row) {
    ::AddChecksumRow(*ChecksumResults, row);
}

// The label keeps its name; screen readers tell the counts as its description.
void TVkDE::ShowChecksumSummary(const QString& text) {
    ChecksumSummary->setText(text);
    ChecksumSummary->setAccessibleDescription(text);
}
