// The Symmetric page: loading and saving the panes, the text jobs, the file selection and the
// file jobs.
#include "workbench/Vkde1.h"

#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/Job.h"
#include "ui/PaneText.h"
#include "workbench/FileJob.h"
#include "workbench/Sy_decr.h"
#include "workbench/Sy_decrct.h"
#include "workbench/Sy_encr.h"
#include "workbench/Sy_encrpt.h"

#include <QComboBox>

void TVkDE::SYOPTClick() {
    LoadPaneWith(*ODSYPT, *SPT);
}

void TVkDE::SYSPTClick() {
    SavePaneWith(*SDSYPT, *SPT);
}

void TVkDE::SYOCTClick() {
    LoadPaneWith(*ODSYCT, *SCT);
}

void TVkDE::SYSCTClick() {
    SavePaneWith(*SDSYCT, *SCT);
}

void TVkDE::SYEPTClick() {
    if (ConfirmPassphrase(*SOPP, kPassphraseAbsent))
        TJob::Start<SY_ENCRPT>(*this, SymmetricTextRequest(true));
}

void TVkDE::SYDCTClick() {
    if (ConfirmPassphrase(*SOPP, kPassphraseAbsent))
        TJob::Start<SY_DECRCT>(*this, SymmetricTextRequest(false));
}

void TVkDE::SYSelClick() {
    ODSYOF->Execute();
}

void TVkDE::SYEClick() {
    const velapp::CipherMethod& method = velapp::CipherMethodAt(CBSCM->currentIndex());
    if (ConfirmPassphrase(*SOPP, kPassphraseAbsent) &&
        ConfirmOutputs(*ODSYOF,
                       [&](const QString& input) { return EncryptedFileName(input, method); }))
        TJob::Start<SY_ENCR>(*this, SymmetricFileRequest());
}

void TVkDE::SYDClick() {
    if (ConfirmPassphrase(*SOPP, kPassphraseAbsent) && ConfirmOutputs(*ODSYOF, DecryptedFileName))
        TJob::Start<SY_DECR>(*this, SymmetricFileRequest());
}
