// EncryptionInfo descriptor reader: any bytes give a descriptor or an error, never a crash;
// an accepted descriptor holds only values the decryption can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "crypto/info.hpp"

namespace fuzz_crypt_info {

namespace qc = quirewell::crypto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto info = qc::parse_info(qc::ByteView(data, size));
    if (!info) return 0;
    for (const qc::Params* p : {&info->key_data, &info->password}) {
        if (p->block_size != 16 || p->salt.empty() || p->salt.size() != p->salt_size) std::abort();
        if (p->key_length != 16 && p->key_length != 24 && p->key_length != 32) std::abort();
    }
    if (info->spin_count > qc::kMaxSpinCount) std::abort();
    return 0;
}

}  // namespace fuzz_crypt_info
