/*
 * Turns JSON arguments into changes of a diagram's description and draws the graphic anew from
 * that description. The editing commands read their arguments first, then hand a small edit
 * function to change(), which copies the selected description, runs the edit, draws the result and
 * puts it in the document. Inserting and redrawing after a resize use the same drawing function,
 * smart_art_graphic, so the stored description and the drawn items come from one source. The text
 * pane switch stands apart and touches only the session's view state.
 */
#include "engine/cmd/smart_art/smart_art.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "charts/smart_art/smart_art.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/graphic_object.hpp"
#include "engine/cmd/objects/item_lists.hpp"
#include "engine/cmd/records.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::smart_art {

namespace {

using doc::smart_art::SmartArtColors;
using doc::smart_art::SmartArtItem;
using doc::smart_art::SmartArtLayout;
using doc::smart_art::SmartArtSpec;

// These lists serve the error messages only; the names are matched by the `_from_id` functions, so
// a new layout or colour set has to be added here too.
constexpr std::string_view kLayouts = "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn";
constexpr std::string_view kColors = "accent1|accent2|accent3|accent4|accent5|accent6|colorful";
// In points: 432 × 252 is 6 × 3.5 inches.
constexpr float kDefaultWidth = 432, kDefaultHeight = 252;
constexpr std::size_t kMaxItems = 100;  // items a diagram holds
constexpr int kMaxLevel = 7;            // the deepest level, 0 the top

CmdError bad(std::string text) { return CmdError::bad_params(std::move(text)); }

// An item index member: none when missing or null; the integer part of a finite number that is
// zero or more (the largest index beyond the unsigned range).
std::expected<std::optional<std::size_t>, CmdError> index_of(const Json& args, const char* name) {
    const Json* v = p::member(args, name);
    if (!v || v->is_null()) return std::nullopt;
    // The unsigned test comes first because the JSON library also reports unsigned numbers as
    // integers, and the largest of them don't fit the signed read below.
    if (v->is_number_unsigned()) return static_cast<std::size_t>(v->get<std::uint64_t>());
    if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::size_t>(v->get<std::int64_t>());
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // The limit is 2^64. Converting a double that large to an integer is undefined, so it
        // becomes the largest index instead. 2.9 gives 2, while -1 and -0.5 fall through to the
        // error.
        if (std::isfinite(d) && d >= 0)
            return d >= 18446744073709551616.0 ? std::numeric_limits<std::size_t>::max()
                                               : static_cast<std::size_t>(std::trunc(d));
    }
    return std::unexpected(bad(std::string("`") + name + "`: an item index (0 is the first)"));
}

// The item a promote or demote works on: the index given, else the last.
std::expected<std::size_t, CmdError> item_to_move(const SmartArtSpec& diagram, std::optional<std::size_t> index) {
    const std::size_t n = diagram.items.size();
    // The empty case has to be ruled out first, as n - 1 would wrap round at zero. With 3 items,
    // no index gives 2 and index 3 is an error.
    if (n == 0) return std::unexpected(CmdError::plain("the graphic has no items"));
    const std::size_t k = index.value_or(n - 1);
    if (k > n - 1)
        return std::unexpected(
            bad("no item " + std::to_string(k) + ": the graphic has " + std::to_string(n) + " items"));
    return k;
}

// One past the last item of k's subtree (the following items deeper than k).
std::size_t subtree_end(const std::vector<SmartArtItem>& items, std::size_t k) {
    // With levels 0, 1, 2, 1, 0 and k = 1 the scan passes the level 2 item and stops at the next
    // level 1, giving 3. An item without sub-items gives k + 1. k must be a valid index.
    std::size_t e = k + 1;
    while (e < items.size() && items[e].level > items[k].level) ++e;
    return e;
}

// Applies a change to a copy of the selected diagram's description and draws it again at the
// object's own size.
CmdResult change(Session& s, const std::function<std::expected<void, CmdError>(SmartArtSpec&)>& edit) {
    // Looks the selection up itself, so a handler is also guarded when it runs without
    // has_smart_art having been asked.
    const auto found = graphic_object::first(s);
    if (!found) return std::unexpected(CmdError::not_available("select a SmartArt graphic first"));
    const auto& [at, current] = *found;
    if (!current.graphic->smartArt)
        return std::unexpected(CmdError::not_available("this SmartArt graphic can't be edited"));
    // The edit works on this copy, so one that fails, even halfway, leaves the document's graphic
    // as it was.
    SmartArtSpec diagram = **current.graphic->smartArt;
    QW_TRY(edit(diagram));
    doc::graphic::Graphic drawn =
        smart_art_graphic(std::move(diagram), s.doc.settings.themeColors, current.w, current.h);
    // Taken from the drawn graphic, so the caller sees the description after sanitising, and taken
    // before the graphic is moved away on the next step.
    Json result{{"smartArt", docjson::to_value(**drawn.smartArt)}};
    QW_TRY(graphic_object::replace(s, at, std::move(drawn)));
    return result;
}

}  // namespace

// Gives none both for no object and for a graphic without a description, so callers can't tell the
// two apart; has_smart_art does.
std::optional<base::Shared<SmartArtSpec>> selected_smart_art(const Session& s) {
    const auto found = graphic_object::first(s);
    if (!found || !found->second.graphic->smartArt) return std::nullopt;
    return *found->second.graphic->smartArt;
}

// An empty result means the command can run; a text is the reason why it can't. A diagram that has
// no description gets its own message, because it can be shown but there is nothing to edit.
Reason has_smart_art(const Session& s) {
    const auto found = graphic_object::first(s);
    if (found && found->second.graphic->smartArt) return std::nullopt;
    if (found && found->second.graphic->kind == doc::graphic::GraphicKind::diagram)
        return "this SmartArt was made in another program: Velmarrow Dore shows it but can't edit it";
    return "select a SmartArt graphic first";
}

doc::graphic::Graphic smart_art_graphic(SmartArtSpec diagram, const std::vector<doc::props::Rgb>& theme, float w,
                                        float h) {
    // Sanitising comes before drawing so that the items and the description kept beside them
    // agree. The description is moved into the graphic last, since the drawing step still reads
    // it.
    diagram.sanitize();
    doc::graphic::Graphic g;
    g.kind = doc::graphic::GraphicKind::diagram;
    g.items = charts::smart_art::smart_art_items(diagram, theme, w, h);
    g.w = w;
    g.h = h;
    g.smartArt = base::Shared<SmartArtSpec>(std::move(diagram));
    return g;
}

// An unknown name is an error, while a missing or null one is not: insert then falls back to the
// basic list, and the layout command reports that the member is required.
std::expected<std::optional<SmartArtLayout>, CmdError> layout_of(const Json& args) {
    const Json* v = p::member(args, "layout");
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) return std::unexpected(bad("`layout`: " + std::string(kLayouts)));
    const auto& name = v->get_ref<const std::string&>();
    if (auto l = doc::smart_art::smart_art_layout_from_id(name)) return l;
    return std::unexpected(bad("unknown layout `" + doc::smart_art::clean_text(name) + "`: " + std::string(kLayouts)));
}

std::expected<std::optional<SmartArtColors>, CmdError> colors_of(const Json& args) {
    const Json* v = p::member(args, "variant");
    // "colors" is looked at only when "variant" is not there at all; a "variant" of null gives
    // none even beside a "colors" member.
    if (!v) v = p::member(args, "colors");
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) return std::unexpected(bad("`variant`: " + std::string(kColors)));
    const auto& name = v->get_ref<const std::string&>();
    if (auto c = doc::smart_art::smart_art_colors_from_id(name)) return c;
    return std::unexpected(bad("unknown colours `" + doc::smart_art::clean_text(name) + "`: " + std::string(kColors)));
}

// Every argument read here is checked before graphic_object::insert is called, so a bad layout,
// item list or colour leaves the document untouched.
CmdResult insert(Session& s, const Json& args) {
    const auto chosen = QW_TRY(layout_of(args));
    // Starts from the layout's sample, so items given replace the sample outline and the rest of
    // the sample description stays unless colours are given.
    SmartArtSpec diagram = SmartArtSpec::sample(chosen.value_or(SmartArtLayout::basicList));
    if (const Json* items = p::member(args, "items"); items && !items->is_null())
        diagram.items = QW_TRY(items_of(*items));
    if (const auto colors = QW_TRY(colors_of(args))) diagram.colors = *colors;

    // The function moves the captured description out, so it can give a proper diagram only once.
    // The JSON is made before the graphic is moved into the pair.
    return graphic_object::insert(s, args, kDefaultWidth, kDefaultHeight, "smartArt", [&](float w, float h) {
        doc::graphic::Graphic drawn = smart_art_graphic(std::move(diagram), s.doc.settings.themeColors, w, h);
        Json description = docjson::to_value(**drawn.smartArt);
        return std::make_pair(std::move(drawn), std::move(description));
    });
}

// Uses the size of the object, not the one stored in its old graphic, which is what fits the
// drawing to a new box.
void redraw(doc::para::InlineObject& object, const std::vector<doc::props::Rgb>& theme) {
    auto* g = object.as<doc::para::obj::Graphic>();
    if (!g || !g->graphic->smartArt) return;
    doc::graphic::Graphic drawn = smart_art_graphic(**g->graphic->smartArt, theme, g->w, g->h);
    g->graphic = base::Shared<doc::graphic::Graphic>(std::move(drawn));
}

// The list is read before the selection is looked up, so a malformed list is reported first.
// Layout and colours are kept.
CmdResult items(Session& s, const Json& args) {
    if (!args.is_object() || !args.contains("items"))
        return std::unexpected(bad("`items` is required: " + std::string(kItemShape)));
    auto list = QW_TRY(items_of(args["items"]));
    return change(s, [&](SmartArtSpec& diagram) -> std::expected<void, CmdError> {
        diagram.items = std::move(list);
        return {};
    });
}

// Adds one item beside or below the item "after". The text is cleaned first, and without one the
// new item is empty.
CmdResult add_shape(Session& s, const Json& args) {
    const auto after = QW_TRY(index_of(args, "after"));
    const auto given = p::str(args, "text");
    const std::string text = given ? doc::smart_art::clean_text(*given) : std::string();
    const bool below = p::bool_(args, "below").value_or(false);
    return change(s, [&](SmartArtSpec& diagram) -> std::expected<void, CmdError> {
        auto& list = diagram.items;
        const std::size_t n = list.size();
        if (n >= kMaxItems)
            return std::unexpected(
                CmdError::plain("a SmartArt graphic holds at most " + std::to_string(kMaxItems) + " items"));
        // An empty outline has nothing to stand beside, so "after" and "below" are ignored and the
        // item goes to the top level.
        if (n == 0) {
            list.push_back({text, 0});
            return {};
        }
        // An index past the end means the last item here, unlike promote and demote, where it is
        // an error.
        const std::size_t r = after && *after <= n - 1 ? *after : n - 1;
        // The new item goes straight after its parent, ahead of sub-items already there. A parent
        // at level 2 gives level 3; at level 7 the new item stays at 7 and so becomes a sibling.
        if (below) {
            const auto level = static_cast<std::uint8_t>(std::min(list[r].level + 1, kMaxLevel));
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(r + 1), SmartArtItem{text, level});
        } else {
            // Inserting past the whole subtree keeps the existing sub-items with their parent:
            // levels 0, 1, 1, 0 with "after" 0 put the new level 0 item at index 3.
            const std::uint8_t level = list[r].level;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(subtree_end(list, r)), SmartArtItem{text, level});
        }
        return {};
    });
}

// Moves the subtree as a block, so its inner shape is kept: levels 0, 1, 2 with index 1 become 0,
// 0, 1.
CmdResult promote(Session& s, const Json& args) {
    const auto index = QW_TRY(index_of(args, "index"));
    return change(s, [&](SmartArtSpec& diagram) -> std::expected<void, CmdError> {
        const std::size_t k = QW_TRY(item_to_move(diagram, index));
        if (diagram.items[k].level == 0)
            return std::unexpected(CmdError::plain("this item is already at the top level"));
        // The end is found before any level changes, because lowering the item's own level would
        // make later siblings look like its children.
        const std::size_t end = subtree_end(diagram.items, k);
        for (std::size_t i = k; i < end; ++i)
            if (diagram.items[i].level > 0) --diagram.items[i].level;
        return {};
    });
}

// The item becomes a child of what comes before it: levels 0, 1, 0 with index 2 become 0, 1, 1.
CmdResult demote(Session& s, const Json& args) {
    const auto index = QW_TRY(index_of(args, "index"));
    return change(s, [&](SmartArtSpec& diagram) -> std::expected<void, CmdError> {
        const std::size_t k = QW_TRY(item_to_move(diagram, index));
        auto& list = diagram.items;
        const std::size_t end = subtree_end(list, k);
        // The whole subtree is checked before anything moves, so no level goes past the deepest
        // one and a refusal changes nothing.
        const bool deepest =
            std::any_of(list.begin() + static_cast<std::ptrdiff_t>(k), list.begin() + static_cast<std::ptrdiff_t>(end),
                        [](const SmartArtItem& i) { return i.level >= kMaxLevel; });
        // An item before it that is shallower is already its parent, so a further step down would
        // skip a level: levels 0, 1 with index 1 are refused.
        if (k == 0 || list[k - 1].level < list[k].level || deepest)
            return std::unexpected(
                CmdError::plain("this item can't go down a level (it needs an item before it at its level)"));
        for (std::size_t i = k; i < end; ++i) ++list[i].level;
        return {};
    });
}

CmdResult layout(Session& s, const Json& args) {
    const auto chosen = QW_TRY(layout_of(args));
    if (!chosen) return std::unexpected(bad("`layout` is required: " + std::string(kLayouts)));
    return change(s, [&](SmartArtSpec& diagram) -> std::expected<void, CmdError> {
        diagram.layout = *chosen;
        return {};
    });
}

CmdResult colors(Session& s, const Json& args) {
    const auto chosen = QW_TRY(colors_of(args));
    if (!chosen) return std::unexpected(bad("`variant` is required: " + std::string(kColors)));
    return change(s, [&](SmartArtSpec& diagram) -> std::expected<void, CmdError> {
        diagram.colors = *chosen;
        return {};
    });
}

// Only the colour choice goes back, to the first accent; the graphic is drawn again even if it had
// that already.
CmdResult reset(Session& s, const Json&) {
    return change(s, [](SmartArtSpec& diagram) -> std::expected<void, CmdError> {
        diagram.colors = SmartArtColors::accent1;
        return {};
    });
}

CmdResult text_pane(Session& s, const Json& args) {
    // A reference into the view state, so the assignment below is the switch itself. Without a
    // boolean "value" it flips, and no selected diagram is needed.
    bool& shown = s.view.smartArtPane;
    shown = p::bool_(args, "value").value_or(!shown);
    return Json{{"value", shown}};
}

}  // namespace quirewell::engine::cmd::smart_art
