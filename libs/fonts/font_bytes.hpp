#pragma once
// FontBytes: the bytes of one font file (a single font or a collection) — compiled-in bytes
// that live for the whole process, a mapped read-only file, or a shared heap buffer. Copying a
// FontBytes never copies the bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quirewell::fonts {

class FontBytes {
public:
    FontBytes() = default;

    // Bytes that outlive the process's use of them (compiled-in data).
    static FontBytes from_static(std::span<const uint8_t> bytes);
    // Takes over a buffer and shares it.
    static FontBytes from_vector(std::vector<uint8_t> bytes);
    // Maps a whole file read-only; nothing when it cannot be opened, is empty or is larger
    // than `cap` bytes. Font files taken from the system folders are mapped rather than read:
    // a face reads few of their pages (see FontDb::load_cataloged for the measured cost).
    static std::optional<FontBytes> map_file(const std::filesystem::path& path, size_t cap);

    std::span<const uint8_t> bytes() const { return {ptr_, size_}; }
    const uint8_t* data() const { return ptr_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Lets the system take back the pages of every mapped font file read so far: the next read
    // of a page brings it in again from the file. What a closed document's fonts (a collection
    // of Chinese, Japanese and Korean faces is tens of MiB) brought in is then no longer held. The
    // compiled-in files' pages go too (compiled::release_pages).
    static void release_mapped_pages();

private:
    std::shared_ptr<const void> owner_;
    const uint8_t* ptr_ = nullptr;
    size_t size_ = 0;
};

}  // namespace quirewell::fonts
