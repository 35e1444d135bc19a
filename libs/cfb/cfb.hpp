#pragma once
// Compound files (OLE2 structured storage, as in .doc, .xls and password-protected
// packages): a reader over bytes held in memory and a writer that builds a whole file
// from a set of streams.
//
// Reading:
//   auto file = cfb::File::open(bytes);          // bytes must outlive `file`
//   if (file && file->is_stream("/WordDocument")) auto data = file->read("/WordDocument");
//
// Paths name an entry from the root: components separated by "/", leading and doubled
// "/" ignored ("/EncryptionInfo", "ObjectPool/_1542026120/\x01Ole"). Names are UTF-8;
// a component matches exactly first, else with the letters A-Z compared regardless of
// case, as the format's own name ordering does.
//
// The reader trusts nothing in the file: every sector number, chain and directory link is
// checked, chains that loop and directory trees with cycles are refused, and no
// allocation exceeds what the input's own size can justify.
//
// Writing:
//   std::vector<cfb::NewStream> streams = {{"\x06" "DataSpaces/Version", version_bytes}, ...};
//   auto bytes = cfb::write(streams);             // version 3, 512-byte sectors
// Storages named on the way to a stream are created with it.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::cfb {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView as_bytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// A failure of the reader or the writer; message() is a lower-case sentence.
struct Error {
    std::string text;
    const std::string& message() const { return text; }
};

// The eight bytes every compound file starts with.
bool has_signature(ByteView bytes);

enum class Kind : std::uint8_t { storage, stream };

struct Entry {
    std::string path;  // "/" + names joined with "/"
    Kind kind;
    std::uint64_t size;  // 0 for storages
};

// A stream read in place through its sector chain: the chain is walked and checked once, and
// then any range of the stream is copied out of the file's bytes without the rest of it.
class StreamReader {
public:
    std::uint64_t size() const { return size_; }
    // Copies the bytes from `offset` into `out`; false (and nothing copied) when the range
    // runs past the end of the stream.
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const;

private:
    friend class File;
    ByteView data_;
    std::uint64_t header_size_ = 512;
    std::uint32_t sector_shift_ = 9;
    std::uint64_t size_ = 0;
    std::vector<std::uint32_t> sectors_;  // the chain, in stream order
    Bytes small_;                         // a stream of the mini stream, copied whole
};

class File {
public:
    // Reads the header, the allocation tables and the directory. The File keeps a view of
    // `bytes` (it does not copy them), so they must stay alive and unchanged while it is used.
    static std::expected<File, Error> open(ByteView bytes);
    static std::expected<File, Error> open(std::string_view bytes) { return open(as_bytes(bytes)); }

    // 3 (512-byte sectors) or 4 (4096-byte sectors).
    int version() const { return version_; }

    bool is_stream(std::string_view path) const;
    bool is_storage(std::string_view path) const;

    // The declared size of the stream at `path`; an error when there is no such stream.
    std::expected<std::uint64_t, Error> stream_size(std::string_view path) const;

    // The whole stream at `path`.
    std::expected<Bytes, Error> read(std::string_view path) const;
    // The stream at `path` as a view of the file's own bytes, when its sectors follow each
    // other in the file (as writers mostly lay out large streams): nothing is copied. None for
    // a stream stored otherwise, which `read` reads.
    std::optional<ByteView> view(std::string_view path) const;
    // The stream at `path` to read in ranges: it holds the sector numbers of its chain (a
    // stream in the mini stream, at most 4 KiB, is copied). Fails as `read` fails on a chain
    // that is broken, loops or is shorter than the stream.
    std::expected<StreamReader, Error> reader(std::string_view path) const;

    // Every storage and stream below the root, depth first, siblings in directory order.
    std::vector<Entry> entries() const;

private:
    struct Node {
        std::string name;
        Kind kind;
        std::uint64_t size;
        std::uint32_t start;
        std::vector<std::uint32_t> children;  // indices into nodes_, directory order
    };

    File() = default;
    const Node* find(std::string_view path) const;
    std::expected<Bytes, Error> read_node(const Node& node) const;

    ByteView data_;
    int version_ = 3;
    std::uint32_t sector_shift_ = 9;
    std::uint32_t mini_cutoff_ = 4096;
    std::uint64_t header_size_ = 512;
    std::uint32_t sector_count_ = 0;  // sectors that start inside the file
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    Bytes mini_stream_;
    std::vector<Node> nodes_;  // nodes_[0] is the root
};

// One stream to write: its path from the root and its bytes (viewed, not copied).
struct NewStream {
    std::string path;
    ByteView data;
};

// Builds a compound file holding exactly these streams (and the storages on their paths),
// in version 3 (512-byte sectors) or 4 (4096-byte sectors). Fails on an empty or
// over-long name (more than 31 UTF-16 units), a name with one of the characters
// / \ : ! , a path given twice, a path that is both a storage and a stream, storages
// nested more than 64 levels deep (the reader's limit too), or a file too large for the
// format.
std::expected<Bytes, Error> write(std::span<const NewStream> streams, int version = 3);

}  // namespace quirewell::cfb
