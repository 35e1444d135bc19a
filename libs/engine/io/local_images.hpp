#pragma once
// Pictures an HTML file names by relative paths, read from files beside it. Only files inside
// the document's folder are read (links resolved first, so neither "..", an absolute path nor a
// link can lead out of it), each at most 256 MiB and all of one open at most 1 GiB; a picture
// named several times is read once.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"

namespace quirewell::engine::io {

class LocalImages {
public:
    // The resolver of one open of a file in `folder` (the current folder when empty). A folder
    // that does not resolve gives a resolver that finds nothing.
    explicit LocalImages(const std::filesystem::path& folder);

    // The bytes of the picture the source text names, or nothing: for an address (a scheme,
    // "//…"), an absolute or escaping path, a missing or irregular file, a file over the size
    // limit or past the budget. A picture already read is shared again; each use is charged.
    std::optional<doc::Bytes> resolve(std::string_view source);

    const std::optional<std::filesystem::path>& root() const { return root_; }
    uint64_t budget() const { return budget_; }

private:
    struct Limits {
        uint64_t max_picture = uint64_t{256} << 20;  // the largest picture file read
        uint64_t budget = uint64_t{1} << 30;         // bytes allowed for all pictures of one open
    };
    friend struct Testing;  // the tests' resolvers take smaller limits
    LocalImages(const std::filesystem::path& folder, Limits limits);

    std::optional<doc::Bytes> read(const std::filesystem::path& file);

    std::optional<std::filesystem::path> root_;
    uint64_t max_picture_;
    uint64_t budget_;
    std::vector<std::pair<std::filesystem::path, doc::Bytes>> cache_;
};

}  // namespace quirewell::engine::io
