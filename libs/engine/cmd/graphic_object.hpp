#pragma once
// What the chart and SmartArt commands share: the graphic object that is the first object of the
// selection, inserting a new graphic object in place of the selection, and putting a new drawing
// in place of an object's graphic.
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "doc/drawing/graphic.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::graphic_object {

// The graphic object that is the first object of the selection, with its position.
std::optional<std::pair<doc::Pos, doc::para::obj::Graphic>> first(const Session& s);

// Draws a description in a w × h box (pt) and gives the graphic with its description's JSON.
using Draw = std::function<std::pair<doc::graphic::Graphic, Json>(float w, float h)>;

// Inserts a new graphic object in the line of text in place of the selection and selects it.
// Its width is the "width" member (a finite number as a 32-bit float, else `default_w`), 36 to
// 2,000 pt and at most the first section's text width; its height likewise from "height".
// Gives {member: the description, "width", "height"}.
CmdResult insert(Session& s, const Json& args, float default_w, float default_h, std::string_view member,
                 const Draw& draw);

// Puts the drawing in place of the graphic of the graphic object at `at`; the object keeps its
// size, placement, alternative text and character properties.
std::expected<void, CmdError> replace(Session& s, const doc::Pos& at, doc::graphic::Graphic drawn);

}  // namespace quirewell::engine::cmd::graphic_object
