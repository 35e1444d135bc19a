#include "engine/io/local_images.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/percent.hpp"
#include "base/utf8.hpp"

namespace quirewell::engine::io {
namespace fs = std::filesystem;
namespace {

// The most pictures one open keeps read.
constexpr std::size_t kCacheEntries = 64;

bool inside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (const auto& part : folder) {
        if (p == path.end() || *p != part) return false;
        ++p;
    }
    return true;
}

// Closes the descriptor when it goes.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

LocalImages::LocalImages(const fs::path& folder) : LocalImages(folder, Limits{}) {}

LocalImages::LocalImages(const fs::path& folder, Limits limits)
    : max_picture_(limits.max_picture), budget_(limits.budget) {
    std::error_code ec;
    fs::path canonical = fs::canonical(folder.empty() ? fs::path(".") : folder, ec);
    if (!ec) root_ = std::move(canonical);
}

std::optional<doc::Bytes> LocalImages::resolve(std::string_view source) {
    // 1. The query and the fragment go.
    source = source.substr(0, std::min(source.find('?'), source.find('#')));
    if (source.empty()) return std::nullopt;
    // 2. Addresses are no relative paths: "//host/…", and anything with a ":" before its first "/".
    if (source.starts_with("//")) return std::nullopt;
    if (const auto colon = source.find(':'); colon != std::string_view::npos && colon < source.find('/'))
        return std::nullopt;
    // 3. The decoded text must be UTF-8 and a relative path.
    const std::string decoded = base::percent_decode(source);
    if (!base::utf8::valid(decoded)) return std::nullopt;
    const fs::path relative(decoded);
    if (relative.has_root_path() || !root_) return std::nullopt;
    // 4. Inside the folder once links are resolved.
    std::error_code ec;
    const fs::path file = fs::canonical(*root_ / relative, ec);
    if (ec || !inside(file, *root_)) return std::nullopt;
    // 5. A picture read before: charged again, shared again.
    for (const auto& [path, bytes] : cache_)
        if (path == file) {
            if (budget_ < bytes->size()) {
                budget_ = 0;
                return std::nullopt;
            }
            budget_ -= bytes->size();
            return bytes;
        }
    // 6. and 7.
    auto bytes = read(file);
    if (bytes && cache_.size() < kCacheEntries) cache_.emplace_back(file, *bytes);
    return bytes;
}

std::optional<doc::Bytes> LocalImages::read(const fs::path& file) {
    const uint64_t limit = std::min(max_picture_, budget_);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // No link may take the file's place after the check, and nothing put there may block.
    Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

    std::vector<std::uint8_t> data;
    const uint64_t want = limit + 1;
    data.reserve(static_cast<std::size_t>(std::min<uint64_t>(want, static_cast<uint64_t>(st.st_size) + 1)));
    std::uint8_t chunk[65536];
    while (data.size() < want) {
        const std::size_t ask = static_cast<std::size_t>(std::min<uint64_t>(sizeof chunk, want - data.size()));
        const ssize_t got = ::read(f.fd, chunk, ask);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        data.insert(data.end(), chunk, chunk + got);
    }
    if (budget_ < data.size()) {
        budget_ = 0;
        return std::nullopt;
    }
    budget_ -= data.size();
    if (data.size() > limit) return std::nullopt;
    return doc::Bytes(std::move(data));
}

}  // namespace quirewell::engine::io
