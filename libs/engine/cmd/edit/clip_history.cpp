// The clipboard pane: the history of copies, its previews and the commands that paste from it.
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/numeric.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/edit/clipboard_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine {
namespace {

// The history keeps at most this many copies, and fewer when their estimated sizes add up to more
// than kMaxTotalSize; a single copy estimated above kMaxItemSize isn't kept.
constexpr std::size_t kMaxItems = 24;
constexpr uint64_t kMaxItemSize = 4 * 1024 * 1024;
constexpr uint64_t kMaxTotalSize = 24 * 1024 * 1024;
constexpr char32_t kObject = 0xFFFC;

using base::sat_add;
// Multiplication that stops at UINT64_MAX instead of wrapping, so that a huge size can't come out
// small and pass the limits; the test of b comes first because the check divides by it.
uint64_t sat_mul(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

// A rough weight, not a measured one: two bytes per byte of text and 256 for each line break,
// block and part, plus 256 more. Text "ab\ncd" in one block without parts gives 2 * 5 + 256 * 3 =
// 778.
uint64_t estimate(const doc::edit::Fragment& f, const std::string& text) {
    uint64_t lines = 0;
    for (char c : text) lines += c == '\n';
    const uint64_t count = sat_add(sat_add(sat_add(lines, f.blocks.size()), f.parts.size()), 1);
    return sat_add(sat_mul(2, text.size()), sat_mul(256, count));
}

}  // namespace

// Runs of white space and object marks become one space, with none at either end: "  a \n b "
// gives "a b".
std::string ClipItem::preview() const {
    constexpr std::size_t kLimit = 120;
    std::string out;
    std::size_t chars = 0;
    bool word_open = false, any = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += d.len;
        if (base::is_white_space(d.cp) || d.cp == kObject) {
            word_open = false;
            continue;
        }
        // The space waits until a visible character follows, which keeps it off the end of the
        // preview. It counts towards the limit.
        if (!word_open && any) {
            out += ' ';
            ++chars;
        }
        // Checked only when another visible character is at hand, so a text of exactly 120
        // characters gets no ellipsis.
        if (chars >= kLimit) {
            out += "\u2026";
            return out;
        }
        base::utf8::append(out, d.cp);
        ++chars;
        word_open = any = true;
    }
    return out;
}

void cmd::edit::offer_copy(ClipHistory& history, const doc::edit::Fragment& fragment, const std::string& text) {
    std::vector<ClipItem>& items = history.items;
    const uint64_t size = estimate(fragment, text);
    if (fragment.blocks.empty() || size > kMaxItemSize) return;
    // Only the newest item is compared: copying the same thing twice running adds nothing, while a
    // copy equal to an older item is stored again at the front.
    if (!items.empty() && items.front().text == text && items.front().fragment == fragment) return;
    items.insert(items.begin(), ClipItem{fragment, text, size});
    if (items.size() > kMaxItems) items.resize(kMaxItems);
    uint64_t total = 0;
    for (const auto& item : items) total = sat_add(total, item.size_estimate);
    // The oldest items go first and the newest stays whatever the total. Seven items of 4 MiB make
    // 28 MiB; dropping one leaves 24 MiB, which is within the limit.
    while (items.size() >= 2 && total > kMaxTotalSize) {
        total -= items.back().size_estimate;
        items.pop_back();
    }
}

Json ClipHistory::describe() const {
    Json out = Json::array();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& text = items[i].text;
        std::size_t objects = 0;
        // The searched bytes are U+FFFC in UTF-8, three bytes long, hence the step of 3.
        for (std::size_t at = text.find("\xEF\xBF\xBC"); at != std::string::npos;
             at = text.find("\xEF\xBF\xBC", at + 3))
            ++objects;
        out.push_back(Json{{"chars", base::utf8::count_chars(text)},
                           {"index", i},
                           {"objects", objects},
                           {"preview", items[i].preview()}});
    }
    return out;
}

namespace cmd {

std::expected<std::size_t, CmdError> edit::clip_index(const Json& args, std::size_t count) {
    const CmdError required = CmdError::bad_params("`index` (number, 0 = newest) is required");
    if (!args.is_object()) return std::unexpected(required);
    auto it = args.find("index");
    if (it == args.end() || !it->is_number()) return std::unexpected(required);
    std::size_t index = 0;
    // Must come before the signed case, since is_number_integer() is true for unsigned numbers too
    // and a value above INT64_MAX would not fit the int64_t there.
    if (it->is_number_unsigned()) {
        index = it->get<std::size_t>();
    } else if (it->is_number_integer()) {
        const int64_t v = it->get<int64_t>();
        if (v < 0) return std::unexpected(required);
        index = static_cast<std::size_t>(v);
    } else {
        const double v = it->get<double>();
        if (!std::isfinite(v) || v < 0) return std::unexpected(required);
        // A fraction is cut off, so 1.9 means item 1. From 2^64 on the cast would be undefined, so
        // the largest index stands in and fails the range check below.
        index = v >= 18446744073709551616.0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(v);
    }
    if (index >= count)
        return std::unexpected(CmdError::bad_params("no clipboard item " + std::to_string(index) + " (there are " +
                                                    std::to_string(count) + ")"));
    return index;
}

// Lends the fragment to the session as its clipboard, so that the ordinary paste path, called with
// no arguments, picks it up.
CmdResult edit::paste_clip(Session& s, doc::edit::Fragment fragment) {
    std::optional<doc::edit::Fragment> own = std::exchange(s.clipboard, std::move(fragment));
    // The lambda confines the early returns of QW_TRY, so the user's own clipboard is put back
    // after a failed paste as well.
    CmdResult result = [&]() -> CmdResult {
        auto f = QW_TRY(paste::paste_fragment(s, Json::object()));
        QW_TRY(paste::insert(s, std::move(f)));
        return sel_result(s);
    }();
    s.clipboard = std::move(own);
    return result;
}

CmdResult edit::paste_clip_item(Session& s, const Json& args) {
    auto index = QW_TRY(clip_index(args, s.clip_history.items.size()));
    return paste_clip(s, s.clip_history.items[index].fragment);
}

CmdResult edit::paste_all_clips(Session& s, const Json&) {
    std::vector<doc::edit::Fragment> fragments;
    // Oldest first: each insertion leaves the caret at its end, so the copies land in the order
    // they were made. An empty history changes nothing and just returns the selection.
    for (auto it = s.clip_history.items.rbegin(); it != s.clip_history.items.rend(); ++it)
        fragments.push_back(it->fragment);
    CmdResult result = sel_result(s);
    for (auto& f : fragments) {
        result = paste_clip(s, std::move(f));
        if (!result) return result;
    }
    return result;
}

CmdResult edit::delete_clip_item(Session& s, const Json& args) {
    auto index = QW_TRY(clip_index(args, s.clip_history.items.size()));
    s.clip_history.items.erase(s.clip_history.items.begin() + static_cast<std::ptrdiff_t>(index));
    // Later items have moved down by one, so the caller gets the list with its new indexes.
    return s.clip_history.describe();
}

// Empties the history only; the session's current clipboard stays and can still be pasted.
CmdResult edit::clear_clips(Session& s, const Json&) {
    s.clip_history.items.clear();
    return s.clip_history.describe();
}

CmdResult edit::clipboard_items(Session& s, const Json&) { return s.clip_history.describe(); }

CmdResult edit::clipboard_pane(Session& s, const Json& args) {
    bool& shown = s.view.clipboardPane;
    auto it = args.is_object() ? args.find("value") : args.end();
    // A boolean `value` sets the pane's state; without one, or with another type, the state flips.
    shown = (args.is_object() && it != args.end() && it->is_boolean()) ? it->get<bool>() : !shown;
    return Json{{"count", s.clip_history.items.size()}, {"value", shown}};
}

}  // namespace cmd
}  // namespace quirewell::engine
