#pragma once
// The handlers of the character formatting commands.
#include <expected>
#include <optional>
#include <string>

#include "doc/eq/eq_field.hpp"
#include "doc/model/position.hpp"
#include "doc/props/char_props.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::format {

CmdResult bold(Session& s, const Json& args);
CmdResult italic(Session& s, const Json& args);
CmdResult strike(Session& s, const Json& args);
CmdResult double_strike(Session& s, const Json& args);
CmdResult border(Session& s, const Json& args);
CmdResult subscript(Session& s, const Json& args);
CmdResult superscript(Session& s, const Json& args);
CmdResult all_caps(Session& s, const Json& args);
CmdResult small_caps(Session& s, const Json& args);
CmdResult hidden(Session& s, const Json& args);
CmdResult outline(Session& s, const Json& args);
CmdResult shadow(Session& s, const Json& args);
CmdResult emboss(Session& s, const Json& args);
CmdResult engrave(Session& s, const Json& args);
CmdResult underline(Session& s, const Json& args);
CmdResult double_underline(Session& s, const Json& args);
CmdResult words_underline(Session& s, const Json& args);
CmdResult color(Session& s, const Json& args);
CmdResult highlight(Session& s, const Json& args);
CmdResult shading(Session& s, const Json& args);
CmdResult spacing(Session& s, const Json& args);
CmdResult scale(Session& s, const Json& args);
CmdResult position(Session& s, const Json& args);

CmdResult font(Session& s, const Json& args);
CmdResult size(Session& s, const Json& args);
CmdResult set(Session& s, const Json& args);
CmdResult char_style(Session& s, const Json& args);
CmdResult clear(Session& s, const Json& args);
CmdResult reset_char(Session& s, const Json& args);
CmdResult font_dialog(Session& s, const Json& args);
CmdResult state_cmd(Session& s, const Json& args);
CmdResult change_case(Session& s, const Json& args);

// What Enclose Characters acts on: the selected characters, or an enclosure already there.
struct EncloseTarget {
    doc::Pos start, end;
    std::string text;
    doc::props::CharProps props;
    std::optional<doc::eq::Enclosure> existing;
};
std::expected<EncloseTarget, CmdError> enclose_target(const Session& s);
CmdResult enclose(Session& s, const Json& args);

// Gives the whole target the size one step up (+1) or down (-1) from the size of its first run.
CmdResult step_size(Session& s, int direction);
// Gives the whole target the size of its first run plus `delta` points, within 1 … 1638.
CmdResult nudge_size(Session& s, float delta);

}  // namespace quirewell::engine::cmd::format
