/*
 * Finds, inserts and replaces drawn graphics held as inline objects in the text. Inserting settles
 * the size, has the caller's callback draw at that size, and only then swaps the selection for the
 * new object. Replacing changes the drawing at a given position and keeps the object around it.
 */
#include "engine/cmd/graphic_object.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/insert/picture.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::graphic_object {

namespace obj = doc::para::obj;

std::optional<std::pair<doc::Pos, obj::Graphic>> first(const Session& s) {
    auto found = objects::selected_all(s, 1);
    if (found.empty() || !found[0].second.is<obj::Graphic>()) return std::nullopt;
    return std::make_pair(found[0].first, *found[0].second.as<obj::Graphic>());
}

CmdResult insert(Session& s, const Json& args, float default_w, float default_h, std::string_view member,
                 const Draw& draw) {
    // The floor keeps the width at 36 or more even in a very narrow text area. With a text width
    // of 450, a requested width of 3000 is clamped to 2000 and then cut to 450.
    const float text_width = std::max(insert::text_width(s.doc), 36.0f);
    auto size_of = [&](std::string_view name, float fallback) {
        return std::clamp(p::f32(args, name).value_or(fallback), 36.0f, 2000.0f);
    };
    const float w = std::min(size_of("width", default_w), text_width);
    const float h = size_of("height", default_h);
    auto [drawn, description] = draw(w, h);
    Json result{{std::string(member), std::move(description)}, {"width", w}, {"height", h}};

    // Read before the deletion, which can change the place the typing properties are taken from.
    const doc::props::CharProps props = s.typing_props_at();
    const doc::Pos at = QW_TRY(delete_selection(s));
    obj::Graphic object;
    object.w = w;
    object.h = h;
    object.graphic = base::Shared<doc::graphic::Graphic>(std::move(drawn));
    auto after = s.doc.insert_object(at, doc::para::InlineObject(std::move(object)), props);
    if (!after) return std::unexpected(CmdError::plain(after.error().message()));
    // Selects exactly the new object.
    s.selection = Selection{at, *after};
    return result;
}

std::expected<void, CmdError> replace(Session& s, const doc::Pos& at, doc::graphic::Graphic drawn) {
    auto para = s.doc.para_mut(at.story, at.path);
    if (!para) return std::unexpected(CmdError::plain(para.error().message()));
    // When no graphic stands at the position, nothing is replaced and the call still succeeds.
    if (auto* o = (*para)->object_at_mut(static_cast<std::size_t>(at.off)); o && o->is<obj::Graphic>())
        o->as<obj::Graphic>()->graphic = base::Shared<doc::graphic::Graphic>(std::move(drawn));
    (*para)->touch();
    return {};
}

}  // namespace quirewell::engine::cmd::graphic_object
