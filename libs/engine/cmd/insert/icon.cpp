/*
 * Answers one command in two ways: with an "id" it draws that library icon as a PNG and hands the
 * bytes to place_picture, and without one it lists the icons and asks the interface to open the
 * picker. An id, colour or drawing that fails returns before place_picture runs, so the document
 * is still untouched then. Placement, scaling to the text and the caret are left to that shared
 * step.
 */
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/insert/picture.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/tools/listings.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "render/icon_lib/icon_lib.hpp"

namespace quirewell::engine::cmd::insert {
namespace {

namespace icons = render::icon_lib;

// A text as a quoted literal for messages: double quotes, backslash escapes.
std::string quoted_arg(std::string_view text) {
    // The replace handler matters: the text comes from the caller, and dump would throw on invalid
    // UTF-8 under its default handler.
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json icon_listing(Session& s, const Json& args) {
    std::optional<icons::Category> category;
    // A name that matches no category, whatever its case, leaves the filter empty rather than
    // giving an error.
    if (auto name = p::str(args, "category")) {
        const std::string_view wanted = base::trim_white_space(*name);
        for (std::size_t i = 0; i < icons::kCategoryNames.size(); ++i)
            if (base::ascii_iequal(icons::kCategoryNames[i], wanted)) category = static_cast<icons::Category>(i);
    }
    const std::string_view query = p::str(args, "query").value_or("");
    Json list = Json::array();
    for (const icons::Icon* icon : icons::search(query, category))
        list.push_back(icon_record({icon->id,
                                    icon->label,
                                    icons::kCategoryNames[static_cast<std::size_t>(icon->category)],
                                    {icon->keywords.begin(), icon->keywords.end()}}));
    s.ui_requests.emplace_back(Json{{"open", "icons"}});
    return Json{{"icons", std::move(list)}};
}

}  // namespace

CmdResult icon(Session& s, const Json& args) {
    const auto id = p::str(args, "id");
    if (!id) return icon_listing(s, args);
    const std::string_view wanted = base::trim_white_space(*id);
    const icons::Icon* found = nullptr;
    for (const icons::Icon& i : icons::ICONS)
        if (i.id == wanted) {
            found = &i;
            break;
        }
    if (!found)
        return std::unexpected(
            CmdError::bad_params("no icon " + quoted_arg(*id) + " (insert.icon without an id lists them)"));
    doc::props::Rgb colour{0, 0, 0};
    if (auto text = p::str(args, "color")) {
        auto parsed = doc::props::Rgb::parse(*text);
        if (!parsed) return std::unexpected(CmdError::bad_params("bad color " + quoted_arg(*text) + ": use RRGGBB"));
        colour = *parsed;
    }
    const float size = std::clamp(p::f32(args, "size").value_or(72.0f), 4.0f, 1584.0f);
    // 300 pixels per inch at 72 points per inch, so 72 pt gives 300 pixels. The bounds take over
    // at the ends: 4 pt would give 17 and is drawn at 64, 1,584 pt would give 6,600 and is drawn
    // at 1,024.
    const auto pixels = static_cast<std::uint32_t>(std::clamp(std::round(size * 300.0f / 72.0f), 64.0f, 1024.0f));
    std::vector<std::uint8_t> png = icons::render(*found, pixels, colour).to_png();
    if (png.empty()) return std::unexpected(CmdError::plain("couldn't draw the icon"));
    Json placed = QW_TRY(place_picture(s, std::move(png), size, std::string(found->label)));
    placed["icon"] = std::string(found->id);
    return placed;
}

}  // namespace quirewell::engine::cmd::insert
