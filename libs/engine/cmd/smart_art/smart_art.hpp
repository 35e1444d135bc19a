#pragma once
// SmartArt diagrams: inserting one, editing the selected diagram's outline, layout and colours
// through its description (every edit draws it again), and the text pane switch.
#include <optional>
#include <vector>

#include "base/shared.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/color.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::smart_art {

// The description of the diagram that is the first object of the selection, or none.
std::optional<base::Shared<doc::smart_art::SmartArtSpec>> selected_smart_art(const Session& s);

// A diagram graphic drawn from the sanitised description in a w × h box (pt).
doc::graphic::Graphic smart_art_graphic(doc::smart_art::SmartArtSpec diagram, const std::vector<doc::props::Rgb>& theme,
                                        float w, float h);

// Draws an editable diagram object again at its own size (after it was resized); any other object
// stays as it is.
void redraw(doc::para::InlineObject& object, const std::vector<doc::props::Rgb>& theme);

// Argument readers: the "layout" member; the "variant" member, else "colors". None when absent.
std::expected<std::optional<doc::smart_art::SmartArtLayout>, CmdError> layout_of(const Json& args);
std::expected<std::optional<doc::smart_art::SmartArtColors>, CmdError> colors_of(const Json& args);

CmdResult insert(Session& s, const Json& args);
CmdResult items(Session& s, const Json& args);
CmdResult add_shape(Session& s, const Json& args);
CmdResult promote(Session& s, const Json& args);
CmdResult demote(Session& s, const Json& args);
CmdResult layout(Session& s, const Json& args);
CmdResult colors(Session& s, const Json& args);
CmdResult reset(Session& s, const Json& args);
CmdResult text_pane(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::smart_art
