/*
 * Loads into a scratch key of the same size, and copies it over only after loading succeeds.
 */
#include "workbench/KeyFiles.h"

#include "cipher/Lbrsa.h"

void LoadKeyFile(TLbRSAKey& key, TStream& file, const std::string& passphrase) {
    TLbRSAKey loaded(key.KeySize());
    loaded.SetPassphrase(passphrase);
    loaded.LoadFromStream(file);
    key.Assign(loaded);
    key.SetPassphrase(passphrase);
}
