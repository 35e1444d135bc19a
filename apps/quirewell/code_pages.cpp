#include "code_pages.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace quirewell::host {

std::size_t release_library_code(std::string_view name) {
    if (name.empty()) return 0;
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return 0;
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
        if (std::filesystem::path(path).filename().string().find(name) == std::string::npos) continue;
        if (::madvise(reinterpret_cast<void*>(static_cast<std::uintptr_t>(from)), to - from, MADV_DONTNEED) == 0)
            released += static_cast<std::size_t>(to - from);
    }
    std::fclose(maps);
    return released;
}

}  // namespace quirewell::host
