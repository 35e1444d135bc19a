#pragma once
// The reference manager's fields in a document ("ADDIN ZOTERO_" complex fields) and its
// document preferences (custom properties "ZOTERO_PREF_1", "ZOTERO_PREF_2", ...).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/model/document.hpp"

namespace quirewell::zotero::fields {

struct ZField {
    doc::Pos start;  // the field-start mark
    doc::Pos end;    // the field-end mark
    std::string code;
    std::uint32_t note = 0;  // 0 in the body, else the number of the note that holds it

    doc::Pos content_start() const;
    doc::Pos after() const;
    bool contains(const doc::Pos& pos) const;
    bool operator==(const ZField&) const = default;
};

// The manager's code a field code holds, or nothing for other fields.
std::optional<std::string_view> zotero_code(std::string_view field_code);
std::string stored_code(std::string_view code);

std::vector<ZField> story_fields(const doc::Document& doc, doc::StoryRef story, std::uint32_t note);
// Every manager field of the body and of the notes referenced from the body, in reading order.
std::vector<ZField> list(const doc::Document& doc);

std::string get_prefs(const doc::Document& doc);
void set_prefs(doc::Document& doc, std::string_view text);
std::optional<std::uint64_t> pref_index(std::string_view name);

}  // namespace quirewell::zotero::fields
