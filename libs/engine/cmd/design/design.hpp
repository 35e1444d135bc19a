#pragma once
// The Design tab's commands: themes, theme fonts and colours, style sets, the default
// paragraph spacing, watermark, page colour and page borders.
#include <string_view>

#include "doc/props/color.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::design {

CmdResult theme(Session& s, const Json& a);
CmdResult theme_fonts(Session& s, const Json& a);
CmdResult theme_colors(Session& s, const Json& a);
CmdResult style_set(Session& s, const Json& a);
CmdResult para_spacing(Session& s, const Json& a);
CmdResult watermark(Session& s, const Json& a);
CmdResult page_color(Session& s, const Json& a);
CmdResult page_borders(Session& s, const Json& a);
CmdResult set_default(Session& s, const Json& a);
CmdResult themes(Session& s, const Json& a);

// Sets the theme's heading and body fonts and gives them to the styles that name fonts.
void set_fonts(Session& s, std::string_view heading, std::string_view body);
// Sets accent 1 and recolours headings 1 to 5 and the intense styles.
void set_accent(Session& s, doc::props::Rgb color);

}  // namespace quirewell::engine::cmd::design
