#pragma once
// Mail merge: the comparison of a recipient filter rule, the label sheets, the column matcher,
// and the reporting, reading and ordering rules of filter rules and sort keys.
#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"

namespace quirewell::engine::cmd::mailings {

using Json = nlohmann::json;

// The comparison of a filter rule: one of ten values (`FilterOp::equal` …), with its parser.
struct FilterOp {
    enum Value : std::uint8_t {
        equal,
        notEqual,
        less,
        greater,
        lessOrEqual,
        greaterOrEqual,
        blank,
        notBlank,
        contains,
        notContains
    };
    constexpr FilterOp(Value v) : value(v) {}
    constexpr operator Value() const { return value; }
    // The operator a word names, spaces, hyphens, low lines and ASCII case aside; none otherwise.
    static std::optional<FilterOp> parse(std::string_view text);

    Value value;
};
inline constexpr std::array<std::string_view, 10> kFilterOpCodes = {
    "equal",          "notEqual", "less",     "greater",  "lessOrEqual",
    "greaterOrEqual", "blank",    "notBlank", "contains", "notContains"};
std::string_view code(FilterOp op);

struct FilterRule {
    std::string field;
    std::string value;
    bool or_ = false;  // joined to the rule before it by "or" instead of "and" (ignored on the first rule)
    FilterOp op = FilterOp::equal;
    friend bool operator==(const FilterRule&, const FilterRule&) = default;
};

struct SortKey {
    std::string field;  // spelt as the recipient list spells it
    bool descending = false;
    friend bool operator==(const SortKey&, const SortKey&) = default;
};

// The envelope sizes `mailings.envelopes` knows by name; the width is the longer side, in points.
struct EnvelopeSize {
    std::string_view name;
    float width, height;
};
inline constexpr std::array<EnvelopeSize, 8> kEnvelopeSizes = {{{"Envelope #10", 684, 297},
                                                                {"Envelope #9", 639, 279},
                                                                {"Envelope Monarch", 540, 279},
                                                                {"Envelope DL", 623.6f, 311.8f},
                                                                {"Envelope C4", 918.4f, 649.1f},
                                                                {"Envelope C5", 649.1f, 459.2f},
                                                                {"Envelope C6", 459.2f, 323.1f},
                                                                {"Envelope B5", 708.7f, 498.9f}}};

struct LabelProduct {
    std::string_view id;
    std::string_view kind;   // "address", "shipping" or "return"
    std::string_view paper;  // "Letter" or "A4"
    unsigned columns;
    unsigned rows;
    float width, height, top, left, pitch_x, pitch_y;  // points

    // The product whose id equals the text exactly; none otherwise.
    static const LabelProduct* by_id(std::string_view id);
    static const std::vector<LabelProduct>& all();
};

// The first column whose name, spaces and low lines removed, equals one of the accepted names
// (ASCII case aside); the column's name as the list holds it.
std::optional<std::string> match_column(const std::vector<std::string>& columns,
                                        const std::vector<std::string_view>& accepted);

// The shown text of a cell value: null empty, a string unchanged, anything else its compact JSON text.
std::string cell(const Json& value);
// Compares two field texts: as numbers when both read as numbers, else as trimmed lower-case text.
std::weak_ordering compare_cells(std::string_view a, std::string_view b);
// The first field equal to the trimmed name, ASCII case aside; or the unknown-field error.
std::expected<std::string, CmdError> known_field(const std::vector<std::string>& fields, std::string_view name);

// Rules and sort keys as reported: [{"field", "join", "op", "value"}], [{"descending", "field"}].
Json rules_json(const std::vector<FilterRule>& rules);
Json sort_json(const std::vector<SortKey>& keys);

}  // namespace quirewell::engine::cmd::mailings
