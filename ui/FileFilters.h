#pragma once

#include "cipher/Lbasym.h"

#include <QString>

// The file dialogs' filter strings (description and pattern pairs joined by "|"), built from
// the application core's tables so that a new method, size or digest shows up everywhere.

QString TextFilesFilter();
QString AllFilesFilter();
// All files, then the encrypted file types the file selection offers (age).
QString SymmetricFilesFilter();
// The cipher-text files of the Symmetric page: the eight methods in order, "Text files
// (Base64 Encoded)", then age.
QString CipherTextFilter();
// The encrypted files of the eight legacy methods, one entry each in their order, then all
// files: what can be moved to age.
QString LegacyFilesFilter();
// The 1-based entry of a method's cipher-text files in CipherTextFilter.
int CipherTextFilterIndex(int method);
QString RsaTextFilter();
// One entry per key size, 128 bits first.
QString KeyFileFilter(bool privateKey);
// The 1-based entry of a key size in KeyFileFilter, and back.
int KeyFileFilterIndex(TLbAsymKeySize size);
TLbAsymKeySize KeySizeOfFilterIndex(int filterIndex);
// One entry per digest of the Hash page, in its order.
QString DigestFilter();
