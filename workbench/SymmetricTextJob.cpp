#include "workbench/SymmetricTextJob.h"

#include "ui/Controls.h"
#include "ui/PaneText.h"
#include "workbench/CipherMethods.h"

#include <QComboBox>
#include <QPlainTextEdit>

void TSymmetricTextJob::DoWork() {
    TVkDE& w = window_;
    w.Log(encrypt_ ? QStringLiteral("Encrypting text") : QStringLiteral("Decrypting text"));
    const TSymmetricKeys keys(TextToBytes(w.SOPP->text()));
    const QPlainTextEdit& source = encrypt_ ? *w.SPT : *w.SCT;
    QPlainTextEdit& target = encrypt_ ? *w.SCT : *w.SPT;
    const TCipherMethod& method = CipherMethod(w.CBSCM->currentIndex());
    SetPaneBytes(target, method.encryptString(PaneBytes(source), keys, encrypt_));
    w.Log(QStringLiteral("Complete!"));
}
