#pragma once
// The package layer's error value and the kinds of word-processing package.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/error.hpp"
#include "xml/error.hpp"
#include "zip/error.hpp"

namespace quirewell::docx {

// What went wrong while opening, saving, encrypting or protecting a document. `message()` is
// the text the user sees. Variants without a detail carry an empty one.
struct DocxError {
    enum class Kind : uint8_t {
        Zip,               // "not a valid zip package: …"
        MissingPart,       // "missing part: …"
        Xml,               // "malformed XML: …"
        Limit,             // "limit exceeded: …"
        NotZuva,           // "not a Dore document: …"
        NotZuvaXml,        // "not a Dore XML document"
        PasswordRequired,  // "this document is protected with a password"
        WrongPassword,     // "the password is incorrect"
        Encrypted,         // "encrypted document: …"
    };

    Kind kind = Kind::Xml;
    std::string detail;

    DocxError() = default;
    DocxError(Kind k, std::string d) : kind(k), detail(std::move(d)) {}
    // The container layers' errors keep their kind and detail.
    DocxError(const xml::XmlError& e);        // NOLINT: implicit by design
    DocxError(const zip::ZipError& e);        // NOLINT: implicit by design
    DocxError(const crypto::CryptoError& e);  // NOLINT: implicit by design

    std::string message() const;
    bool operator==(const DocxError&) const = default;

    static DocxError zip(std::string d) { return {Kind::Zip, std::move(d)}; }
    static DocxError missing_part(std::string d) { return {Kind::MissingPart, std::move(d)}; }
    static DocxError xml(std::string d) { return {Kind::Xml, std::move(d)}; }
    static DocxError limit(std::string d) { return {Kind::Limit, std::move(d)}; }
    static DocxError not_zuva(std::string d) { return {Kind::NotZuva, std::move(d)}; }
    static DocxError not_zuva_xml() { return {Kind::NotZuvaXml, {}}; }
    static DocxError password_required() { return {Kind::PasswordRequired, {}}; }
    static DocxError wrong_password() { return {Kind::WrongPassword, {}}; }
    static DocxError encrypted(std::string d) { return {Kind::Encrypted, std::move(d)}; }
};

template <class T>
using DocxResult = std::expected<T, DocxError>;

// The kind of package, chosen by the file extension.
enum class Flavor : uint8_t { Document, MacroDocument, Template, MacroTemplate };

// "docx", "docm", "dotx", "dotm" in any ASCII case; nothing for anything else.
std::optional<Flavor> flavor_from_ext(std::string_view ext);
// The debug form: "Document", "MacroDocument", "Template", "MacroTemplate".
std::string_view flavor_name(Flavor flavor);

}  // namespace quirewell::docx
