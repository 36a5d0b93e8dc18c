// The views the jobs report to: each page's progress group and text panes, the hashing results
// and the checksum-list table. Jobs call them from their posted updates only.
#include "workbench/Vkde1.h"

#include "workbench/ChecksumTable.h"

#include <QLabel>
#include <QPlainTextEdit>

void TVkDE::BuildJobViews() {
    symmetricProgress_ =
        std::make_unique<TProgressGroupView>(*GBSYCOM, *PBSY, *SymmetricProgressText);
    asymmetricProgress_ =
        std::make_unique<TProgressGroupView>(*GBASYCOM, *PBASY, *AsymmetricProgressText);
    hashProgress_ = std::make_unique<TProgressGroupView>(*GBHFC, *PBHF, *HashFilesProgressText);
    symmetricPanes_ = std::make_unique<TTextPanesView>(*SPT, *SCT);
    asymmetricPanes_ = std::make_unique<TTextPanesView>(*ASPT, *ASCT);
}

TPageViews TVkDE::JobViewsOf(TJobPage page) {
    return {this, *this, ProgressOf(page)};
}

TJobProgressView& TVkDE::ProgressOf(TJobPage page) const {
    switch (page) {
    case TJobPage::Symmetric:
        return *symmetricProgress_;
    case TJobPage::Asymmetric:
        return *asymmetricProgress_;
    case TJobPage::Hash:
        break;
    }
    return *hashProgress_;
}

TTextPanes& TVkDE::TextPanesOf(TJobPage page) const {
    return page == TJobPage::Asymmetric ? *asymmetricPanes_ : *symmetricPanes_;
}

void TVkDE::ClearHashFileResults() {
    CBHFR->clear();
    fileChecksums_.clear();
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
