#pragma once
// What every dialog of the framework gives it: the opening context its opener reads, and the
// pieces every arm draws with (the bottom button rows among them).
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs {

using Json = nlohmann::json;

// What an opener reads besides the application: the name it was asked for and the selection's
// formatting state (the result of `format.state`, null when it failed).
struct OpenContext {
    std::string_view name;
    const Json& state;
};

// The least width of a dialog's content (points).
inline constexpr float kContentMinWidth = 340;

// Leaves 8 points, then the bottom row laid out right to left: "Cancel" (a click, or Escape while
// the colour dialog is closed) and the primary button with `confirm` (already translated; a
// click, or Enter while the colour dialog is closed), marked "cancel" and "confirm". Gives
// (confirmed, cancelled).
std::pair<bool, bool> buttons(dialogs::DialogContext& ctx, const std::string& confirm);
// The row of `dialogs_insert::buttons` confirmed by its button alone, as the page-layout and
// review families draw theirs: leaves 8 points, then `cancel` (a click, or Escape while the colour
// dialog is closed) and to its left `confirm` as the primary button, enabled by `enabled`, both
// translated here and marked "cancel" and "confirm". Gives (confirmed, cancelled).
std::pair<bool, bool> button_pair(dialogs::DialogContext& ctx, const char* confirm, const char* cancel, bool enabled);
// Leaves 8 points, then the primary button "Close" at the right edge, marked "close"; true when it
// was clicked or Escape pressed.
bool close_button();
// A row laid out from the right edge of the content leftwards: the first item placed is the
// rightmost, each further one goes to the left of the previous one. The toolkit lays rows out
// left to right only, so each item is measured first and the cursor put where it must start.
class RightToLeft {
public:
    RightToLeft();
    ~RightToLeft();  // moves the cursor below the row
    RightToLeft(const RightToLeft&) = delete;
    RightToLeft& operator=(const RightToLeft&) = delete;
    bool button(const std::string& label);   // a plain button
    bool primary(const std::string& label);  // the accent-styled confirm button
    // Puts the cursor where an item `width` points wide must start; the caller draws it.
    void place(float width);

private:
    float right_ = 0, top_ = 0, bottom_ = 0;
};
// A grid of labelled fields, label left and control right: `across` points between the columns
// and `down` between the rows. `begin_grid` gives false when the grid is not shown; `end_grid`
// follows only a true `begin_grid`.
bool begin_grid(const char* id, int columns = 2, float across = 10, float down = 6);
void end_grid();
// The form's failure line in the error colour, when not empty.
void message_line(const std::string& message);
// A line in the interface's small text style, wrapped at the dialog's width, in the error colour
// (`error`) or dimmed; nothing when the text is empty.
void small_line(const std::string& text, bool error);
// A plain button; true when clicked with the primary pointer button or activated from the
// keyboard.
bool plain_button(const std::string& label);
// Whether the key was pressed in this frame, looking at the frame's raw events.
bool enter_pressed();
bool escape_pressed();

// Records where the item drawn last is, under `key`, for scripts that click the open dialog's
// controls ([x, y, w, h] in window points, and whether it was enabled; see `drawn_items`); a
// number field also gives the text it shows.
void mark_item(std::string_view key, bool enabled = true);

// Whether a character is East Asian (Hangul Jamo, CJK, Hangul syllables, compatibility forms,
// full-width forms, supplementary ideographs); the text form: any character of it is.
bool east_asian_char(char32_t c);
bool east_asian_text(std::string_view utf8);

}  // namespace quirewell::interface::dialogs
