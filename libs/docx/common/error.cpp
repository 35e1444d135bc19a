/*
 * Turns the errors of the xml, zip and crypto layers into one DocxError and that error into
 * user-facing text, and maps package flavours to and from strings. The converting constructors
 * carry the kind and detail across, and message() later joins the detail to a prefix from a table.
 * Lookups by enum value index the tables directly, so row order is part of the contract with the
 * enums in the header; only the extension lookup searches.
 */
#include "docx/common/error.hpp"

#include "base/ascii.hpp"

#include <array>
#include <utility>

namespace quirewell::docx {

namespace {

struct KindText {
    DocxError::Kind kind;
    std::string_view name;
    std::string_view text;  // the message, or its prefix when the variant has a detail
    bool detail;
};

// Row n must describe the enumerator with value n, because message() and kind_name() index by the
// cast kind and do not compare the kind column. A new Kind needs its row at the same position and
// a larger array size.
constexpr std::array<KindText, 9> kKinds{{
    {DocxError::Kind::Zip, "Zip", "not a valid zip package: ", true},
    {DocxError::Kind::MissingPart, "MissingPart", "missing part: ", true},
    {DocxError::Kind::Xml, "Xml", "malformed XML: ", true},
    {DocxError::Kind::Limit, "Limit", "limit exceeded: ", true},
    {DocxError::Kind::NotZuva, "NotZuva", "not a Dore document: ", true},
    {DocxError::Kind::NotZuvaXml, "NotZuvaXml", "not a Dore XML document", false},
    {DocxError::Kind::PasswordRequired, "PasswordRequired", "this document is protected with a password", false},
    {DocxError::Kind::WrongPassword, "WrongPassword", "the password is incorrect", false},
    {DocxError::Kind::Encrypted, "Encrypted", "encrypted document: ", true},
}};

constexpr std::array<std::pair<Flavor, std::string_view>, 4> kFlavorExt{{
    {Flavor::Document, "docx"},
    {Flavor::MacroDocument, "docm"},
    {Flavor::Template, "dotx"},
    {Flavor::MacroTemplate, "dotm"},
}};

constexpr std::array<std::pair<Flavor, std::string_view>, 4> kFlavorName{{
    {Flavor::Document, "Document"},
    {Flavor::MacroDocument, "MacroDocument"},
    {Flavor::Template, "Template"},
    {Flavor::MacroTemplate, "MacroTemplate"},
}};

}  // namespace

// Limit is the one kind kept apart; whatever else the XML layer reports becomes Xml.
DocxError::DocxError(const xml::XmlError& e)
    : kind(e.kind == xml::XmlError::Kind::Limit ? Kind::Limit : Kind::Xml), detail(e.detail) {}

DocxError::DocxError(const zip::ZipError& e) : detail(e.detail) {
    // There is no default branch, so a kind not listed here would leave the member initializer's
    // Xml in place.
    switch (e.kind) {
    case zip::ZipError::Kind::Zip:
        kind = Kind::Zip;
        break;
    case zip::ZipError::Kind::Xml:
        kind = Kind::Xml;
        break;
    case zip::ZipError::Kind::Limit:
        kind = Kind::Limit;
        break;
    }
}

DocxError::DocxError(const crypto::CryptoError& e) : detail(e.detail) {
    switch (e.kind) {
    case crypto::CryptoError::Kind::Xml:
        kind = Kind::Xml;
        break;
    case crypto::CryptoError::Kind::Limit:
        kind = Kind::Limit;
        break;
    case crypto::CryptoError::Kind::PasswordRequired:
        kind = Kind::PasswordRequired;
        break;
    case crypto::CryptoError::Kind::WrongPassword:
        kind = Kind::WrongPassword;
        break;
    case crypto::CryptoError::Kind::Encrypted:
        kind = Kind::Encrypted;
        break;
    }
}

std::string DocxError::message() const {
    const KindText& k = kKinds[static_cast<size_t>(kind)];
    std::string out(k.text);
    // For example, missing_part("word/styles.xml") gives "missing part: word/styles.xml", while a
    // kind whose flag is false leaves its detail out.
    if (k.detail) out += detail;
    return out;
}

namespace detail {

// The variant's name ("Zip", "MissingPart", …), for the tests' printing of errors.
std::string_view kind_name(DocxError::Kind kind) { return kKinds[static_cast<size_t>(kind)].name; }

}  // namespace detail

std::optional<Flavor> flavor_from_ext(std::string_view ext) {
    // The extension comes without its dot: ".docx" has five characters and is turned away here,
    // before any copy is made.
    if (ext.empty() || ext.size() > 4) return std::nullopt;
    const std::string lower = base::ascii_lower(ext);
    for (const auto& [flavor, e] : kFlavorExt)
        if (e == lower) return flavor;
    return std::nullopt;
}

// Indexes by enum value, so kFlavorName must stay in the order of Flavor.
std::string_view flavor_name(Flavor flavor) { return kFlavorName[static_cast<size_t>(flavor)].second; }

}  // namespace quirewell::docx
