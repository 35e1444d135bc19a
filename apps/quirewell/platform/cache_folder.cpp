#include "platform/cache_folder.hpp"

#include <cstdlib>

namespace quirewell::platform {

std::optional<std::filesystem::path> cache_dir() {
    constexpr const char* kFolderName = "Velmarrow Dore";
    const auto non_empty_env = [](const char* name) -> const char* {
        const char* v = std::getenv(name);
        return v && *v ? v : nullptr;
    };
    if (const char* xdg = non_empty_env("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / kFolderName;
    if (const char* home = non_empty_env("HOME")) return std::filesystem::path(home) / ".cache" / kFolderName;
    return std::nullopt;
}

}  // namespace quirewell::platform
