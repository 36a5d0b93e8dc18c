/*
 * Runs one whole-block encryption or decryption through OpenSSL's EVP interface, giving the cipher
 * tests a reference result. The legacy and default providers are loaded once per process and kept.
 * The cipher and context are fetched on each call and freed by their unique_ptr deleters. The
 * steps form one short-circuit chain, so the first failing call stops the rest and the function
 * throws.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A cipher of OpenSSL's libcrypto by name ("DES-ECB", "AES-128-CBC", ...), without padding,
// over whole blocks. Single DES and Blowfish live in OpenSSL's legacy provider.
inline std::vector<uint8_t> OpenSSLCrypt(const std::string& name, const std::vector<uint8_t>& key,
                                         const std::vector<uint8_t>& iv,
                                         const std::vector<uint8_t>& data, bool encrypt) {
    // Loading any provider explicitly stops OpenSSL from loading the default one on its own, so
    // the default provider is loaded here as well.
    static OSSL_PROVIDER* const legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* const standard = OSSL_PROVIDER_load(nullptr, "default");
    if (!legacy || !standard)
        throw std::runtime_error("OpenSSL providers unavailable");
    const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
        EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr), EVP_CIPHER_free);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!cipher || !context)
        throw std::runtime_error("OpenSSL cipher " + name + " unavailable");
    std::vector<uint8_t> out(data.size() + 32);
    int length = 0;
    int finalLength = 0;
    // The key length is set after the cipher is bound but before the key is given, so that
    // variable-length ciphers accept keys other than their default size. An empty iv is passed as
    // null, which suits ECB modes.
    const bool ok =
        EVP_CipherInit_ex2(context.get(), cipher.get(), nullptr, nullptr, encrypt, nullptr) &&
        EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size())) &&
        EVP_CipherInit_ex2(context.get(), nullptr, key.data(), iv.empty() ? nullptr : iv.data(),
                           encrypt, nullptr) &&
        EVP_CIPHER_CTX_set_padding(context.get(), 0) &&
        EVP_CipherUpdate(context.get(), out.data(), &length, data.data(),
                         static_cast<int>(data.size())) &&
        EVP_CipherFinal_ex(context.get(), out.data() + length, &finalLength);
    if (!ok)
        throw std::runtime_error("OpenSSL " + name + " failed");
    out.resize(static_cast<std::size_t>(length + finalLength));
    return out;
}
