#pragma once
// The system's encryption library (libcrypto), loaded the first time a digest or a cipher is
// wanted: a run that opens no encrypted file, checks no password and hashes no picture never
// maps it, nor binds its thousands of symbols as it starts.
#include <optional>
#include <string>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "crypto/error.hpp"

namespace quirewell::crypto::library {

// The library's functions this program calls, under their own names.
struct Functions {
    decltype(&::EVP_aes_128_cbc) EVP_aes_128_cbc;
    decltype(&::EVP_aes_192_cbc) EVP_aes_192_cbc;
    decltype(&::EVP_aes_256_cbc) EVP_aes_256_cbc;
    decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new;
    decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free;
    decltype(&::EVP_CIPHER_CTX_set_padding) EVP_CIPHER_CTX_set_padding;
    decltype(&::EVP_CipherInit_ex) EVP_CipherInit_ex;
    decltype(&::EVP_CipherUpdate) EVP_CipherUpdate;
    decltype(&::EVP_MD_fetch) EVP_MD_fetch;
    decltype(&::EVP_MD_free) EVP_MD_free;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
    decltype(&::EVP_DigestInit_ex2) EVP_DigestInit_ex2;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex;
    decltype(&::EVP_get_digestbyname) EVP_get_digestbyname;
    decltype(&::HMAC) HMAC;
};

// The file loaded.
inline constexpr const char* kFile = "libcrypto.so.3";

// The functions, the library loaded on the first call (from any thread, once); null when it
// could not be loaded or lacks one of them, `error()` then telling why.
const Functions* functions();

// Why the library could not be loaded: "the encryption library libcrypto.so.3 could not be loaded
// (…)"; empty when it was.
const std::string& error();

// The functions; a library that could not be loaded is a fatal error, with `error()`'s text.
const Functions& need();

// None when the library is usable; otherwise the error a caller that can fail returns for it
// (`CryptoError::encrypted(error())`).
std::optional<CryptoError> unusable();

// Whether the library is loaded (into this process, by anyone).
bool loaded();

}  // namespace quirewell::crypto::library
