#pragma once

#include <string>

class TLbRSAKey;
class TStream;

// Loads a key file into `key` with the passphrase. A file that does not load (a wrong
// passphrase, a damaged or foreign file) raises the library's error and leaves the key as it
// was: the library would already have replaced its modulus, leaving a key that is neither the
// old one nor the new.
void LoadKeyFile(TLbRSAKey& key, TStream& file, const std::string& passphrase);
