#pragma once

#include "workbench/FileJob.h"

// A file job of the Asymmetric page: the files selected in ODASYOF, encrypted with LbRSA1's
// public key under their name plus ".rsa", or decrypted with its private key.
class TAsymmetricFileJob : public TFileJob {
protected:
    TAsymmetricFileJob(TVkDE& window, bool encrypt)
        : TFileJob(window, window.ASYPr, *window.ODASYOF, *window.PBASY, encrypt) {}

private:
    void DoWork() override;
};

// The name an RSA-encrypted file is written under.
QString RSAEncryptedFileName(const QString& source);
