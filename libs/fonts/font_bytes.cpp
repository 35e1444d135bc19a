/*
 * Gives every source of font bytes the same form: a pointer and a size, plus a type-erased shared
 * owner that decides how long they stay valid. Static data has no owner, a heap buffer is owned
 * through its shared vector, and a mapped file through a deleter that unmaps it. Each mapping is
 * also entered in a process-wide list of weak references, so the list never keeps a file mapped.
 * Releasing pages walks that list under the mutex that guards it.
 */
#include "fonts/font_bytes.hpp"

#include "fonts/compiled.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <utility>
#include <vector>

namespace quirewell::fonts {

namespace {

// The mapped files, as long as any FontBytes holds them.
struct Mapping {
    // Once this has expired the range is unmapped and may be reused by the process, so addr and
    // len count only while a lock() on it succeeds.
    std::weak_ptr<const void> owner;
    void* addr = nullptr;
    size_t len = 0;
};
std::mutex& mappings_mutex() {
    static std::mutex m;
    return m;
}
std::vector<Mapping>& mappings() {
    static std::vector<Mapping> list;
    return list;
}

}  // namespace

FontBytes FontBytes::from_static(std::span<const uint8_t> bytes) {
    FontBytes b;
    b.ptr_ = bytes.data();
    b.size_ = bytes.size();
    return b;
}

FontBytes FontBytes::from_vector(std::vector<uint8_t> bytes) {
    auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    FontBytes b;
    b.ptr_ = owned->data();
    b.size_ = owned->size();
    b.owner_ = std::move(owned);
    return b;
}

std::optional<FontBytes> FontBytes::map_file(const std::filesystem::path& path, size_t cap) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // The sign is tested before the cast to size_t, and a length of zero is refused because mmap
    // does not accept it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || size_t(st.st_size) > cap) {
        ::close(fd);
        return std::nullopt;
    }
    size_t len = size_t(st.st_size);
    // The mapping outlives its descriptor, so the file is closed straight away whether or not mmap
    // succeeded.
    void* addr = ::mmap(nullptr, len, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (addr == MAP_FAILED) return std::nullopt;
    FontBytes b;
    b.ptr_ = static_cast<const uint8_t*>(addr);
    b.size_ = len;
    b.owner_ = std::shared_ptr<const void>(addr, [len](const void* a) { ::munmap(const_cast<void*>(a), len); });
    std::lock_guard lock(mappings_mutex());
    std::erase_if(mappings(), [](const Mapping& m) { return m.owner.expired(); });
    mappings().push_back(Mapping{b.owner_, addr, len});
    return b;
}

void FontBytes::release_mapped_pages() {
    std::lock_guard lock(mappings_mutex());
    std::erase_if(mappings(), [](const Mapping& m) { return m.owner.expired(); });
    for (const Mapping& m : mappings())
        // Held while the pages go, so that the file stays mapped meanwhile. The mapping is
        // read-only and never written: a page read again comes from the file as it was.
        if (const auto held = m.owner.lock()) ::madvise(m.addr, m.len, MADV_DONTNEED);
    compiled::release_pages();
}

}  // namespace quirewell::fonts
