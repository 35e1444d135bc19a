/*
 * Binds libcrypto at run time, with one dlopen and a dlsym per function. The first caller runs
 * load under a once flag, and the outcome, good or bad, is kept for the rest of the run, so a
 * failed load isn't tried again. The other accessors read that one record, while loaded asks the
 * dynamic loader and never triggers a load.
 */
#include "crypto/library.hpp"

#include <dlfcn.h>

#include <mutex>

#include "base/panic.hpp"

namespace quirewell::crypto::library {

namespace {

struct Loaded {
    Functions functions{};
    bool usable = false;
    std::string error;
};

Loaded load() {
    Loaded out;
    void* handle = ::dlopen(kFile, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        out.error = std::string("the encryption library ") + kFile + " could not be loaded (" +
                    (why ? why : "no reason given") + ")";
        return out;
    }
    bool all = true;
    std::string missing;
    const auto take = [&](auto& slot, const char* name) {
        void* symbol = ::dlsym(handle, name);
        if (!symbol) {
            all = false;
            // Keeps the first absent name for the error text; the lookups go on regardless.
            if (missing.empty()) missing = name;
        }
        // dlsym gives an untyped pointer; the cast takes its type from the slot, so each field's
        // declaration decides the signature.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
    };
    Functions& f = out.functions;
#define QW_TAKE(name) take(f.name, #name)
    QW_TAKE(EVP_aes_128_cbc);
    QW_TAKE(EVP_aes_192_cbc);
    QW_TAKE(EVP_aes_256_cbc);
    QW_TAKE(EVP_CIPHER_CTX_new);
    QW_TAKE(EVP_CIPHER_CTX_free);
    QW_TAKE(EVP_CIPHER_CTX_set_padding);
    QW_TAKE(EVP_CipherInit_ex);
    QW_TAKE(EVP_CipherUpdate);
    QW_TAKE(EVP_MD_fetch);
    QW_TAKE(EVP_MD_free);
    QW_TAKE(EVP_MD_CTX_new);
    QW_TAKE(EVP_MD_CTX_free);
    QW_TAKE(EVP_DigestInit_ex2);
    QW_TAKE(EVP_DigestUpdate);
    QW_TAKE(EVP_DigestFinal_ex);
    QW_TAKE(EVP_get_digestbyname);
    QW_TAKE(HMAC);
#undef QW_TAKE
    if (!all) {
        out.error = std::string("the encryption library ") + kFile + " could not be loaded (it has no " + missing + ")";
        ::dlclose(handle);
        return out;
    }
    out.usable = true;  // kept loaded for the rest of the run
    return out;
}

std::once_flag g_once;
Loaded* g_loaded = nullptr;  // set once, never freed

const Loaded& loaded_once() {
    std::call_once(g_once, [] { g_loaded = new Loaded(load()); });
    return *g_loaded;
}

}  // namespace

// The pointer stays valid until the process ends, since the record is neither replaced nor freed.
const Functions* functions() {
    const Loaded& l = loaded_once();
    return l.usable ? &l.functions : nullptr;
}

const std::string& error() { return loaded_once().error; }

const Functions& need() {
    const Functions* f = functions();
    if (!f) base::panic(error());
    return *f;
}

std::optional<CryptoError> unusable() {
    if (functions()) return std::nullopt;
    return CryptoError::encrypted(error());
}

bool loaded() {
    // RTLD_NOLOAD returns a handle only if the library is already in the process. That handle
    // still counts as a reference, hence the dlclose.
    void* handle = ::dlopen(kFile, RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

}  // namespace quirewell::crypto::library
