#pragma once
// Reading ZIP archives held in memory: the end-of-central-directory record (ZIP64 too), the
// central directory, entry names (UTF-8, code page 437, Info-ZIP Unicode Path), and the data of
// stored and deflated entries with their CRC-32.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zip/error.hpp"

namespace quirewell::zip {

struct Entry {
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t compressed_size = 0;
    uint64_t size = 0;          // declared uncompressed size
    uint64_t local_offset = 0;  // of the local header, from the start of the archive
};

// The data of an entry, located through its local header.
struct EntryData {
    const Entry* entry = nullptr;
    std::size_t offset = 0;  // of the first data byte in the input
};

// Which of two central records of one name an archive keeps.
enum class Repeated : std::uint8_t { later, first };

class Archive {
public:
    // Reads the central directory. Two records of the same name count once: the later one
    // replaces the earlier at the earlier one's position, or with `Repeated::first` the earlier
    // one stays and the later is passed over. At most `keep` entries are kept;
    // `count()` still tells how many distinct names the directory holds. Every error is a
    // zip error whose detail is the reader's own text ("invalid Zip archive: Could not find
    // EOCD", …).
    static ZipResult<Archive> open(std::string_view bytes, std::size_t keep, Repeated repeated = Repeated::later);

    std::size_t count() const { return count_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // Locates the data of entry i; the error's detail says why the entry cannot be read ("unsupported Zip
    // archive: Compression method not supported", "invalid Zip archive: Invalid local file
    // header", "i/o error", …).
    ZipResult<EntryData> open_entry(std::size_t i) const;

    // Reads at most `limit` bytes of an entry's uncompressed data into a buffer reserved with
    // `reserve` bytes. The CRC-32 is checked when the whole entry was read. Error details: "corrupt
    // deflate stream", "incomplete deflate stream", "Invalid checksum", "i/o error".
    ZipResult<std::string> read(const EntryData& data, std::size_t limit, std::size_t reserve) const;
    // The stored (compressed) bytes of an entry, for `read_entry`; they live as long as the input.
    ZipResult<std::string_view> data_of(const EntryData& data) const;

private:
    std::string_view bytes_;
    uint64_t archive_offset_ = 0;  // bytes in front of the archive proper
    uint64_t directory_start_ = 0;
    std::size_t count_ = 0;
    std::vector<Entry> entries_;
};

// `Archive::read` of an entry whose stored bytes `data_of` gave. With `unchecked`, an entry inflated
// at once into its room is given without its CRC-32 checked: `*unchecked` is then the checksum the
// bytes must have, for a caller that goes over them anyway (while they are in the processor's
// caches) to check it there. An entry that proves other than its checksum says is then the
// caller's to refuse as this would have ("Invalid checksum"). Otherwise `*unchecked` is cleared.
ZipResult<std::string> read_entry(const Entry& e, std::string_view stored, std::size_t limit, std::size_t reserve,
                                  std::optional<std::uint32_t>* unchecked = nullptr);

// The entry's bytes read at once into room for all it declares, when that is no more than `limit`
// and it proves whole within that room with its checksum: what `read_entry` would give. Nothing
// otherwise (the entry is then for `read_entry`, which tells what is wrong with it).
std::optional<std::vector<std::uint8_t>> read_entry_whole(const Entry& e, std::string_view stored, std::size_t limit);

// An entry read with room for this many bytes or more goes into memory the system is asked to
// back with large pages of `kLargePage` bytes: filling tens of megabytes a small page at a time
// costs several times the inflating itself. Its memory is best given back in whole large pages.
inline constexpr std::size_t kLargePagesFrom = std::size_t(2) << 20;
inline constexpr std::size_t kLargePage = std::size_t(2) << 20;

// The largest factor by which DEFLATE can expand its input.
inline constexpr uint64_t kMaxDeflateRatio = 1032;

}  // namespace quirewell::zip
