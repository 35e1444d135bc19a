// The whole legacy binary document reader: any bytes either give a document or fail with the
// reader's error, within its caps. Encrypted inputs are tried with one fixed password too, so
// that the decryption paths and the structures behind them are reached.
#include <cstddef>
#include <cstdint>
#include <span>

#include "docbin/docbin.hpp"

namespace fuzz_docbin {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    if (quirewell::docbin::is_encrypted(bytes)) {
        if (auto d = quirewell::docbin::read_with_password(bytes, "Password1234_")) (void)d->paragraph_count();
    }
    if (auto d = quirewell::docbin::read_with_password(bytes, std::nullopt)) (void)d->paragraph_count();
    return 0;
}

}  // namespace fuzz_docbin
