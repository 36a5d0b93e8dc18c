// The Hash page: message digests, digest files, verification, file selection and the
// file-hashing job, and the tool buttons following the inner page.
#include "workbench/Vkde1.h"

#include "app/DigestFiles.h"

#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/Job.h"
#include "ui/PaneText.h"
#include "ui/Prompts.h"
#include "workbench/ChecksumListJob.h"
#include "workbench/Hs_hf.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include <initializer_list>

namespace {

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

} // namespace

void TVkDE::ShowMessageDigest() {
    // The group lists its items in HashAlgorithm's order.
    const std::string hex = velapp::MessageDigestText(
        static_cast<velapp::HashAlgorithm>(rgHashMethod->ItemIndex()), PaneBytes(*HSM));
    MD->setPlainText(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
}

void TVkDE::HSHClick() {
    Log(QStringLiteral("Hashing message..."));
    ShowMessageDigest();
    Log(QStringLiteral("Complete!"));
}

void TVkDE::HSVClick() {
    Log(QStringLiteral("Veryfing hash..."));
    ShowMessageDigest();
    if (velapp::DigestTextMatches(PaneBytes(*MD), PaneBytes(*MV)))
        prompts_.Inform(QStringLiteral("Message is good!"));
    else
        prompts_.Warn(QStringLiteral("Message is bad!"));
    Log(QStringLiteral("Complete!"));
}

void TVkDE::HSOMClick() {
    LoadPaneWith(*ODM, *HSM);
}

void TVkDE::HSSMClick() {
    SavePaneWith(*SDM, *HSM);
}

void TVkDE::HSOMDClick() {
    if (!LoadPaneWith(*ODVMD, *MV))
        return;
    // The algorithm follows the filter selected in the dialog, not the file's extension.
    rgHashMethod->SetItemIndex(ODVMD->FilterIndex() - 1);
    SDMD->SetFilterIndex(rgHashMethod->ItemIndex() + 1);
}

void TVkDE::HSSMDClick() {
    SavePaneWith(*SDMD, *MD);
}

void TVkDE::rgHashMethodClick() {
    SDMD->SetFilterIndex(rgHashMethod->ItemIndex() + 1);
}

void TVkDE::HSMChange() {
    SetEnabled({HSV, MV}, true);
}

void TVkDE::PCHashChange(int index) {
    QWidget* left = shownHashPage_;
    shownHashPage_ = PCHash->widget(index);
    if (left == TSHS)
        TSHSHide();
    else if (left == TSHF)
        TSHFHide();
}

void TVkDE::TSHSHide() {
    SetEnabled({HSSel, HSHF, VerifyChecksumList}, true);
    SetEnabled({HSOM, HSSM, HSOMD, HSSMD, HSH, HSV}, false);
}

void TVkDE::TSHFHide() {
    SetEnabled({HSOM, HSSM, HSOMD, HSSMD, HSH}, true);
    SetEnabled({HSSel, HSHF, VerifyChecksumList, HSV}, false);
}

void TVkDE::HSSelClick() {
    ODHSEL->Execute();
}

void TVkDE::HSHFClick() {
    TJob::Start<HS_HF>(JobViewsOf(TJobPage::Hash), *this, HashFilesRequest());
}

void TVkDE::VerifyChecksumListClick() {
    PCMain->setCurrentWidget(TSH);
    PCHash->setCurrentWidget(TSHF);
    if (ChecksumListDialog->Execute())
        VerifySelectedLists();
}

void TVkDE::VerifySelectedLists() {
    TJob::Start<TChecksumListJob>(JobViewsOf(TJobPage::Hash), *this, VerifyListsRequest());
}
