#pragma once

#include "cipher/LbKeys.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbstring.h"

#include <functional>
#include <string>
#include <vector>

// The library's routines for each cipher method of the Symmetric page, by the method's index,
// called directly with the keys GenerateLMDKey derives from a passphrase: the 8-byte key for
// DES, the 16-byte key for the others, Rijndael as AES-128. The page must agree with them.
struct TDirectMethod {
    const char* name;
    bool cbc;
    std::function<std::string(const std::string& input, bool encrypt)> string;
    std::function<void(const std::string& input, const std::string& output, bool encrypt)> file;
};

inline std::vector<TDirectMethod> DirectMethods(const std::string& passphrase) {
    using S = const std::string&;
    TKey64 k8;
    GenerateLMDKey(k8.data(), 8, passphrase);
    TKey128 k16;
    GenerateLMDKey(k16.data(), 16, passphrase);
    return {
        {"Blowfish", false, [=](S s, bool e) { return BFEncryptStringEx(s, k16, e); },
         [=](S i, S o, bool e) { BFEncryptFile(i, o, k16, e); }},
        {"Blowfish (CBC)", true, [=](S s, bool e) { return BFEncryptStringCBCEx(s, k16, e); },
         [=](S i, S o, bool e) { BFEncryptFileCBC(i, o, k16, e); }},
        {"DES", false, [=](S s, bool e) { return DESEncryptStringEx(s, k8, e); },
         [=](S i, S o, bool e) { DESEncryptFile(i, o, k8, e); }},
        {"DES (CBC)", true, [=](S s, bool e) { return DESEncryptStringCBCEx(s, k8, e); },
         [=](S i, S o, bool e) { DESEncryptFileCBC(i, o, k8, e); }},
        {"Triple DES", false, [=](S s, bool e) { return TripleDESEncryptStringEx(s, k16, e); },
         [=](S i, S o, bool e) { TripleDESEncryptFile(i, o, k16, e); }},
        {"Triple DES (CBC)", true,
         [=](S s, bool e) { return TripleDESEncryptStringCBCEx(s, k16, e); },
         [=](S i, S o, bool e) { TripleDESEncryptFileCBC(i, o, k16, e); }},
        {"Rijndael", false, [=](S s, bool e) { return RDLEncryptStringEx(s, k16.data(), 16, e); },
         [=](S i, S o, bool e) { RDLEncryptFile(i, o, k16.data(), 16, e); }},
        {"Rijndael (CBC)", true,
         [=](S s, bool e) { return RDLEncryptStringCBCEx(s, k16.data(), 16, e); },
         [=](S i, S o, bool e) { RDLEncryptFileCBC(i, o, k16.data(), 16, e); }},
    };
}
