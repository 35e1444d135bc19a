// Giving back a library's code pages: only its code goes, and the code still runs afterwards.
#include <fcntl.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "code_pages.hpp"

namespace quirewell {
namespace code_pages_test {

struct Area {
    uintptr_t from = 0, to = 0;
    std::string perms;
};

// The areas of this process mapped from the file whose name holds `name`.
std::vector<Area> areas_of(const char* name) {
    std::vector<Area> out;
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return out;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long long from = 0, to = 0;
        char perms[8] = {};
        if (std::strstr(line, name) && std::sscanf(line, "%llx-%llx %7s", &from, &to, perms) == 3)
            out.push_back({uintptr_t(from), uintptr_t(to), perms});
    }
    std::fclose(maps);
    return out;
}

// The page map's entry of each of the area's pages, read without calling into any library but the
// C library's system calls: bit 63 in memory, bit 61 a page of the file as it was read.
std::vector<uint64_t> page_entries(const Area& a) {
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<uint64_t> entries((a.to - a.from) / page);
    const ssize_t got =
        ::pread(fd, entries.data(), entries.size() * sizeof(uint64_t), off_t(a.from / page * sizeof(uint64_t)));
    ::close(fd);
    entries.resize(got > 0 ? size_t(got) / sizeof(uint64_t) : 0);
    return entries;
}

// How many of the area's pages this process has in memory.
size_t resident_pages(const Area& a) {
    size_t n = 0;
    for (const uint64_t e : page_entries(a)) n += e >> 63;
    return n;
}

// How many of the area's pages in memory are this process's own copies (changed since they were
// read from the file: relocated data).
size_t own_pages(const Area& a) {
    size_t n = 0;
    for (const uint64_t e : page_entries(a)) n += (e >> 63 & 1) && !(e >> 61 & 1);
    return n;
}

size_t resident_in(const std::vector<Area>& areas, const std::string& perms) {
    size_t n = 0;
    for (const Area& a : areas)
        if (a.perms == perms) n += resident_pages(a);
    return n;
}

TEST(LibraryCode, ItsCodePagesGoAndComeBackWhenRun) {
    // The picture library's code runs here: its pages are in.
    const png_uint_32 version = png_access_version_number();
    std::vector<png_byte> bytes(8, 0);
    png_save_uint_32(bytes.data(), 0x01020304u);
    const std::vector<Area> areas = areas_of("libpng");
    ASSERT_FALSE(areas.empty());
    size_t code_bytes = 0;
    for (const Area& a : areas)
        if (a.perms == "r-xp") code_bytes += a.to - a.from;
    ASSERT_GT(code_bytes, 0u);
    ASSERT_GT(resident_in(areas, "r-xp"), 0u);
    const size_t data_before = resident_in(areas, "rw-p") + resident_in(areas, "r--p");

    EXPECT_EQ(host::release_library_code("libpng"), code_bytes);
    EXPECT_EQ(resident_in(areas, "r-xp"), 0u);
    // Its constants and its relocated and written data stay where they are.
    EXPECT_EQ(resident_in(areas, "rw-p") + resident_in(areas, "r--p"), data_before);

    // Run again, the code reads its pages in from the file and does what it did.
    EXPECT_EQ(png_access_version_number(), version);
    png_save_uint_32(bytes.data() + 4, 0x01020304u);
    EXPECT_EQ(std::memcmp(bytes.data(), bytes.data() + 4, 4), 0);
    EXPECT_GT(resident_in(areas, "r-xp"), 0u);
}

TEST(LibraryCode, NoLibraryOfThatNameGivesBackNothing) {
    EXPECT_EQ(host::release_library_code("no-such-library-here"), 0u);
    // A name that only the process's anonymous areas or its stack could match takes nothing.
    EXPECT_EQ(host::release_library_code("[stack]"), 0u);
    EXPECT_EQ(host::release_library_code("heap"), 0u);
}

TEST(LibraryCode, NoNameGivesBackEveryFilesCode) {
    (void)png_access_version_number();
    const std::vector<Area> png = areas_of("libpng");
    ASSERT_GT(resident_in(png, "r-xp"), 0u);
    size_t code_bytes = 0;
    for (const Area& a : png)
        if (a.perms == "r-xp") code_bytes += a.to - a.from;
    // The test's own code and the C library's run on at once, and what they need comes back.
    EXPECT_GT(host::release_library_code({}), code_bytes);
    EXPECT_EQ(resident_in(png, "r-xp"), 0u);
    EXPECT_NE(png_access_version_number(), 0u);
}

TEST(LibraryCode, CodeChangedInMemoryStays) {
    // A page of the picture library's code written to here (as a debugger's breakpoint or a text
    // relocation is) is this process's own copy: given back, it would come in again as the file
    // has it. The area holding it is left alone.
    (void)png_access_version_number();
    const std::vector<Area> png = areas_of("libpng");
    const Area* code = nullptr;
    for (const Area& a : png)
        if (a.perms == "r-xp") code = &a;
    ASSERT_NE(code, nullptr);
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    auto* last = reinterpret_cast<unsigned char*>(code->to - page);
    ASSERT_EQ(::mprotect(last, page, PROT_READ | PROT_WRITE), 0);
    const unsigned char kept = last[page - 1];
    last[page - 1] = static_cast<unsigned char>(kept ^ 0x5A);
    ASSERT_EQ(::mprotect(last, page, PROT_READ | PROT_EXEC), 0);
    const Area written{reinterpret_cast<uintptr_t>(last), code->to, "r-xp"};
    ASSERT_EQ(resident_pages(written), 1u);

    (void)host::release_library_code("libpng");
    EXPECT_EQ(resident_pages(written), 1u);
    EXPECT_EQ(last[page - 1], static_cast<unsigned char>(kept ^ 0x5A));

    ASSERT_EQ(::mprotect(last, page, PROT_READ | PROT_WRITE), 0);
    last[page - 1] = kept;
    ASSERT_EQ(::mprotect(last, page, PROT_READ | PROT_EXEC), 0);
}

TEST(LibraryConstants, ReadOnlyDataGoesAndComesBackAsTheFileHasIt) {
    (void)png_access_version_number();
    const std::vector<Area> png = areas_of("libpng");
    // Its read-only areas as they are: those holding pages of its own (relocated data) stay whole.
    std::vector<size_t> resident, own;
    size_t clean_resident = 0;
    for (const Area& a : png) {
        resident.push_back(resident_pages(a));
        own.push_back(own_pages(a));
        if (a.perms == "r--p" && own.back() == 0) clean_resident += resident.back();
    }
    ASSERT_GT(clean_resident, 0u);  // the symbol tables the dynamic linker read as it loaded it
    std::vector<unsigned char> before;
    for (const Area& a : png)
        if (a.perms == "r--p") before.insert(before.end(), (const unsigned char*)a.from, (const unsigned char*)a.to);
    const size_t code = resident_in(png, "r-xp"), written = resident_in(png, "rw-p");

    EXPECT_GT(host::release_library_constants(), 0u);
    for (size_t i = 0; i < png.size(); ++i) {
        if (png[i].perms != "r--p") continue;
        if (own[i] == 0)
            EXPECT_EQ(resident_pages(png[i]), 0u) << std::hex << png[i].from;
        else
            EXPECT_EQ(resident_pages(png[i]), resident[i]) << std::hex << png[i].from;
    }
    // Code and writable data are not constants.
    EXPECT_EQ(resident_in(png, "r-xp"), code);
    EXPECT_EQ(resident_in(png, "rw-p"), written);

    // Read again, every byte is what it was, and the library still runs.
    std::vector<unsigned char> after;
    for (const Area& a : png)
        if (a.perms == "r--p") after.insert(after.end(), (const unsigned char*)a.from, (const unsigned char*)a.to);
    EXPECT_TRUE(after == before);
    EXPECT_NE(png_access_version_number(), 0u);
}

TEST(LibraryConstants, DataFilesMappedInStay) {
    // A file mapped only to be read (not a library: no code of it is mapped) is left alone: another
    // program may write to it meanwhile, and pages read again would not be the ones first read.
    char path[] = "/tmp/qw-code-pages-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    const size_t page = size_t(::sysconf(_SC_PAGESIZE)), size = 8 * page;
    std::vector<char> bytes(size, 'q');
    ASSERT_EQ(::write(fd, bytes.data(), size), ssize_t(size));
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ::unlink(path);
    ASSERT_NE(map, MAP_FAILED);
    volatile char sum = 0;
    for (size_t i = 0; i < size; i += page) sum = char(sum + static_cast<const char*>(map)[i]);
    const Area area{reinterpret_cast<uintptr_t>(map), reinterpret_cast<uintptr_t>(map) + size, "r--p"};
    ASSERT_EQ(resident_pages(area), 8u);

    (void)host::release_library_constants();
    EXPECT_EQ(resident_pages(area), 8u);
    ::munmap(map, size);
}

}  // namespace code_pages_test
}  // namespace quirewell
