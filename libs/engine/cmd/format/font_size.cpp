// Font, size, property-set, character-style, clear and reset commands and the Font dialog.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/docjson.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/format/apply.hpp"
#include "engine/cmd/format/handlers.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "fonts/word.hpp"

namespace quirewell::engine::cmd::format {
namespace {

using doc::props::CharProps;

constexpr float kMinSize = 1, kMaxSize = 1638;
// Must stay in ascending order: `step_from` takes the first match from the front when growing and
// from the back when shrinking.
constexpr std::array<float, 17> kSteps{8, 9, 10, 10.5f, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

CmdError doc_error(const doc::DocError& e) { return CmdError::plain(e.message()); }

// A font name member: absent, or a string of 1 to 128 bytes once trimmed.
std::expected<std::optional<std::string>, CmdError> font_name(const Json& a, std::string_view member) {
    // An absent member gives an empty optional and is no error, so callers can tell "not given"
    // from "bad". A present member that is null, blank or too long fails. The limit of 128 counts
    // bytes, so names outside ASCII reach it with fewer characters.
    if (!a.is_object() || !a.contains(member)) return std::nullopt;
    const Json& v = a[std::string(member)];
    if (v.is_string()) {
        std::string_view t = base::trim_white_space(v.get_ref<const std::string&>());
        if (!t.empty() && t.size() <= 128) return std::string(t);
    }
    return std::unexpected(CmdError::bad_params("bad font name `" + std::string(member) + "`"));
}

// The size commands in this file all end here, which keeps `size` and `size_cs` equal.
CmdResult apply_size(Session& s, float size) {
    return apply(s, [&](CharProps& c) { c.size = size, c.size_cs = size; });
}

// Only the first resolved entry counts in a mixed target; 12 points stands in when nothing
// resolves.
float base_size(const Session& s) {
    auto all = resolved(s);
    return all.empty() ? 12.0f : all.front().size;
}

}  // namespace

namespace detail {

// The size a grow (+1) or shrink (-1) step gives from `base` points, within 1 … 1638.
float step_from(float base, int direction) {
    // The margin of 0.01 makes a size within a hundredth of a step count as being on it, so float
    // error cannot return the same step again. Growing 10.5 looks above 10.51 and gives 11. Past
    // the table it goes to the next multiple of ten: 72 gives 80, and 1638 gives 1640, which is
    // clamped back.
    float next;
    if (direction > 0) {
        const float floor_v = base + 0.01f;
        auto it = std::find_if(kSteps.begin(), kSteps.end(), [&](float st) { return st > floor_v; });
        next = it != kSteps.end() ? *it : (std::floor(base / 10) + 1) * 10;
    } else {
        // Shrinking uses the table at every size, so 90 drops to 72 although growing moves by tens
        // up there. Below the first step there is nothing smaller, and 8 goes to 1.
        const float ceil_v = base - 0.01f;
        auto it = std::find_if(kSteps.rbegin(), kSteps.rend(), [&](float st) { return st < ceil_v; });
        next = it != kSteps.rend() ? *it : 1.0f;
    }
    return std::clamp(next, kMinSize, kMaxSize);
}

}  // namespace detail

CmdResult font(Session& s, const Json& a) {
    auto name = QW_TRY(font_name(a, "name"));
    std::optional<std::string> ea = QW_TRY(font_name(a, "eastAsia"));
    if (!name && !ea) return std::unexpected(CmdError::bad_params("`name` or `eastAsia` (string) is required"));
    if (name && !ea) {
        // A family that exists and covers East Asian text serves East Asian text as well.
        auto r = fonts::word::resolve(*name, false, false);
        if (!r.substituted && r.face && r.face->is_east_asian()) ea = *name;
    }
    // Only the slots that were given or derived are written, so `eastAsia` alone leaves `font` and
    // `font_cs` as they are.
    return apply(s, [&](CharProps& c) {
        if (name) c.font = *name, c.font_cs = *name;
        if (ea) c.font_ea = *ea;
    });
}

CmdResult size(Session& s, const Json& a) {
    auto v = QW_TRY(p::req_f32(a, "size"));
    if (v < kMinSize || v > kMaxSize) return std::unexpected(CmdError::bad_params("size must be between 1 and 1638"));
    // Rounds to the nearest half point: 10.3 doubles to 20.6, rounds to 21 and gives 10.5. A size
    // out of range was refused above, where `nudge_size` would clamp it.
    return apply_size(s, std::round(v * 2) / 2);
}

CmdResult step_size(Session& s, int direction) { return apply_size(s, detail::step_from(base_size(s), direction)); }
CmdResult nudge_size(Session& s, float delta) {
    return apply_size(s, std::clamp(base_size(s) + delta, kMinSize, kMaxSize));
}

CmdResult set(Session& s, const Json& a) {
    // The properties may come wrapped in `props` or as the argument object itself.
    const Json& src = a.is_object() && a.contains("props") ? a["props"] : a;
    auto read = docjson::from_value<CharProps>(src);
    if (!read) return std::unexpected(CmdError::bad_params(read.error().text()));
    CharProps over = std::move(*read);
    // A revision index past the document's list would point at no revision (unsafe input).
    docjson::drop_dangling(over, s.doc.revisions.size());
    // The `_cs` members follow their plain counterparts unless given themselves, so {"bold": true}
    // sets both. A member absent from the input stays absent, and this has to be done before
    // `over` is overlaid on each run.
    if (!over.size_cs) over.size_cs = over.size;
    if (!over.bold_cs) over.bold_cs = over.bold;
    if (!over.italic_cs) over.italic_cs = over.italic;
    return apply(s, [&](CharProps& c) { c.overlay(over); });
}

CmdResult char_style(Session& s, const Json& a) {
    auto name = QW_TRY(p::req_str(a, "style"));
    const auto* st = s.doc.styles.find(name);
    if (!st) return std::unexpected(CmdError::bad_params("no style `" + std::string(name) + "`"));
    // The style is stored by its id, whatever text found it. The id is copied so that the edit
    // does not read through `st` while the document changes.
    std::string id = st->id;
    return apply(s, [&](CharProps& c) { c.style = id; });
}

namespace {
// Clear (`paras` true) or reset the character formatting of the target; `keep_style` keeps
// the character style.
CmdResult clear_target(Session& s, bool paras) {
    auto t = target(s);
    if (t) {
        auto r = s.doc.format_range(t->first, t->second, [&](CharProps& c) {
            // The style is saved first because the next line overwrites all of `c`; it goes back
            // only for a reset. A full clear also empties the paragraph properties in the second
            // pass below.
            auto style = c.style;
            c = c.cleared();
            if (!paras) c.style = std::move(style);
        });
        if (!r) return std::unexpected(doc_error(r.error()));
        if (paras) {
            auto r2 = s.doc.format_paragraphs(t->first, t->second, [](doc::props::ParaProps& p) { p = {}; });
            if (!r2) return std::unexpected(doc_error(r2.error()));
        }
        return sel_result(s);
    }
    // With no target there is no text to reformat, so only the properties for text typed next are
    // emptied. A full clear still resets the paragraph at the caret, passed as both ends of the
    // range.
    s.typing_props = CharProps{};
    if (paras) {
        const doc::Pos& at = s.selection.focus;
        auto r = s.doc.format_paragraphs(at, at, [](doc::props::ParaProps& p) { p = {}; });
        if (!r) return std::unexpected(doc_error(r.error()));
    }
    return sel_result(s);
}
}  // namespace

CmdResult clear(Session& s, const Json&) { return clear_target(s, true); }
CmdResult reset_char(Session& s, const Json&) { return clear_target(s, false); }

// Changes no formatting: it queues a request for the user interface to open the dialog and returns
// the current selection.
CmdResult font_dialog(Session& s, const Json&) {
    s.ui_requests.push_back(Json{{"open", "font"}});
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::format
