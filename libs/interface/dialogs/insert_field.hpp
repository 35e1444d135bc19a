#pragma once
// The Field dialog of the Insert family: a field type picked from a fixed catalogue (narrowed by
// category), the few options that type has, the instruction they build, or an instruction typed
// by hand. OK inserts it with `insert.field`.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_insert {

// The option family of a field name (case matters; every other name is plain).
enum class FieldKind : uint8_t { Date, Number, Bookmark, Sequence, MergeField, Contents, StyleRef, Plain };
FieldKind field_kind(std::string_view name);

struct FieldType {
    std::string_view name, category, description;  // category and description are English texts
};
extern const std::array<FieldType, 19> FIELD_TYPES;
extern const std::array<std::string_view, 7> FIELD_CATEGORIES;                             // "(All)" first
extern const std::array<std::pair<std::string_view, std::string_view>, 9> NUMBER_FORMATS;  // (value, shown)
extern const std::array<std::string_view, 16> DATE_FORMATS;
extern const std::array<std::pair<char, std::string_view>, 6> STYLEREF_SWITCHES;  // (letter, caption)

struct FieldForm {
    std::string category = "(All)";
    std::string name;
    std::string dateFormat = "M/d/yyyy";
    std::string numberFormat;
    std::string target;
    std::string styleSwitches;
    bool preserve = true;
    bool codes = false;
    std::string code;
    // Read once on opening.
    std::vector<std::string> bookmarks;
    std::vector<std::string> mergeFields;
    std::vector<std::string> styleNames;

    FieldForm() = default;
    // The form of a newly opened dialog, on DATE.
    explicit FieldForm(const dialogs::DialogContext& ctx);
    // Makes `type` the current field type and resets its options.
    void select(std::string_view type);
    // The instruction the options build.
    std::string instruction() const;
    // The arguments of `insert.field`; none when there is nothing to insert.
    std::optional<nlohmann::json> params() const;
};

// Draws the Field page (both columns, the field-code row and the codes toggle).
void field_ui(dialogs::DialogContext& ctx, FieldForm& f);

}  // namespace quirewell::interface::dialogs_insert
