#include "code_pages.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quirewell::host {

namespace {

// Whether any page of the area in memory is the process's own copy rather than the file's (code
// patched after it was mapped: text relocations, a debugger's breakpoints). Such a page given back
// would come in again as the file has it, without the change. The page map tells each page's
// state to any process for its own pages: bit 63 present, bit 61 a page of a file.
bool holds_own_copies(int pagemap, uintptr_t from, uintptr_t to, uintptr_t page) {
    if (pagemap < 0) return true;
    std::vector<uint64_t> entries(4096);
    for (uintptr_t at = from; at < to;) {
        const size_t n = std::min<size_t>(entries.size(), (to - at) / page);
        const ssize_t got = ::pread(pagemap, entries.data(), n * sizeof(uint64_t), off_t(at / page * sizeof(uint64_t)));
        if (got != ssize_t(n * sizeof(uint64_t))) return true;
        for (size_t i = 0; i < n; ++i)
            if ((entries[i] >> 63 & 1) && !(entries[i] >> 61 & 1)) return true;
        at += n * page;
    }
    return false;
}

}  // namespace

std::size_t release_library_code(std::string_view name) {
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return 0;
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::size_t released = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        // "start-end perms offset dev inode path"
        unsigned long long from = 0, to = 0, inode = 0;
        char perms[8] = {};
        int path_at = 0;
        if (std::sscanf(line, "%llx-%llx %7s %*s %*s %llu %n", &from, &to, perms, &inode, &path_at) < 4) continue;
        // Code only: readable and executable, never writable, private, and from a file.
        if (std::strcmp(perms, "r-xp") != 0 || inode == 0 || path_at <= 0) continue;
        std::string_view path(line + path_at);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.remove_suffix(1);
        if (path.empty() || path.front() != '/') continue;
        if (!name.empty() && std::filesystem::path(path).filename().string().find(name) == std::string::npos) continue;
        if (holds_own_copies(pagemap, uintptr_t(from), uintptr_t(to), page)) continue;
        if (::madvise(reinterpret_cast<void*>(static_cast<uintptr_t>(from)), to - from, MADV_DONTNEED) == 0)
            released += static_cast<std::size_t>(to - from);
    }
    if (pagemap >= 0) ::close(pagemap);
    std::fclose(maps);
    return released;
}

}  // namespace quirewell::host
