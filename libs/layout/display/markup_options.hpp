#pragma once
// How tracked changes, comments and formatting marks show: the mark and markup switches the
// editing preferences store as JSON (engine/settings/prefs.hpp reads and writes them) and every
// display-list builder receives inside `DisplayOptions` (layout/display/options.hpp).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/keywords.hpp"
#include "doc/props/color.hpp"

namespace quirewell::layout::display {

enum class InsertMark : std::uint8_t { underline, doubleUnderline, bold, italic, strikethrough, colorOnly, none };
enum class DeleteMark : std::uint8_t { strikethrough, doubleStrikethrough, hidden, caret, hash, underline, colorOnly };
enum class ChangeBar : std::uint8_t { outside, left, right, none };
enum class BalloonMode : std::uint8_t { revisions, inline_, commentsAndFormatting };
enum class CommentDisplay : std::uint8_t { margin, selected };

// Which formatting marks show.
struct FormattingMarks {
    bool tabs = false;
    bool spaces = false;
    bool paragraphs = false;
    bool hidden = false;
    bool operator==(const FormattingMarks&) const = default;
};

// How tracked changes and comments show. Members in their JSON order.
struct MarkupOptions {
    bool comments = true;
    bool ink = true;
    bool insertionsDeletions = true;
    bool formatting = true;
    BalloonMode balloons = BalloonMode::commentsAndFormatting;
    CommentDisplay commentDisplay = CommentDisplay::margin;
    InsertMark insertMark = InsertMark::underline;
    std::optional<doc::props::Rgb> insertColor;  // none: a colour per author
    DeleteMark deleteMark = DeleteMark::strikethrough;
    std::optional<doc::props::Rgb> deleteColor;
    ChangeBar changedLines = ChangeBar::outside;
    std::optional<doc::props::Rgb> changedLinesColor;  // none: grey
    bool trackFormatting = true;
    bool operator==(const MarkupOptions&) const = default;
};

}  // namespace quirewell::layout::display

namespace quirewell::doc {
template <>
struct Keywords<layout::display::InsertMark> {
    static constexpr std::array<std::string_view, 7> names{"underline",     "doubleUnderline", "bold", "italic",
                                                           "strikethrough", "colorOnly",       "none"};
};
template <>
struct Keywords<layout::display::DeleteMark> {
    static constexpr std::array<std::string_view, 7> names{"strikethrough", "doubleStrikethrough", "hidden",   "caret",
                                                           "hash",          "underline",           "colorOnly"};
};
template <>
struct Keywords<layout::display::ChangeBar> {
    static constexpr std::array<std::string_view, 4> names{"outside", "left", "right", "none"};
};
template <>
struct Keywords<layout::display::BalloonMode> {
    static constexpr std::array<std::string_view, 3> names{"revisions", "inline", "commentsAndFormatting"};
};
template <>
struct Keywords<layout::display::CommentDisplay> {
    static constexpr std::array<std::string_view, 2> names{"margin", "selected"};
};
}  // namespace quirewell::doc
