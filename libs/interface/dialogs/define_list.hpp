#pragma once
// The Define New Multilevel List dialog: the nine levels of a list, each edited on its own (number
// text and style, start, restart, linked paragraph style, number font, position and what follows
// the number) beside a preview of all nine. OK sends them to `list.define`, which defines a new
// list from them and numbers the selected paragraphs with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/forward.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_lists {

// One level as the user edits it; lengths in the interface's unit.
struct LevelForm {
    std::string text;    // "%1" to "%9" stand for the current numbers of levels 1 to 9
    std::string format;  // the number format's keyword ("decimal", "lowerRoman", "bullet", ...)
    std::uint32_t start = 1;
    bool restart = true;
    std::uint8_t restartAfter = 1;  // 1-based level after which the numbering restarts
    std::string style;              // the linked paragraph style's id; empty for none
    std::string align;              // "left", "center" or "right"
    float alignedAt = 0, indentAt = 0;
    std::string follow;  // "tab", "space" or "nothing"
    bool tabOn = false;
    float tabAt = 0;
    std::string font;
    bool bold = false, italic = false, legal = false;

    // Level `index` (0-based) from the list commands' JSON form of a level; anything that does
    // not read takes its default. Lengths go into the user's unit (`options::UNIT`).
    static LevelForm read(std::size_t index, const nlohmann::json& value);
    // The level as `list.define` takes it, lengths in points.
    nlohmann::json params(std::size_t index) const;
};

struct ListForm {
    std::vector<LevelForm> levels;                            // nine after `read`
    std::vector<std::pair<std::string, std::string>> styles;  // (id, name) offered for linking
    std::size_t level = 0;                                    // the level being edited

    // The list at the caret, or the plain numbered list when the caret is in none.
    static ListForm read(const engine::Session& session);
    // The arguments of `list.define`: {"levels": [...]}.
    nlohmann::json params() const;
    // How the preview writes level `index`: its text with each "%d" the start of that level.
    std::string sample(std::size_t index) const;
};

// How the style menu shows a sample label: "•" as "• Bullet", nothing as "None" (translated).
std::string style_label(std::string_view sample);

// The nine levels as they will number: the level being edited in black with a dark bar where
// its text goes, the others in grey; white in both themes, as a page is.
void preview(const ListForm& form);

// The dialog's body, each frame; true when the dialog is to close.
bool define_list(dialogs::DialogContext& ctx, ListForm& form);

}  // namespace quirewell::interface::dialogs_lists

namespace quirewell::interface::dialogs {
nlohmann::json json(const dialogs_lists::ListForm& f);
bool draw(dialogs::DialogContext& ctx, dialogs_lists::ListForm& f);
}  // namespace quirewell::interface::dialogs
