// Change Case: the letters of the selection (or the word at the caret) rewritten in upper,
// lower, title, sentence or toggled case, or the next case of the cycle chosen from the text;
// tracked as a deletion and an insertion while changes are tracked.
#include <algorithm>
#include <limits>

#include <unicode/uchar.h>
#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/run_at.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/format/apply.hpp"
#include "engine/cmd/format/handlers.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::format {

// Whether a replacement of changed case is recorded as a tracked change.
using Tracked = bool;

namespace detail {

// That decision for replacing text from `start`: the document tracks changes and the text is not
// the author's own insertion.
Tracked tracked(const doc::Document& d, const doc::para::Paragraph& p, std::size_t start, std::string_view author) {
    const doc::props::CharProps* props = &doc::para::props_of_byte(p, start);
    // The index is tested against the list of revisions before it is used, so an insertion mark
    // without a matching revision counts as not the author's own.
    bool own = props->ins && *props->ins < d.revisions.size() && d.revisions[*props->ins].author == author;
    return d.settings.trackChanges && !own;
}

}  // namespace detail

namespace {

using Chars = std::vector<std::pair<std::size_t, char32_t>>;

// A stretch of neighbouring characters to be replaced together. The offsets are bytes of the old
// text, end excluded; the new text can differ in length, as "ı" takes two bytes and its capital
// "I" one.
struct Group {
    std::size_t start, end;
    std::string text;
};

// These are Unicode's binary properties, not opposites: digits, and titlecase letters such as ǅ
// (U+01C5), have neither.
bool is_upper(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }
bool is_lower(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }
bool is_alpha(char32_t c) { return doc::unicode::is_alphabetic(c); }

// Gives a string rather than a character because Unicode can map one letter to several, as ß to
// "SS".
std::string upper(char32_t c) {
    std::string out;
    doc::unicode::append_upper(out, c);
    return out;
}

}  // namespace

// The characters between the offsets of runs that are not tracked deletions.
Chars live_chars(const doc::para::Paragraph& p, std::size_t from, std::size_t to) {
    Chars out;
    std::size_t start = 0;
    for (const auto& run : p.runs) {
        const std::size_t end = start + run.len;
        const std::size_t lo = std::max(start, from), hi = std::min(end, to);
        // Moves on before the tests below, so the length of a skipped run still counts towards the
        // offsets of the runs after it.
        start = end;
        // Text already marked as deleted is left out, so its case is neither changed nor looked at
        // when the mode is chosen. The offsets in the result can therefore jump.
        if (lo >= hi || hi > p.text.size() || run.props->del || !p.is_boundary(lo) || !p.is_boundary(hi)) continue;
        for (std::size_t i = lo; i < hi;) {
            auto d = base::utf8::decode(p.text, i);
            out.emplace_back(i, d.cp);
            // Advances by at least one byte, so the loop ends even if a decoded length were zero.
            i += std::max<std::size_t>(d.len, 1);
        }
    }
    return out;
}

// One new text per character under the mode; `cap_next` says whether the first letter is
// capitalised in title and sentence modes.
std::vector<std::string> convert_chars(const Chars& chars, std::string_view mode, bool cap_next) {
    // The result runs parallel to `chars`, one entry for each, which case_groups relies on to pair
    // old with new.
    std::vector<std::string> out;
    out.reserve(chars.size());
    auto lower = [&](std::size_t i) {
        const char32_t c = chars[i].second;
        // A capital sigma at the end of a word becomes the final form ς instead of σ, so "ΟΔΟΣ"
        // gives "οδος". Its neighbours are looked up in `chars`, so deleted text between letters
        // doesn't count as a word end.
        if (c == U'\u03A3') {
            const bool letter_before = i > 0 && is_alpha(chars[i - 1].second);
            const bool letter_after = i + 1 < chars.size() && is_alpha(chars[i + 1].second);
            if (letter_before && !letter_after) return base::utf8::encode(U'\u03C2');
        }
        std::string s;
        doc::unicode::append_lower(s, c);
        return s;
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].second;
        if (mode == "upper") {
            out.push_back(upper(c));
        } else if (mode == "lower") {
            out.push_back(lower(i));
        } else if (mode == "toggle") {
            out.push_back(is_upper(c) ? lower(i) : upper(c));
        } else {
            // Title and sentence case share this branch, and a mode with any other name is handled
            // as sentence. The wish for a capital waits through characters that aren't letters:
            // "HI. (you)" in sentence case gives "Hi. (You)". In title case only white space
            // renews it, so "o'NEIL dog" gives "O'neil Dog".
            if (cap_next && is_alpha(c)) {
                out.push_back(upper(c));
                cap_next = false;
            } else {
                out.push_back(lower(i));
            }
            if (mode == "title" ? base::is_white_space(c) : (c == U'.' || c == U'!' || c == U'?')) cap_next = true;
        }
    }
    return out;
}

namespace {

// A run covers its start but not its end, so runs of no length never match and an offset at the
// end of the last run gives none.
std::optional<std::size_t> run_at(const doc::para::Paragraph& p, std::size_t off) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < p.runs.size(); ++i) {
        const std::size_t end = start + p.runs[i].len;
        if (off >= start && off < end) return i;
        start = end;
    }
    return std::nullopt;
}

std::vector<Group> case_groups(const doc::para::Paragraph& p, const Chars& chars,
                               const std::vector<std::string>& next) {
    std::vector<Group> out;
    std::optional<std::size_t> last_run;
    for (std::size_t i = 0; i < std::min(chars.size(), next.size()); ++i) {
        const auto [off, c] = chars[i];
        const std::string old = base::utf8::encode(c);
        // Characters that stay the same are left out, so no edit or tracked change is made for
        // them, and they split the groups: "Hello World" in upper case gives "ELLO" at 1–5 and
        // "ORLD" at 7–11.
        if (next[i] == old) continue;
        const std::size_t end = off + old.size();
        const auto run = run_at(p, off);
        // A group also ends where the run changes, because its new text is inserted with a single
        // set of properties.
        if (!out.empty() && out.back().end == off && last_run == run) {
            out.back().end = end;
            out.back().text += next[i];
        } else {
            out.push_back({off, end, next[i]});
            last_run = run;
        }
    }
    return out;
}

// The properties of the run that reaches past `start` (the mark's when none does).
doc::props::CharProps props_past(const doc::para::Paragraph& p, std::size_t start) {
    return doc::para::props_of_byte(p, start);
}

// One finished edit: the old byte range and the number of bytes that now stand in its place. For a
// tracked change that number covers both the deleted text and the new one.
struct Adjust {
    std::size_t start, end, len;
};

// Carries an offset of the old text over to the new one. An edit that ended at or before it shifts
// it by the difference in length: offset 10 with 2–6 now 5 long gives 10 − 4 + 5 = 11. An offset
// inside an edit lands at the end of the new text: 4 gives 4 − 2 + 5 = 7. The tests use the
// original offset, not the shifted one, because the ranges are in old offsets too. The arithmetic
// stops at zero and at the largest value instead of wrapping.
std::size_t moved(std::size_t orig, const std::vector<Adjust>& adj) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    std::size_t cur = orig;
    auto sub = [](std::size_t a, std::size_t b) { return a > b ? a - b : 0; };
    auto add = [&](std::size_t a, std::size_t b) { return a > kMax - b ? kMax : a + b; };
    for (const auto& [s, e, n] : adj) {
        if (e <= orig)
            cur = add(sub(cur, e - s), n);
        else if (s < orig && orig < e)
            cur = add(sub(cur, orig - s), n);
    }
    return cur;
}

}  // namespace

CmdResult change_case(Session& s, const Json& args) {
    auto [start, end] = s.selection.ordered();
    // A caret takes the word around it; without one the command succeeds and changes nothing.
    if (start == end)
        if (auto t = target(s)) std::tie(start, end) = *t;
    if (start == end) return sel_result(s);
    // Asked for the whole range before the first edit, so a refusal leaves the text as it was.
    QW_TRY(controls::check_edit(s, start, end));

    struct Item {
        doc::Path path;
        std::size_t from;
        Chars chars;
    };
    // The characters of all paragraphs are gathered before any is rewritten, because the mode
    // below is chosen once from the whole selection.
    std::vector<Item> items;
    for (const auto& path : s.doc.paths_between(start, end)) {
        const auto* p = s.doc.para(start.story, path);
        if (!p) continue;
        const std::size_t from = path == start.path ? static_cast<std::size_t>(start.off) : 0;
        const std::size_t to = path == end.path ? static_cast<std::size_t>(end.off) : p->text.size();
        items.push_back({path, from, live_chars(*p, from, to)});
    }

    std::string mode;
    if (auto m = p::str(args, "mode")) {
        mode = *m;
    } else {
        bool any_upper = false, any_lower = false;
        for (const auto& it : items)
            for (const auto& [_, c] : it.chars) any_upper |= is_upper(c), any_lower |= is_lower(c);
        // The cycle follows from the text alone, with no stored state: "hello" has no capitals and
        // becomes "HELLO", that has no small letters and becomes "Hello", and mixed case goes back
        // to "hello".
        mode = !any_upper ? "upper" : !any_lower ? "title" : "lower";
    }

    for (const auto& it : items) {
        const auto* p = s.doc.para(start.story, it.path);
        // Title case capitalises the first letter wherever the selection starts. Sentence case
        // does so only from the start of the paragraph; further in, it waits for a full stop,
        // exclamation or question mark.
        const auto next = convert_chars(it.chars, mode, it.from == 0 || mode == "title");
        const auto groups = case_groups(*p, it.chars, next);
        if (groups.empty()) continue;
        std::vector<Tracked> tracked;
        // Decided for all groups before the paragraph is edited, while their offsets still match
        // its text.
        for (const auto& g : groups) tracked.push_back(detail::tracked(s.doc, *p, g.start, s.author));
        uint32_t del_rev = 0, ins_rev = 0;
        // The tracked groups of a paragraph share one deletion and one insertion revision, made
        // only when at least one group needs them.
        if (std::find(tracked.begin(), tracked.end(), true) != tracked.end()) {
            del_rev = new_revision(s, doc::RevisionKind::delete_);
            ins_rev = new_revision(s, doc::RevisionKind::insert);
        }
        auto pm = s.doc.para_mut(start.story, it.path);
        if (!pm) return std::unexpected(CmdError::plain(pm.error().message()));
        doc::para::Paragraph& para = **pm;
        std::vector<Adjust> adj;
        // Works from the last group to the first, so an edit never moves the offsets of the groups
        // still to come.
        for (std::size_t k = groups.size(); k-- > 0;) {
            const Group& g = groups[k];
            if (tracked[k]) {
                // The properties are copied before the old text is marked as deleted; read
                // afterwards, they would carry that new mark.
                auto props = props_past(para, g.start);
                if (auto r = para.format(g.start, g.end, [&](doc::props::CharProps& c) { c.del = del_rev; }); !r)
                    return std::unexpected(CmdError::plain(r.error().message()));
                props.ins = ins_rev;
                props.del.reset();
                props.fmt_change = {};
                // The new text goes in after the old, which stays in the paragraph as deleted.
                // Changing "ab" to "AB" thus leaves four bytes where there were two, as the entry
                // below records.
                if (auto r = para.insert_text(g.end, g.text, props); !r)
                    return std::unexpected(CmdError::plain(r.error().message()));
                adj.push_back({g.start, g.end, (g.end - g.start) + g.text.size()});
            } else if (g.text.size() == g.end - g.start) {
                // With an equal byte count the letters are overwritten where they stand, and the
                // lengths of the runs stay right without any change to them.
                if (g.end > para.text.size() || !para.is_boundary(g.start) || !para.is_boundary(g.end)) continue;
                para.text.replace(g.start, g.end - g.start, g.text);
                adj.push_back({g.start, g.end, g.text.size()});
            } else {
                // The new letters carry what the old ones carried, a formatting change too, as
                // letters rewritten in place do.
                const auto props = props_past(para, g.start);
                if (auto r = para.delete_(g.start, g.end); !r)
                    return std::unexpected(CmdError::plain(r.error().message()));
                if (auto r = para.insert_text(g.start, g.text, props); !r)
                    return std::unexpected(CmdError::plain(r.error().message()));
                adj.push_back({g.start, g.end, g.text.size()});
            }
        }
        // The edits were recorded from last to first; this puts them back in text order.
        std::sort(adj.begin(), adj.end(), [](const Adjust& a, const Adjust& b) { return a.start < b.start; });
        para.touch();
        // Only ends that lie in this paragraph move. After a tracked change of "ab" with 0–2
        // selected, the start stays at 0 and the end goes to 4, so the selection covers both the
        // old and the new letters.
        for (doc::Pos* end_pos : {&s.selection.anchor, &s.selection.focus})
            if (end_pos->story == start.story && end_pos->path == it.path)
                end_pos->off = moved(static_cast<std::size_t>(end_pos->off), adj);
    }
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::format
