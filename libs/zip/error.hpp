#pragma once
// The ZIP package layer's error value.
#include <cstdint>
#include <expected>
#include <string>

#include "xml/error.hpp"

namespace quirewell::zip {

// Why a package could not be opened, written or one of its parts read. `message()` is the text
// the user sees.
struct ZipError {
    enum class Kind : uint8_t {
        Zip,    // "not a valid zip package: …"
        Xml,    // "malformed XML: …"
        Limit,  // "limit exceeded: …"
    };

    Kind kind = Kind::Zip;
    std::string detail;

    ZipError() = default;
    ZipError(Kind k, std::string d) : kind(k), detail(std::move(d)) {}
    // A part that does not parse is the package's error.
    ZipError(const xml::XmlError& e)  // NOLINT: implicit by design
        : kind(e.kind == xml::XmlError::Kind::Limit ? Kind::Limit : Kind::Xml), detail(e.detail) {}

    std::string message() const;
    bool operator==(const ZipError&) const = default;

    static ZipError zip(std::string d) { return {Kind::Zip, std::move(d)}; }
    static ZipError limit(std::string d) { return {Kind::Limit, std::move(d)}; }
};

template <class T>
using ZipResult = std::expected<T, ZipError>;

}  // namespace quirewell::zip
