// Tracked formatting changes: recording them after a command against the document before it,
// describing them, and accepting or rejecting them.
#include "engine/cmd/format/revisions.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/function_ref.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/limits.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"

namespace quirewell::engine::cmd::fmt_revisions {
namespace {

using doc::props::CharProps;
using doc::props::ParaProps;
using doc::props::PropChange;

// Nested lists deeper than this are left alone by the recorder and the resolver alike. The tests
// read `depth > kMaxDepth`, with the top list at 0, so a list at exactly this depth is still
// handled.
constexpr std::size_t kMaxDepth = limits::kFormatChangeDepth;

// Formatting parts: what a record compares and keeps.
CharProps formatting_of(const CharProps& p) { return p.formatting(); }
ParaProps formatting_of(const ParaProps& p) { return p.formatting(); }

// On/off members whose absence and an explicit value show the same where the styles give that
// value anyway: switching an effect on and off again writes an explicit off (so that it also
// overrides a style), and over plain text that is still back where the text started.
struct OnOff {
    std::optional<bool> CharProps::*own;
    bool doc::resolve::ResolvedChar::*shown;
};
constexpr OnOff kOnOff[] = {
    {&CharProps::bold, &doc::resolve::ResolvedChar::bold},
    {&CharProps::bold_cs, &doc::resolve::ResolvedChar::boldCs},
    {&CharProps::italic, &doc::resolve::ResolvedChar::italic},
    {&CharProps::italic_cs, &doc::resolve::ResolvedChar::italicCs},
    {&CharProps::strike, &doc::resolve::ResolvedChar::strike},
    {&CharProps::double_strike, &doc::resolve::ResolvedChar::doubleStrike},
    {&CharProps::caps, &doc::resolve::ResolvedChar::caps},
    {&CharProps::small_caps, &doc::resolve::ResolvedChar::smallCaps},
    {&CharProps::hidden, &doc::resolve::ResolvedChar::hidden},
    {&CharProps::outline, &doc::resolve::ResolvedChar::outline},
    {&CharProps::shadow, &doc::resolve::ResolvedChar::shadow},
    {&CharProps::emboss, &doc::resolve::ResolvedChar::emboss},
    {&CharProps::engrave, &doc::resolve::ResolvedChar::engrave},
};

// Compared member by member, an effect switched on and off again left a tracked formatting
// record over text that shows as it did before.
// Whether the formatting parts `old` and `now` of one run show the same in a paragraph of the
// given style: equal once every on/off member (and the vertical alignment) that one leaves unset
// and the other sets to what the styles give anyway is dropped from both.
bool same_effect(CharProps old, CharProps now, const doc::styles::StyleSheet& styles,
                 std::optional<std::string_view> para_style) {
    // Equal records need no style lookup, which spares the resolving below in the common case.
    if (old == now) return true;
    // What the run would show with one member cleared. It resolves `now`, not `old`, so the answer
    // rests on the styles plus the run's other present members.
    auto inherited = [&](auto clear) {
        CharProps without = now;
        clear(without);
        return styles.resolve_char_in(para_style, nullptr, without);
    };
    for (const auto& m : kOnOff) {
        auto &a = old.*m.own, &b = now.*m.own;
        // Two explicit values that differ are a real change, so only a pair with exactly one side
        // set goes on. Over plain text, unset against an explicit false matches the inherited
        // false and both are cleared. In a bold style the inherited value is true, so the pair
        // stays and the records count as different.
        if (a == b || (a && b)) continue;
        if (inherited([&](CharProps& c) { c.*m.own = std::nullopt; }).*m.shown == (a ? *a : *b)) a = b = std::nullopt;
    }
    // The same test for a member with more than two values: only one side may be set, and it must
    // equal what is inherited.
    if (old.vert_align != now.vert_align && !(old.vert_align && now.vert_align) &&
        inherited([](CharProps& c) { c.vert_align.reset(); }).vertAlign ==
            (old.vert_align ? *old.vert_align : *now.vert_align))
        old.vert_align = now.vert_align = std::nullopt;
    // Whatever was not dropped, including the members outside the table such as font or size, must
    // match exactly.
    return old == now;
}

// The tracked formatting change a property record holds (the character record spells its
// fields in its own way).
const auto& fmt_change_of(const CharProps& p) { return p.fmt_change; }
// For character properties the plain overload above wins over this template, so the differently
// spelled member is never looked up here.
template <class T>
const auto& fmt_change_of(const T& p) {
    return p.fmtChange;
}

// What the property-change rule decides for one element: nothing, or its new record (none
// removes it).
template <class T>
using Decision = std::optional<std::optional<PropChange<T>>>;

// Carries one author and date through a whole comparison. It keeps references to both revision
// lists and a pointer to the style sheet, so these must outlive it. Records refer to revisions by
// index, so entries in either list must not move while it works.
class Recorder {
public:
    // Without a style sheet, back_to_start() falls back to exact equality.
    Recorder(std::string author, std::string date, const std::vector<doc::Revision>& before,
             std::vector<doc::Revision>& current, const doc::styles::StyleSheet* styles = nullptr)
        : author_(std::move(author)), date_(std::move(date)), before_(before), current_(current), styles_(styles) {}

    // The index of the revision that new records point to. It is looked up or added at the first
    // call and then remembered, so all elements changed together share one revision. Because
    // change() asks for it only when a new record is due, a comparison that finds none adds no
    // entry.
    std::uint32_t rid() {
        if (id_) return *id_;
        // Searched from the end, where the newest entries are; an existing format revision with
        // the same author and date is reused instead of doubled.
        for (std::size_t i = current_.size(); i-- > 0;) {
            const auto& r = current_[i];
            if (r.kind == doc::RevisionKind::format && r.author == author_ && r.date == date_) {
                id_ = static_cast<std::uint32_t>(i);
                return *id_;
            }
        }
        current_.push_back(doc::Revision{doc::RevisionKind::format, author_, date_, std::nullopt});
        id_ = static_cast<std::uint32_t>(current_.size() - 1);
        return *id_;
    }

    // The property-change rule for one element.
    template <class T>
    Decision<T> change(const T& before, const T& after) {
        // Only the formatting parts are compared, so a difference in the change records themselves
        // does not count as a formatting change.
        const T fb = formatting_of(before);
        const T fa = formatting_of(after);
        const auto* rb = fmt_change_of(before).get();
        const auto* ra = fmt_change_of(after).get();
        // The formatting is the same on both sides. A record that the element carries now is left
        // as it is; one that was there before and has been lost is put back.
        if (fb == fa) {
            if (ra || !rb) return Decision<T>{};
            return Decision<T>(std::in_place, *rb);
        }
        // This author already has a change pending here. The bounds test comes first because the
        // index is used to read the earlier list.
        if (rb && rb->rev < before_.size() && before_[rb->rev].author == author_) {
            if (back_to_start(rb->old, fa)) {
                // Back where this author started: the record goes.
                if (ra) return Decision<T>(std::in_place, std::nullopt);
                return Decision<T>{};
            }
            // Keeps the first starting point instead of the state just before this command. Plain
            // text made bold and then italic by one author holds a single record whose former
            // state is plain, so rejecting it undoes both steps.
            PropChange<T> candidate{rb->rev, rb->old};
            // An identical record is already there, so no decision is returned and the element
            // need not be written.
            if (ra && *ra == candidate) return Decision<T>{};
            return Decision<T>(std::in_place, std::move(candidate));
        }
        // No earlier record, or one by another author: the new record starts from the formatting
        // just before this change and takes the place of the other.
        PropChange<T> candidate{rid(), fb};
        if (ra && *ra == candidate) return Decision<T>{};
        return Decision<T>(std::in_place, std::move(candidate));
    }

    // Records the formatting changes of one paragraph in `after`.
    void para(const doc::para::Paragraph& before, doc::para::Paragraph& after) {
        // Changes are gathered first and written after the walk, since writing them can recut the
        // very runs being walked.
        struct Note {
            std::size_t start, end;
            std::optional<PropChange<CharProps>> record;
        };
        std::vector<Note> notes;
        // A view into the paragraph's own style name, so it must be dropped before the properties
        // are written further down.
        para_style_ = after.props->style ? std::optional<std::string_view>(*after.props->style) : std::nullopt;
        const auto& br = before.runs;
        const auto& ar = after.runs;
        // Walks both run lists in step, cutting the text wherever either has a boundary. Before
        // runs of 5 and 5 against after runs of 3 and 7 give the pieces 0–3, 3–5 and 5–10, each
        // with one run on either side.
        std::size_t bi = 0, ai = 0, bs = 0, as = 0;
        while (bi < br.size() && ai < ar.size()) {
            const std::size_t be = bs + br[bi].len, ae = as + ar[ai].len;
            const std::size_t lo = std::max(bs, as), hi = std::min(be, ae);
            // An empty piece has nothing to mark. Text inside this author's own tracked insertion
            // gets no formatting record, as the insertion already covers it.
            if (lo < hi && !inserted_by_author(ar[ai].props))
                if (auto d = change(*br[bi].props, *ar[ai].props)) notes.push_back({lo, hi, std::move(*d)});
            // The run that ends first moves on, or both when they end together. At least one
            // always does, so the loop ends.
            const bool next_b = ae >= be, next_a = ae <= be;
            if (next_b) bs = be, ++bi;
            if (next_a) as = ae, ++ai;
        }
        // The paragraph mark has character properties too, so it is compared while the paragraph
        // style is still set.
        auto mark = change(*before.mark, *after.mark);
        auto props = change(*before.props, *after.props);
        para_style_.reset();
        // Leaves before any write, so a paragraph without decisions is neither normalized nor
        // touched.
        if (notes.empty() && !mark && !props) return;

        doc::para::Paragraph& p = after;
        // The ranges are text offsets, not run indices, so they do not depend on how earlier calls
        // cut the runs.
        for (auto& n : notes)
            (void)p.format(n.start, n.end, [&](CharProps& c) {
                if (n.record)
                    c.fmt_change = *n.record;
                else
                    c.fmt_change.reset();
            });
        // Two levels: the outer optional says whether to write at all, the inner one whether to
        // set a record or remove it. The paragraph properties below work the same way.
        if (mark) {
            if (*mark)
                p.mark.mut().fmt_change = std::move(**mark);
            else
                p.mark.mut().fmt_change.reset();
        }
        if (props) {
            if (*props)
                p.props.mut().fmtChange = std::move(**props);
            else
                p.props.mut().fmtChange.reset();
        }
        p.normalize();
        p.touch();
    }

    // Compares two block lists of one story; `after_mut` gives the after list for writing.
    void blocks(const doc::Blocks& before, const doc::Blocks& after, doc::FunctionRef<doc::Blocks&()> after_mut,
                std::size_t depth) {
        // Blocks are paired by index, which only makes sense while both lists have the same
        // length. When a block was added or removed, nothing in this list is recorded.
        if (depth > kMaxDepth || before.size() != after.size() || before.empty()) return;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const doc::SharedBlock& b = before[i];
            const doc::SharedBlock& a = after[i];
            // Both documents still share this block, so it cannot differ. Skipping it also keeps
            // it shared.
            if (doc::SharedBlock::ptr_eq(b, a)) continue;
            if (const auto* bp = b->para()) {
                const auto* ap = a->para();
                // The run walk compares by text offset, so it needs the same text on both sides.
                if (!ap || bp->text != ap->text) continue;
                // The after block is made the document's own before it is looked at.
                para(*bp, *doc::unshare(after_mut()[i]).para());
            } else if (const auto* bt = b->table()) {
                // So is the after table.
                const auto* at = a->table();
                // Rows, like blocks, are paired by index and need equal counts. Below, a row whose
                // cell count differs is skipped on its own while the others are still compared.
                if (!at || bt->rows.size() != at->rows.size()) continue;
                auto& mine = *doc::unshare(after_mut()[i]).table();
                for (std::size_t r = 0; r < bt->rows.size(); ++r) {
                    const auto& brow = bt->rows[r];
                    auto& arow = mine.rows[r];
                    if (brow.cells.size() != arow.cells.size() || brow.cells.empty()) continue;
                    for (std::size_t c = 0; c < brow.cells.size(); ++c) {
                        doc::Blocks& cell = arow.cells[c].blocks;
                        // The table was made the document's own above, so the nested call can be
                        // handed the cell's list directly.
                        blocks(
                            brow.cells[c].blocks, std::as_const(cell), [&]() -> doc::Blocks& { return cell; },
                            depth + 1);
                    }
                }
            }
        }
    }

private:
    // Whether the formatting is back where this author's first change found it.
    template <class T>
    bool back_to_start(const T& old, const T& now) const {
        // Only character formatting has the test for equal effect; for the other property types an
        // explicit value and an unset one always differ.
        if constexpr (std::is_same_v<T, CharProps>) {
            if (styles_) return same_effect(old, now, *styles_, para_style_);
        }
        return old == now;
    }

    // The insertion index refers to the current list and is checked against its size before use.
    bool inserted_by_author(const CharProps& p) const {
        return p.ins && *p.ins < current_.size() && current_[*p.ins].author == author_;
    }

    std::string author_;
    std::string date_;
    std::optional<std::uint32_t> id_;
    const std::vector<doc::Revision>& before_;
    std::vector<doc::Revision>& current_;
    const doc::styles::StyleSheet* styles_;
    std::optional<std::string_view> para_style_;  // of the paragraph being compared
};

// The diff of two records written in the document's JSON form.
std::vector<Json> diff_values(const Json& before, const Json& after) {
    // Before {"bold": true, "size": 12} and after {"size": 14} give size 14 and then bold false,
    // which describe() turns into "Formatted: Size: 14, Not bold".
    std::vector<Json> out;
    if (!before.is_object() || !after.is_object()) return out;
    for (const auto& [name, value] : after.items()) {
        const auto it = before.find(name);
        if (it == before.end() || *it != value) out.push_back(Json{{"prop", name}, {"value", value}});
    }
    // A removed boolean is reported as false so that it reads "Not …"; other removed members
    // become null and read "(default)".
    for (const auto& [name, value] : before.items())
        if (!after.contains(name))
            out.push_back(Json{{"prop", name}, {"value", value.is_boolean() ? Json(false) : Json(nullptr)}});
    return out;
}

// Both sides go through `prepare`, which takes out what is not to be listed, above all the change
// record itself. Without a record there is nothing to compare and the list is empty.
template <class T>
std::vector<Json> diff_of(const T& props, doc::FunctionRef<T(const T&)> prepare) {
    if (!fmt_change_of(props)) return {};
    return diff_values(docjson::to_value(prepare(fmt_change_of(props)->old)), docjson::to_value(prepare(props)));
}

template <class T>
T without_record(const T& p) {
    T out = p;
    out.fmtChange.reset();
    return out;
}

// The label of a member name: "spaceBefore" → "Space before".
std::string label_of(std::string_view name) {
    std::string out;
    if (name.empty()) return out;
    auto first = base::utf8::decode(name, 0);
    {
        // The first character is upper-cased as a string because one letter can become several, as
        // "ß" becomes "SS". Eight units hold the longest such result; on failure the letter is
        // added unchanged.
        UChar src[2];
        int32_t n = 0;
        U16_APPEND_UNSAFE(src, n, first.cp);
        UChar dst[8];
        UErrorCode err = U_ZERO_ERROR;
        const int32_t len = u_strToUpper(dst, 8, src, n, "", &err);
        if (U_FAILURE(err))
            base::utf8::append(out, first.cp);
        else
            for (int32_t i = 0; i < len;) {
                UChar32 c;
                U16_NEXT(dst, i, len, c);
                base::utf8::append(out, static_cast<char32_t>(c));
            }
    }
    // Moves on by at least one byte, so a decoded length of zero cannot stall the loop.
    std::size_t at = std::max<std::size_t>(first.len, 1);
    // At most 63 characters follow the first, which bounds the label for overlong names. Each
    // capital starts a word of its own, so "boldCS" would read "Bold c s".
    for (std::size_t k = 0; k < 63 && at < name.size(); ++k) {
        auto d = base::utf8::decode(name, at);
        at += std::max<std::size_t>(d.len, 1);
        if (u_isUUppercase(static_cast<UChar32>(d.cp))) {
            out += ' ';
            base::utf8::append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(d.cp))));
        } else {
            base::utf8::append(out, d.cp);
        }
    }
    return out;
}

// Goes through UTF-16 because ICU works on it. The empty locale is ICU's root locale, so the
// result does not depend on the machine's language.
std::string lower(std::string_view text) {
    std::u16string src;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        i += std::max<std::size_t>(d.len, 1);
        UChar buf[2];
        int32_t n = 0;
        U16_APPEND_UNSAFE(buf, n, d.cp);
        src.append(reinterpret_cast<const char16_t*>(buf), static_cast<std::size_t>(n));
    }
    // Lower-casing can lengthen text, hence the room for three units per unit of input. If ICU
    // still reports an error, the text is returned as it came.
    std::u16string dst(src.size() * 3 + 1, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len =
        u_strToLower(reinterpret_cast<UChar*>(dst.data()), static_cast<int32_t>(dst.size()),
                     reinterpret_cast<const UChar*>(src.data()), static_cast<int32_t>(src.size()), "", &err);
    if (U_FAILURE(err)) return std::string(text);
    std::string out;
    for (int32_t i = 0; i < len;) {
        UChar32 c;
        U16_NEXT(dst.data(), i, len, c);
        base::utf8::append(out, static_cast<char32_t>(c));
    }
    return out;
}

// Two decimals at most, without trailing zeros: 12 gives "12.00" and then "12", and 12.5 gives
// "12.5". The zeros stop at the point, so 10 stays "10". Infinity and NaN read as 0.
std::string number_text(double v) {
    if (!std::isfinite(v)) v = 0;
    std::string s = fmt::format("{:.2f}", v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string phrase(const Json& item) {
    std::string label;
    if (item.is_object())
        if (auto it = item.find("prop"); it != item.end() && it->is_string())
            label = label_of(it->get_ref<const std::string&>());
    // An item without a value is treated like one with null and reads "(default)".
    Json value = nullptr;
    if (item.is_object())
        if (auto it = item.find("value"); it != item.end()) value = *it;
    if (value.is_null()) return label + ": (default)";
    if (value.is_boolean()) return value.get<bool>() ? label : "Not " + lower(label);
    if (value.is_number()) return label + ": " + number_text(value.get<double>());
    if (value.is_string()) return label + ": " + value.get<std::string>();
    // Arrays and objects have no wording of their own and appear as JSON text.
    return label + ": " + value.dump();
}

// Whether the table holds a table, row, cell or section record, itself or in a nested table
// (to the depth limit).
bool has_container_records(const doc::table::Table& t, std::size_t depth);

// Calls the table overload and is called by it, so that one is declared first. Depth is counted as
// in resolve_containers(), so both stop at the same level.
bool has_container_records(const doc::Blocks& blocks, std::size_t depth) {
    if (depth > kMaxDepth) return false;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            if (p->section && p->section->fmtChange) return true;
        } else if (const auto* t = b->table()) {
            if (has_container_records(*t, depth)) return true;
        }
    }
    return false;
}

bool has_container_records(const doc::table::Table& t, std::size_t depth) {
    if (t.props->fmtChange) return true;
    for (const auto& row : t.rows) {
        // Row insertion and deletion marks count as well. resolve_containers() settles them behind
        // this test, and a table holding nothing else would otherwise be passed over.
        if (row.props->fmtChange || row.props->ins || row.props->del) return true;
        for (const auto& cell : row.cells)
            if (cell.props->fmtChange || has_container_records(cell.blocks, depth + 1)) return true;
    }
    return false;
}

}  // namespace

void record(Session& s, std::string_view id, const doc::Document& before) {
    if (!s.doc.settings.trackChanges || !s.prefs.markup.trackFormatting) return;
    // Accepting keeps the formatting and drops the record, which change() would answer by putting
    // the record back. These commands must therefore not reach the recorder.
    if (id.starts_with("review.accept") || id.starts_with("review.reject") || id == "edit.undo" || id == "edit.redo" ||
        id == "review.compare" || id == "review.combine" || id.starts_with("file."))
        return;
    // The time is taken once, so every record of this command falls under one revision.
    Recorder rec(s.author, now_iso(), before.revisions, s.doc.revisions, &s.doc.styles);
    rec.blocks(
        before.body, std::as_const(s.doc).body, [&]() -> doc::Blocks& { return s.doc.body; }, 0);
    // Parts are matched by id. One that the command removed is skipped, and one that it added has
    // no earlier state to compare with.
    for (const auto& [part_id, part] : before.parts) {
        auto it = s.doc.parts.find(part_id);
        if (it == s.doc.parts.end()) continue;
        const doc::Blocks& after = it->second.blocks;
        rec.blocks(
            part.blocks, after, [&]() -> doc::Blocks& { return s.doc.parts.find(part_id)->second.blocks; }, 0);
    }
}

void compare_formatting(const doc::para::Paragraph& original, doc::para::Paragraph& revised,
                        std::vector<doc::Revision>& revisions, std::string_view author, std::string_view date) {
    // With no earlier revisions, no record counts as the author's own, so each difference starts
    // from the original's formatting. No style sheet is given either, so an explicit off and an
    // unset member differ here. The list is held by reference and must stay alive until the
    // comparison is done.
    const std::vector<doc::Revision> none;
    Recorder rec(std::string(author), std::string(date), none, revisions);
    rec.para(original, revised);
}

std::vector<Json> char_diff(const CharProps& props) {
    return diff_of<CharProps>(props, [](const CharProps& p) { return p.formatting(); });
}
std::vector<Json> para_diff(const ParaProps& props) {
    return diff_of<ParaProps>(props, [](const ParaProps& p) { return p.formatting(); });
}
std::vector<Json> table_diff(const doc::props::TableProps& props) {
    return diff_of<doc::props::TableProps>(props, [](const doc::props::TableProps& p) { return without_record(p); });
}
std::vector<Json> row_diff(const doc::props::RowProps& props) {
    // A tracked insertion or deletion of the row is a change of its own, not formatting.
    return diff_of<doc::props::RowProps>(props, [](const doc::props::RowProps& p) {
        auto out = without_record(p);
        out.ins.reset();
        out.del.reset();
        return out;
    });
}
std::vector<Json> cell_diff(const doc::props::CellProps& props) {
    return diff_of<doc::props::CellProps>(props, [](const doc::props::CellProps& p) { return without_record(p); });
}
std::vector<Json> section_diff(const doc::section::SectionProps& props) {
    return diff_of<doc::section::SectionProps>(props, [](const doc::section::SectionProps& p) {
        auto out = without_record(p);
        // resolve_section() leaves these references alone, so listing them would announce a change
        // that rejecting does not bring back.
        out.headers = {};
        out.footers = {};
        return out;
    });
}

std::string describe(const std::vector<Json>& items) {
    if (items.empty()) return "Formatted";
    std::string out = "Formatted: ";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += phrase(items[i]);
    }
    return out;
}

void resolve_char(CharProps& props, bool accept) {
    if (!props.fmt_change) return;
    // The record lives inside the properties that are about to be overwritten, so it is moved out
    // first.
    auto change = std::move(*props.fmt_change);
    props.fmt_change.reset();
    if (accept) return;
    CharProps restored = change.old.formatting();
    // The link and the insertion and deletion marks are not part of the formatting. They come from
    // the present run, so rejecting a formatting change inside a tracked insertion leaves the
    // insertion pending.
    restored.link = std::move(props.link);
    restored.ins = props.ins;
    restored.del = props.del;
    props = std::move(restored);
}

void resolve_para(ParaProps& props, bool accept) {
    props.numChange.reset();
    if (!props.fmtChange) return;
    auto change = std::move(*props.fmtChange);
    props.fmtChange.reset();
    if (accept) return;
    props = change.old.formatting();
}

namespace {
template <class T>
void resolve_whole(T& props, bool accept) {
    if (!props.fmtChange) return;
    auto change = std::move(*props.fmtChange);
    props.fmtChange.reset();
    if (accept) return;
    props = std::move(change.old);
    // The former properties may hold a record of their own; clearing it leaves the element without
    // one on this path too.
    props.fmtChange.reset();
}
}  // namespace

void resolve_row(doc::table::Row& row, bool accept) {
    // Tested before mut(), so a row without a record is not opened for writing. Cells and tables
    // do the same.
    if (row.props->fmtChange) resolve_whole(row.props.mut(), accept);
}
void resolve_cell(doc::table::Cell& cell, bool accept) {
    if (cell.props->fmtChange) resolve_whole(cell.props.mut(), accept);
}
void resolve_table(doc::table::Table& table, bool accept) {
    if (table.props->fmtChange) resolve_whole(table.props.mut(), accept);
}

void resolve_section(doc::section::SectionProps& props, bool accept) {
    if (!props.fmtChange) return;
    auto change = std::move(*props.fmtChange);
    props.fmtChange.reset();
    if (accept) return;
    // Set aside before the former properties replace everything, since those carry their own
    // references.
    auto headers = props.headers;
    auto footers = props.footers;
    props = std::move(change.old);
    props.headers = std::move(headers);
    props.footers = std::move(footers);
    props.fmtChange.reset();
}

void resolve_containers(doc::Blocks& blocks, bool accept, std::size_t depth) {
    if (depth > kMaxDepth || blocks.empty()) return;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Looked at through a const view first; a block is unshared only once something in it has
        // to change.
        const doc::Block& peek = *std::as_const(blocks)[i];
        if (const auto* p = peek.para()) {
            if (!p->section || !p->section->fmtChange) continue;
            auto& para = *doc::unshare(blocks[i]).para();
            resolve_section(*para.section, accept);
            para.touch();
        } else if (const auto* table = peek.table()) {
            // A table without records is left shared: copied on every Accept All or Reject All,
            // each kept by its undo step, the tables of a 3,000-page document with 1,500 of them
            // took 4.5 MB more each time (peak 179 MB to 188 MB after two, +5 %).
            if (!has_container_records(*table, depth)) continue;
            auto& t = *doc::unshare(blocks[i]).table();
            resolve_table(t, accept);
            for (auto& row : t.rows) {
                resolve_row(row, accept);
                for (auto& cell : row.cells) {
                    resolve_cell(cell, accept);
                    // Nested lists are settled before any row is taken out below, so the loops
                    // never run over rows that are being erased.
                    resolve_containers(cell.blocks, accept, depth + 1);
                }
            }
            // A tracked row deletion accepted, or a tracked row insertion rejected, takes the row
            // away; the other mark just goes. A table left without rows goes with them. Left to
            // its text, such a row would stay behind in the table, emptied.
            std::erase_if(t.rows, [&](const doc::table::Row& row) {
                return accept ? row.props->del.has_value() : row.props->ins.has_value();
            });
            for (auto& row : t.rows) {
                row.props.mut().ins.reset();
                row.props.mut().del.reset();
            }
            if (t.rows.empty()) {
                // The next block slides into this index, so the index steps back to meet the
                // loop's increment. At 0 the unsigned value wraps around and the increment brings
                // it back to 0.
                blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
                --i;
            }
        }
    }
}

}  // namespace quirewell::engine::cmd::fmt_revisions
