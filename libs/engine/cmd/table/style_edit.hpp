#pragma once
// Table styles made and changed through commands: the regions of a style argument written into
// a table style, the styles `table.newStyle` and `table.modifyStyle` build, giving the table
// around the caret a style, and the preview of a style being edited in the dialog.
#include <optional>
#include <string_view>

#include "doc/box.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/color.hpp"
#include "doc/props/para_props.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::table_style {

// Writes the regions, "bandSize" and "para" of the arguments into the table style (a copy the
// caller stores only when this succeeds).
std::expected<void, CmdError> edit(doc::styles::Style& style, const Json& args);
// Writes one region ({"borders", "borderColor", "borderWidth", "fill", "bold", "italic",
// "color", "size", "font"}) into its fill, character properties and border set.
std::expected<void, CmdError> region(const Json& value, std::optional<doc::props::Rgb>& fill,
                                     doc::props::CharProps& chr, doc::Box<doc::props::Borders>& borders);

// A new table style from the arguments of `table.newStyle`; the sheet is not changed.
std::expected<doc::styles::Style, CmdError> build_new(const Session& s, const Json& args);
// A changed copy of the style `table.modifyStyle` names; the sheet is not changed.
std::expected<doc::styles::Style, CmdError> build_modified(const Session& s, const Json& args);
// Gives the table around the caret the style; nothing happens outside a table.
std::expected<void, CmdError> apply(Session& s, std::string_view id);

// Handlers of `table.newStyle` and `table.modifyStyle`: {"id"}.
CmdResult new_style(Session& s, const Json& args);
CmdResult modify_style(Session& s, const Json& args);

// The merged table style the dialog's current values describe; none when they don't build.
std::optional<doc::styles::TableStyleProps> preview(const Session& s, const Json& values);

}  // namespace quirewell::engine::cmd::table_style
