/*
 * Finds a sample document by name, reads it into bytes, parses it and flattens blocks to plain
 * text for tests to compare.
 */
#pragma once
// Helpers of the reader's tests: fixture files, the text of a story, running a peer program.
#include <cstdint>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docbin/docbin.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace qw_docbin_test {

inline std::string fixture_path(const std::string& name) {
    return std::string(quirewell::testing::testdata_dir()) + "/docbin/" + name;
}

inline std::vector<std::uint8_t> fixture(const std::string& name) {
    const std::string s = quirewell::testing::file_bytes(fixture_path(name));
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// A parse error becomes an exception that carries the file name, so callers can use the document
// without checking a result. Leaving out the password passes nullopt, which is distinct from an
// empty password.
inline quirewell::doc::Document read_doc(const std::string& name, std::optional<std::string_view> pw = std::nullopt) {
    auto bytes = fixture(name);
    auto d = quirewell::docbin::read_with_password(bytes, pw);
    if (!d) throw std::runtime_error(name + ": " + d.error().message());
    return std::move(*d);
}

inline std::string blocks_text(const quirewell::doc::Blocks& blocks) {
    std::string out;
    quirewell::doc::text_of(blocks, out, 0, false);
    return out;
}

}  // namespace qw_docbin_test
