// Opening and saving password-protected packages at the spin count the program writes
// (100,000): the password hash dominates small documents, AES and the HMAC large ones.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "crypto/crypt.hpp"
#include "crypto/protection.hpp"

namespace qc = quirewell::crypto;

namespace {

constexpr std::uint32_t kSpin = 100'000;

// Fills the buffer with a fixed pattern, the same on each run. The product repeats every 256
// bytes, and i >> 9 adds one for each further 512, so neighbouring stretches differ: byte 0 is 0,
// byte 1 is 131, byte 512 is 1.
std::vector<std::uint8_t> package(std::size_t size) {
    std::vector<std::uint8_t> v(size);
    for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    return v;
}

void BM_Decrypt(benchmark::State& state) {
    const auto plain = package(static_cast<std::size_t>(state.range(0)));
    // Encrypted once before the loop, so only the opening is timed.
    const auto file = *qc::encrypt_with_spin_count(plain, "benchmark password", kSpin);
    for (auto _ : state) {
        auto zip = qc::decrypt(file, "benchmark password");
        benchmark::DoNotOptimize(zip->data());
    }
    // Counts the plain size, not that of the encrypted file, so this rate and the one in
    // BM_Encrypt compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Decrypt)->Arg(20 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_Encrypt(benchmark::State& state) {
    const auto plain = package(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto file = qc::encrypt_with_spin_count(plain, "benchmark password", kSpin);
        benchmark::DoNotOptimize(file->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Encrypt)->Arg(20 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_ProtectionCheck(benchmark::State& state) {
    // The hash is made once, outside the timing; each round then checks the matching password.
    const auto attrs = *qc::protection_hash("benchmark password", kSpin);
    for (auto _ : state) benchmark::DoNotOptimize(qc::check_protection_password(attrs, "benchmark password"));
}
BENCHMARK(BM_ProtectionCheck)->Unit(benchmark::kMillisecond);

}  // namespace
