#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

// Runs a shell command; its standard output, or an exception when it fails.
inline std::string CommandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        throw std::runtime_error("cannot run: " + command);
    std::string output;
    std::array<char, 4096> buffer{};
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;)
        output.append(buffer.data(), got);
    if (::pclose(pipe.release()) != 0)
        throw std::runtime_error("failed: " + command);
    return output;
}

// Signing keys made by the real gpg in a GnuPG home of the tests' own, with no passphrase:
// each key's public part exported to a file of its own.
class TGpgSigners {
public:
    TGpgSigners() { Gpg("--list-keys"); }
    // The agent that signed for these keys ends with them.
    ~TGpgSigners() {
        if (std::system(("gpgconf --homedir " + Home() + " --kill all").c_str()) != 0)
            ADD_FAILURE() << "gpgconf --kill all failed";
    }
    TGpgSigners(const TGpgSigners&) = delete;
    TGpgSigners& operator=(const TGpgSigners&) = delete;

    std::string Home() const { return dir_.File("home"); }
    std::string File(const std::string& name) const { return dir_.File(name); }

    // gpg in this home, quietly; its standard output.
    std::string Gpg(const std::string& arguments) const {
        return CommandOutput("mkdir -p -m 700 " + Home() + " && gpg --homedir " + Home() +
                             " --batch --yes --quiet --pinentry-mode loopback --passphrase '' " +
                             arguments + " 2>/dev/null");
    }

    // A new key for `userId` ("ed25519" or "rsa3072"), exported to File(exported) (armored when
    // the name ends in .asc); its fingerprint.
    std::string NewKey(const std::string& userId, const std::string& algorithm,
                       const std::string& exported, const std::string& extra = "",
                       const std::string& expiry = "never") {
        Gpg(extra + " --quick-gen-key '" + userId + "' " + algorithm + " sign " + expiry);
        const std::string fingerprint = FingerprintOf(userId);
        Export(fingerprint, exported);
        return fingerprint;
    }

    void Export(const std::string& fingerprint, const std::string& exported) const {
        const bool armored = exported.ends_with(".asc");
        Gpg(std::string(armored ? "--armor " : "") + "--output " + File(exported) + " --export " +
            fingerprint);
    }

    std::string FingerprintOf(const std::string& userId) const {
        const std::string listing = Gpg("--with-colons --list-keys '=" + userId + "'");
        const auto line = listing.find("\nfpr:");
        const auto start = listing.find_first_not_of(':', line + 5);
        return listing.substr(start, listing.find(':', start) - start);
    }

    // gpg's signature of `file` by `fingerprint`: "--detach-sign", "--armor --detach-sign" or
    // "--clearsign", written to `output`.
    void Sign(const std::string& fingerprint, const std::string& mode, const std::string& file,
              const std::string& output, const std::string& extra = "") const {
        Gpg(extra + " --local-user " + fingerprint + " --output " + output + " " + mode + " " +
            file);
    }

private:
    TempDir dir_;
};
