// The compiled-in font files' pages: given back, and read again as they were.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "fonts/compiled.hpp"
#include "fonts/font_bytes.hpp"

using namespace quirewell::fonts;

namespace {

// How many whole pages inside `bytes` the process has in memory.
size_t resident_pages(std::span<const uint8_t> bytes) {
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    // Rounds the start up and the end down, so a page shared with neighbouring data is left out:
    // with 4096-byte pages, addresses 5000 to 13000 give from 2 and to 3, one page.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(bytes.data()) + page - 1) / page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(bytes.data()) + bytes.size()) / page;
    if (to <= from) return 0;
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::vector<uint64_t> entries(to - from);
    // The pagemap holds one 64-bit entry per virtual page, so the page number times eight is the
    // offset.
    const ssize_t got = ::pread(fd, entries.data(), entries.size() * sizeof(uint64_t), off_t(from * sizeof(uint64_t)));
    ::close(fd);
    size_t n = 0;
    // Bit 63 is set for a page present in memory; a failed read counts none.
    for (size_t i = 0; got > 0 && i < size_t(got) / sizeof(uint64_t); ++i) n += entries[i] >> 63;
    return n;
}

// Reading every byte also brings the pages into memory, which the test relies on.
uint64_t sum(std::span<const uint8_t> bytes) {
    uint64_t s = 0;
    for (size_t i = 0; i < bytes.size(); ++i) s = s * 31 + bytes[i];
    return s;
}

}  // namespace

TEST(CompiledFontPages, ReadPagesGoAndReadBackTheSame) {
    std::vector<std::span<const uint8_t>> files;
    for (const auto& f : compiled::builtin_files()) files.push_back(f.bytes);
    for (const auto& row : compiled_fonts()) files.push_back(row.data);
    std::vector<uint64_t> sums;
    for (auto bytes : files) sums.push_back(sum(bytes));
    size_t read_in = 0;
    for (auto bytes : files) read_in += resident_pages(bytes);
    // Zero also stands for an unreadable pagemap, which would let the checks for zero below pass
    // without measuring anything.
    ASSERT_GT(read_in, 0u);

    compiled::release_pages();
    for (auto bytes : files) EXPECT_EQ(resident_pages(bytes), 0u);
    // Besides comparing contents, this faults the pages back in for the second release.
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(sum(files[i]), sums[i]) << i;
    EXPECT_GT(resident_pages(files.front()), 0u);

    // Letting go of the mapped font files' pages takes the compiled-in files' along.
    FontBytes::release_mapped_pages();
    for (auto bytes : files) EXPECT_EQ(resident_pages(bytes), 0u);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(sum(files[i]), sums[i]) << i;
}
