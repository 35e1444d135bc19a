#pragma once
// The settings of a content control and the block-level controls around a table, row or cell.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/keywords.hpp"

namespace quirewell::doc::control {

enum class ControlLock : std::uint8_t { unlocked, sdtLocked, contentLocked, sdtContentLocked };

enum class ControlKind : std::uint8_t {
    richText,
    text,
    checkBox,
    comboBox,
    dropDown,
    date,
    picture,
    gallery,
    repeatingSection,
    repeatingSectionItem
};

struct ContentControl {
    std::optional<std::int64_t> id;
    std::string tag;
    std::string title;
    ControlLock lock = ControlLock::unlocked;
    std::string placeholder;
    bool showingPlaceholder = false;
    bool temporary = false;
    ControlKind kind = ControlKind::richText;
    std::string placeholderText;
    bool block = false;
    std::string rprXml;
    std::vector<std::string> extra;
    std::string endPrXml;

    ContentControl() = default;
    // A new control of that kind, with the kind's placeholder text.
    explicit ContentControl(ControlKind kind);

    // Whether the contents may be edited ("unlocked" or "sdtLocked").
    bool contents_editable() const { return lock == ControlLock::unlocked || lock == ControlLock::sdtLocked; }

    bool operator==(const ContentControl&) const = default;
};

// Block-level controls: those that open before the element (outermost first) and the number
// that close after it.
struct ControlWrap {
    std::vector<ContentControl> open;
    std::uint32_t close = 0;

    bool is_empty() const { return open.empty() && close == 0; }
    bool operator==(const ControlWrap&) const = default;
};

}  // namespace quirewell::doc::control

namespace quirewell::doc {
template <>
struct Keywords<control::ControlLock> {
    static constexpr std::array<std::string_view, 4> names{"unlocked", "sdtLocked", "contentLocked",
                                                           "sdtContentLocked"};
};
template <>
struct Keywords<control::ControlKind> {
    static constexpr std::array<std::string_view, 10> names{
        "richText", "text",    "checkBox", "comboBox",         "dropDown",
        "date",     "picture", "gallery",  "repeatingSection", "repeatingSectionItem"};
};
}  // namespace quirewell::doc
