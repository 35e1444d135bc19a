#pragma once
// The pieces the references family's pages draw with, shared by the family's files and the
// Templates dialog: fields, grid labels, headings, drop-downs, the confirming row and the tab
// leaders.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "doc/forward.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "interface/dialogs/context.hpp"

namespace quirewell::interface::dialogs_refs {

// The family's pieces: a one-line field, a label in the first cell of a new grid row (the cursor then in the
// second), and a drop-down over (value, English label) pairs that stores the picked value.
using Choices = std::span<const std::pair<const char*, const char*>>;
void grid_label(const char* english);
// A section heading inside a page: 4 points of space, then the translated text in the semibold
// face at 12.5 points.
void heading(std::string_view english);
// A one-line text field `width` points wide, with a translated hint when empty; true when edited.
bool line_field(const char* id, std::string& text, float width, const char* hint = nullptr);
// Each open option is named among the dialog's controls by `id` without its leading "#"s, "."
// and the option's value, as every dialog control is named.
void choice(const char* id, std::string& value, Choices choices);

// The closing row of a page that confirms into a command: OK runs `command` with `args` (a
// failure goes to the status line; the page closes whatever the outcome). True when the page
// closes (OK or Cancel).
bool confirm_row(dialogs::DialogContext& ctx, std::string_view command, const nlohmann::json& args);
// The parsed code of the first simple field of the main text's top-level paragraphs whose field
// name is `name` (byte for byte); for "TOC" a field with a \c switch (a table of figures) is
// passed over. Fields in tables, other stories or held as a start and an end are not searched.
std::optional<engine::cmd::references::FieldCode> body_field(const doc::Document& document, std::string_view name);
// The tab leaders the contents and index pages offer (value, English label), and each one's
// preview character ('\0' for none).
extern const std::array<std::pair<const char*, const char*>, 4> kLeaderChoices;
char leader_char(std::string_view leader);

}  // namespace quirewell::interface::dialogs_refs
