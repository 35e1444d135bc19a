#pragma once
// Ink on the pages: the tools of the Draw tab and their settings, strokes drawn with the pen,
// pencil and highlighter (floating freeform shapes carrying their tool and drawing order), the
// stroke under a page point and the eraser that deletes it.
#include <cstddef>
#include <optional>
#include <vector>

#include "doc/drawing/freeform.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/position.hpp"
#include "engine/command.hpp"
#include "engine/session/view_state.hpp"
#include "geom/geometry.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::draw {

// One ink stroke as laid out on a page.
struct PlacedInk {
    doc::Pos pos;
    geom::Spin spin;
    float x = 0, y = 0, w = 0, h = 0;  // the placed box, page points
    base::Shared<doc::freeform::Freeform> drawing;
    std::optional<doc::props::Rgb> color;
    float width = 0;

    // The stroke's paths in page points as shown (scaled into the box, mirrored, turned).
    std::vector<std::vector<geom::Point>> paths() const;
};

// The ink strokes laid out on one page of the session's current layout (its body items), back to
// front; none when there is no such page.
std::vector<PlacedInk> ink_on(Session& s, std::size_t page);
// The topmost stroke within reach of a point of a page of the session's current layout (half its
// width and 3 pt); none while ink is hidden.
std::optional<doc::Pos> ink_at(Session& s, std::size_t page, float x, float y);

// The live lasso selection's page and the box round its objects as laid out.
std::optional<std::pair<std::size_t, geom::Rect>> lasso_bounds(const Session& s, const layout::DocLayout& laid);
// Whether the session holds a lasso selection made at the present edit count.
bool lasso_live(const Session& s);

// Every ink stroke of the current layout with its page, in drawing order (none while ink is hidden).
std::vector<std::pair<std::size_t, PlacedInk>> strokes_in_drawing_order(Session& s);

// The draw state's JSON form.
Json state(const Session& s);

// One pen of the gallery from its JSON form {"kind", "color", "width"}: the kind's default colour
// and width stand in for missing ones, the width is held to 0.25-72 pt.
std::expected<engine::cmd::draw::CustomPen, CmdError> custom_pen(const Json& value);
// The pens of a saved gallery: the first 24 elements of an array that read as pens, in order;
// nothing for any other value.
std::vector<engine::cmd::draw::CustomPen> lenient_pens(const Json& value);

// Sets one ink tool's colour and width from "color" and "width" and makes it the tool in use.
CmdResult pen(Session& s, const Json& args, doc::freeform::InkTool tool);

// Handlers.
CmdResult select_tool(Session& s, const Json& args);
CmdResult pen(Session& s, const Json& args);
CmdResult pencil(Session& s, const Json& args);
CmdResult highlighter(Session& s, const Json& args);
CmdResult add_pen(Session& s, const Json& args);
CmdResult remove_pen(Session& s, const Json& args);
CmdResult stroke(Session& s, const Json& args);
CmdResult eraser(Session& s, const Json& args);
CmdResult erase(Session& s, const Json& args);
CmdResult hide_ink(Session& s, const Json& args);
CmdResult replay(Session& s, const Json& args);
CmdResult lasso(Session& s, const Json& args);
CmdResult lasso_move(Session& s, const Json& args);
CmdResult lasso_color(Session& s, const Json& args);
CmdResult lasso_delete(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::draw
