#include "code_pages.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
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

namespace {

// One line of /proc/self/maps: "start-end perms offset dev inode path".
struct MappedArea {
    uintptr_t from = 0, to = 0;
    char perms[8] = {};
    std::string path;
};

std::vector<MappedArea> file_areas() {
    std::vector<MappedArea> out;
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return out;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long long from = 0, to = 0, inode = 0;
        MappedArea a;
        int path_at = 0;
        if (std::sscanf(line, "%llx-%llx %7s %*s %*s %llu %n", &from, &to, a.perms, &inode, &path_at) < 4) continue;
        if (inode == 0 || path_at <= 0) continue;
        std::string_view path(line + path_at);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.remove_suffix(1);
        if (path.empty() || path.front() != '/') continue;
        a.from = uintptr_t(from);
        a.to = uintptr_t(to);
        a.path = path;
        out.push_back(std::move(a));
    }
    std::fclose(maps);
    return out;
}

// Gives back each area that `take` picks and that holds no page of the process's own; the bytes
// of the areas given back.
template <class Take>
std::size_t release_areas(const std::vector<MappedArea>& areas, Take take) {
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::size_t released = 0;
    for (const MappedArea& a : areas) {
        if (!take(a) || holds_own_copies(pagemap, a.from, a.to, page)) continue;
        if (::madvise(reinterpret_cast<void*>(a.from), a.to - a.from, MADV_DONTNEED) == 0)
            released += static_cast<std::size_t>(a.to - a.from);
    }
    if (pagemap >= 0) ::close(pagemap);
    return released;
}

}  // namespace

std::size_t release_library_code(std::string_view name) {
    return release_areas(file_areas(), [name](const MappedArea& a) {
        // Code only: readable and executable, never writable, private, and from a file.
        if (std::strcmp(a.perms, "r-xp") != 0) return false;
        return name.empty() || std::filesystem::path(a.path).filename().string().find(name) != std::string::npos;
    });
}

std::size_t release_library_constants() {
    const std::vector<MappedArea> areas = file_areas();
    // The files mapped with code are the program's and its libraries': only their areas are
    // taken, never those of a data file another program might write to while it is mapped.
    std::vector<std::string_view> loaded;
    for (const MappedArea& a : areas)
        if (std::strcmp(a.perms, "r-xp") == 0) loaded.push_back(a.path);
    return release_areas(areas, [&loaded](const MappedArea& a) {
        return std::strcmp(a.perms, "r--p") == 0 && std::ranges::find(loaded, a.path) != loaded.end();
    });
}

}  // namespace quirewell::host
