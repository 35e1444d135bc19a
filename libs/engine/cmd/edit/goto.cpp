// Go To: the caret to a page, a page relative to the caret's, a bookmark or a paragraph.
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/cmd/edit/history.hpp"
#include "engine/cmd/insert/bookmarks.hpp"
#include "engine/cmd/target.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::edit {
namespace {

// A page or paragraph number: a non-negative integer, or a finite non-negative floating-point
// number cut toward zero (saturating); nothing for anything else.
std::optional<uint64_t> count_of(const Json& v) {
    // Unsigned goes first because the library's `is_number_integer` is true for unsigned values
    // too, and reading one above 2^63 - 1 as int64_t would turn it negative.
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i < 0) return std::nullopt;
        return static_cast<uint64_t>(i);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < 0) return std::nullopt;
        // 2^64 is the first double past the range, and casting it would be undefined. 2.9 gives 2.
        return d >= 18446744073709551616.0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(d);
    }
    return std::nullopt;
}

// "pageBy": an integer in the signed 64-bit range.
std::optional<int64_t> steps_of(const Json& v) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        // Refused rather than wrapped to a negative step; `goto_` then tries its next key.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    return std::nullopt;
}

// `number` counts from 1, and 0 also means the first page. With no layout the selection stays as
// it was, but the scroll request and the result are still produced.
Json go_to_page(Session& s, uint64_t number) {
    // A page among those laid out so far is found there; a later one (or one past the end, which
    // goes to the last) waits for every page.
    const uint64_t index = number == 0 ? 0 : number - 1;
    auto laid = s.layout_for({std::nullopt, static_cast<std::size_t>(index)});
    const auto& layout = s.services.layout;
    const std::size_t pages = laid && layout.page_count ? layout.page_count(*laid) : 0;
    if (pages > 0 && layout.first_body_line) {
        // Clamped now that the page count is known: with 12 pages, 50 gives index 11. The test for
        // `pages > 0` keeps `pages - 1` from wrapping.
        const std::size_t index = static_cast<std::size_t>(std::min<uint64_t>(number == 0 ? 0 : number - 1, pages - 1));
        if (auto line = layout.first_body_line(*laid, index)) {
            s.selection = Selection::caret(*line);
            s.caret_page = index;
        }
    }
    s.ui_requests.emplace_back(Json{{"scrollTo", "caret"}});
    return sel_result(s);
}

}  // namespace

// Keys are tried in the order pageBy, page, bookmark, paragraph, and the first with a usable value
// decides. A value of the wrong kind falls through to the next key, and when none is left the
// dialog is requested instead of an error.
CmdResult goto_(Session& s, const Json& args) {
    if (!args.is_object()) {
        s.ui_requests.emplace_back(Json{{"open", "goto"}});
        return sel_result(s);
    }
    if (auto it = args.find("pageBy"); it != args.end())
        if (auto by = steps_of(*it)) {
            // Stays 1 without a layout or a box for the caret, so a step of 2 then leads to page
            // 3.
            uint64_t current = 1;
            if (auto laid = s.layout(); laid && s.services.layout.caret_on)
                if (auto box = s.services.layout.caret_on(*laid, s.selection.focus, s.caret_page))
                    current = box->page + 1;
            // `current` is at least 1, so only a positive step can overflow, and that side
            // saturates. From page 3 a step of -5 gives -2, which the `max` below raises to page
            // 1.
            const int64_t target = *by > 0 ? (current > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - *by)
                                                  ? std::numeric_limits<int64_t>::max()
                                                  : static_cast<int64_t>(current) + *by)
                                           : static_cast<int64_t>(current) + *by;
            return go_to_page(s, static_cast<uint64_t>(std::max<int64_t>(target, 1)));
        }
    if (auto it = args.find("page"); it != args.end())
        if (auto page = count_of(*it)) return go_to_page(s, *page);
    if (auto it = args.find("bookmark"); it != args.end() && it->is_string()) {
        const std::string& name = it->get_ref<const std::string&>();
        // Tested before the lookup, so it needs no bookmark of that name.
        if (name == "_top") {
            s.selection = Selection::caret(doc::Pos::body(0, 0));
            return sel_result(s);
        }
        auto range = insert::bookmark_range(s.doc, name);
        if (!range) return std::unexpected(CmdError::plain("no bookmark `" + name + "`"));
        s.selection = Selection{range->first, range->second};
        return sel_result(s);
    }
    if (auto it = args.find("paragraph"); it != args.end())
        if (auto n = count_of(*it)) {
            std::vector<doc::Path> paths;
            doc::Path prefix;
            doc::walk(s.doc.body, prefix, paths, 0);
            const uint64_t index = *n == 0 ? 0 : *n - 1;
            // Paragraph 3 is `paths[2]`. A number past the end leaves the selection alone and
            // still succeeds, whereas a page past the end goes to the last.
            if (index < paths.size()) s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), paths[index], 0});
            return sel_result(s);
        }
    s.ui_requests.emplace_back(Json{{"open", "goto"}});
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::edit
