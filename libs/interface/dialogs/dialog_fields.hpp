#pragma once
// Pieces the dialogs share: a section heading, a row of buttons at the right edge, a colour field
// (swatch and a drop-down of colours whose first entry goes back to the field's default), a label
// of a two-column grid and a masked field.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/secret.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"
#include "interface/widgets/colors.hpp"

namespace quirewell::interface {

namespace dialog_fields {

// 4 points of space, then the translated title in the semibold face at 12.5 points.
void section_heading(std::string_view title);
// A text shown as it is (not translated) in the strong text style: the interface's semibold
// face at the size of the text around it.
void strong_text(std::string_view text);

// Moves the cursor so that buttons with these labels, drawn next in one row, end at the right
// edge of the window's content.
void align_buttons_right(std::span<const std::string> labels);

// A one-line field, `width` points wide, on a text of at most `max_chars` characters: a character
// typed at the limit is refused, and what an edit (a paste) takes past it is cut off.
bool limited_field(const char* id, std::string& text, std::size_t max_chars, float width);

// The translated label, then on its line a one-line field `width` points wide; true when edited.
bool labelled_field(std::string_view english, const char* id, std::string& text, float width);

}  // namespace dialog_fields

namespace dialogs {

// A colour field in a row: takes a colour the colour dialog finished for it, draws the 16-point
// swatch (crossed by a diagonal line when `text` names no colour) and a drop-down (a sub-menu when
// the row is in an open menu). `text` holds six hex digits or anything else for no colour; the
// menu's first entry, `default_label`, stores `default_value`.
void color_field(dialogs::DialogContext& ctx, std::string& text, std::string_view default_label,
                 const std::vector<colors::Rgb>& theme_colors, std::string_view default_value = {});

}  // namespace dialogs

namespace dialogs_lists {

// The colour field of the Track Changes Options rows: as the dialogs' colour field, but a text
// naming no colour shows `fixed` when given, else the three stripes of each author's own colour;
// the menu's first entry, `default_label`, empties the text. True when its menu was shown in this
// frame.
bool color(dialogs::DialogContext& ctx, std::string& text, std::string_view default_label,
           const std::vector<colors::Rgb>& theme_colors, std::optional<colors::Rgb> fixed = std::nullopt);

}  // namespace dialogs_lists

namespace dialogs {

// The dialogs' colour menu row: the colour field over `target` ("RRGGBB", or empty for no
// colour) whose menu offers "No Color", the `palette` as theme colours and more colours; the
// pick is written back into `target` (empty for "No Color").
void color_menu(dialogs::DialogContext& ctx, const std::vector<colors::Rgb>& palette, std::string& target);

// In a two-column grid of the style dialogs: the translated label in the first column, then the
// cursor in the second.
void grid_label(const char* english);

// A masked one-line field editing a secret in place. While `ask_focus` holds and no item is
// being used, it asks for the keyboard focus, so that the user can type at once; asked while a
// button is held, it would take the press away from the button (OK could not be clicked). What the
// toolkit keeps of the text is wiped as soon as the field lets go of it.
void secret_field(const char* id, base::Secret& secret, bool ask_focus, uint32_t& remembered, float width = 220);

}  // namespace dialogs
}  // namespace quirewell::interface
