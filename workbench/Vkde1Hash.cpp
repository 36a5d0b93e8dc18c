// The Hash page: message digests, digest files, verification, file selection and the
// file-hashing job, and the tool buttons following the inner page.
#include "workbench/Vkde1.h"

#include "app/ChecksumLists.h"
#include "app/DigestFiles.h"
#include "app/ExpectedChecksums.h"
#include "app/FileTrees.h"

#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/Job.h"
#include "ui/PaneText.h"
#include "ui/Prompts.h"
#include "workbench/ChecksumListJob.h"
#include "workbench/HashFileChoices.h"
#include "workbench/Hs_hf.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

} // namespace

// Hashes the bytes of the HSM pane with the algorithm at the radio group's current index and
// writes the result into the MD pane, replacing what was there.
void TVkDE::ShowMessageDigest() {
    // The group lists its items in HashAlgorithm's order.
    const std::string hex = velapp::MessageDigestText(
        static_cast<velapp::HashAlgorithm>(rgHashMethod->ItemIndex()), PaneBytes(*HSM));
    // The returned string is turned into a QString byte for byte as Latin-1, with its length
    // passed explicitly rather than read up to a terminator.
    MD->setPlainText(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
}

// The digest is computed synchronously between the two log lines, so "Complete!" is logged only
// after MD holds the new digest.
void TVkDE::HSHClick() {
    Log(QStringLiteral("Hashing message..."));
    ShowMessageDigest();
    Log(QStringLiteral("Complete!"));
}

// The digest is recomputed first, so the comparison uses the current message and algorithm rather
// than whatever MD held before; the comparison itself is left to DigestTextMatches on the raw pane
// bytes.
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

// A failed or cancelled load returns before the radio group is touched, so the algorithm only
// changes when a digest was actually loaded into MV.
void TVkDE::HSOMDClick() {
    if (!LoadPaneWith(*ODVMD, *MV))
        return;
    // The algorithm follows the filter selected in the dialog, not the file's extension.
    rgHashMethod->SetItemIndex(ODVMD->FilterIndex() - 1);
    // Puts the save dialog on the filter of the item just selected, so a digest loaded in one
    // format is offered back in the same one.
    SDMD->SetFilterIndex(rgHashMethod->ItemIndex() + 1);
}

void TVkDE::HSSMDClick() {
    SavePaneWith(*SDMD, *MD);
}

void TVkDE::rgHashMethodClick() {
    // The same one-off mapping the other way: item 0 selects filter 1.
    SDMD->SetFilterIndex(rgHashMethod->ItemIndex() + 1);
}

// Any edit of the message enables Verify and the verisimilar digest pane, which start disabled and
// are disabled again on every switch between the inner pages.
void TVkDE::HSMChange() {
    SetEnabled({HSV, MV}, true);
}

// The tab widget reports only the new page, so the page being left is kept in shownHashPage_; the
// handler that runs is the one for the page left, and none runs while that is still null or some
// other widget.
void TVkDE::PCHashChange(int index) {
    QWidget* left = shownHashPage_;
    shownHashPage_ = PCHash->widget(index);
    if (left == TSHS)
        TSHSHide();
    else if (left == TSHF)
        TSHFHide();
}

void TVkDE::TSHSHide() {
    // Leaving the strings page turns the file tools on and all the string tools, Verify included,
    // off.
    SetEnabled({HSSel, HSHF, VerifyChecksumList, HashFolder, SaveChecksumList}, true);
    SetEnabled({HSOM, HSSM, HSOMD, HSSMD, HSH, HSV}, false);
}

void TVkDE::TSHFHide() {
    // Leaving the files page turns the string tools back on except Verify, which waits for the
    // next message edit.
    SetEnabled({HSOM, HSSM, HSOMD, HSSMD, HSH}, true);
    SetEnabled({HSSel, HSHF, VerifyChecksumList, HashFolder, SaveChecksumList, HSV}, false);
}

void TVkDE::HSSelClick() {
    // Only runs the selection dialog; hashing starts from HSHF.
    ODHSEL->Execute();
}

void TVkDE::HSHFClick() {
    // An empty expected checksum skips the check; text that matches none of the chosen algorithms
    // stops the job from starting.
    if (!ExpectedChecksum->IsEmpty() && !ExpectedChecksumAlgorithm()) {
        prompts_.Warn(NotAChecksumText());
        return;
    }
    TJob::Start<HS_HF>(JobViewsOf(TJobPage::Hash), *this, HashFilesRequest());
}

void TVkDE::VerifyChecksumListClick() {
    // The files page is shown before the dialog, so the job's progress and rows are visible;
    // nothing is verified if the dialog is cancelled.
    ShowHashFilesPage();
    if (ChecksumListDialog->Execute())
        VerifySelectedLists();
}

void TVkDE::VerifySelectedLists() {
    TJob::Start<TChecksumListJob>(JobViewsOf(TJobPage::Hash), *this, VerifyListsRequest());
}

void TVkDE::ConnectChecksumCommands() {
    // Each command is bound twice, to its tool button and to its menu item, so both share one
    // handler.
    Bind(HashFolder, &TVkDE::HashFolderClick);
    Bind(HashFolderItem, &TVkDE::HashFolderClick);
    Bind(SaveChecksumList, &TVkDE::SaveChecksumListClick);
    Bind(SaveChecksumListItem, &TVkDE::SaveChecksumListClick);
    // Any change of the expected text, the main algorithm or the extra algorithms shows again
    // which algorithm the expected checksum is taken for.
    const auto showTakenFor = [this] { ShowExpectedChecksumTakenFor(); };
    connect(&ExpectedChecksum->Edit(), &QLineEdit::textChanged, this, showTakenFor);
    connect(rgHFHA, &TRadioGroup::Clicked, this, showTakenFor);
    connect(AlsoHashWith, &TAlsoHashWith::Changed, this, showTakenFor);
}

void TVkDE::ShowHashFilesPage() {
    PCMain->setCurrentWidget(TSH);
    PCHash->setCurrentWidget(TSHF);
}

std::optional<velapp::HashAlgorithm> TVkDE::ExpectedChecksumAlgorithm() const {
    // The main algorithm comes first, then the extra checked ones in their order: item 1 with two
    // extras checked gives three entries. The item index must not be negative, which
    // SetItemIndex(0) at build time ensures.
    std::vector<velapp::HashAlgorithm> chosen = {
        FileHashAlgorithms()[static_cast<std::size_t>(rgHFHA->ItemIndex())]};
    std::ranges::copy(AlsoHashWith->Checked(), std::back_inserter(chosen));
    return velapp::ExpectedChecksumAlgorithm(ExpectedChecksum->Text(), FileHashAlgorithms(),
                                             chosen);
}

void TVkDE::ShowExpectedChecksumTakenFor() {
    ExpectedChecksum->ShowTakenFor(ExpectedChecksumAlgorithm());
}

void TVkDE::ShowExpectedChecksumOutcome(velapp::HashAlgorithm algorithm, int matching, int files) {
    ExpectedChecksum->ShowOutcome(algorithm, matching, files);
}

// File names are stored in library form and digests as std::string; entries accumulate over jobs
// and are never removed here.
void TVkDE::KeepFileChecksum(const QString& file, velapp::HashAlgorithm algorithm,
                             const QString& digest) {
    fileChecksums_.push_back({LibraryFileName(file), algorithm, digest.toStdString()});
}

// Shows the files page, hashes the regular files found under the chosen folder, and reports the
// subfolders that could not be read.
void TVkDE::HashFolderClick() {
    ShowHashFilesPage();
    if (!HashFolderDialog->Execute())
        return;
    // Only the first chosen path is used.
    const QString folder = HashFolderDialog->Files().front();
    QStringList unreadable;
    QStringList files;
    for (const std::string& file : velapp::RegularFilesUnder(
             LibraryFileName(folder), [&](const std::string&name, const std::string&reason) {
                 unreadable << QStringLiteral("%1: %2").arg(WindowFileName(name),
                                                            QString::fromStdString(reason));
             }))
        files << WindowFileName(file);
    if (!unreadable.isEmpty())
        prompts_.Warn(QStringLiteral("These folders cannot be read, their files are left out:\n") +
                      unreadable.join(QLatin1Char('\n')));
    if (files.isEmpty()) {
        prompts_.Inform(QStringLiteral("There is no file to hash in %1").arg(folder));
        return;
    }
    // The folder's files replace the selection, and hashing goes through HSHFClick so the
    // expected-checksum check applies as for a manual selection.
    ODHSEL->SetFiles(files);
    HSHFClick();
}

void TVkDE::SaveChecksumListClick() {
    ShowHashFilesPage();
    if (fileChecksums_.empty()) {
        prompts_.Inform(QStringLiteral("No checksums to save yet: hash files or a folder first"));
        return;
    }
    // The suggested name is the folder shared by all kept files plus the usual list name.
    SaveChecksumListDialog->SetFileName(
        WindowFileName(velapp::CommonFolder(fileChecksums_) + '/' +
                       velapp::UsualChecksumListName(fileChecksums_)));
    if (!SaveChecksumListDialog->Execute())
        return;
    const QString list = SaveChecksumListDialog->FileName();
    // The entries are named from the folder the list is actually saved in, not the suggested one,
    // so choosing another place in the dialog changes how the files are named.
    const std::string folder = LibraryFileName(QFileInfo(list).absolutePath());
    SaveBytesToFile(velapp::ChecksumListText(velapp::NamedFromFolder(fileChecksums_, folder)),
                    list);
    Log(QStringLiteral("Checksum list saved: %1").arg(list));
}
