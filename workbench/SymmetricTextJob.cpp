#include "workbench/SymmetricTextJob.h"

#include "ui/Controls.h"
#include "ui/PaneText.h"
#include "workbench/CipherMethods.h"

#include <QComboBox>

std::string TSymmetricTextJob::Transform(const std::string& source) {
    const TSymmetricKeys keys(TextToBytes(window_.SOPP->text()));
    const TCipherMethod& method = CipherMethod(window_.CBSCM->currentIndex());
    return method.encryptString(source, keys, Encrypting());
}
