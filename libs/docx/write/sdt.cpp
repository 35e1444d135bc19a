// Content controls: where each control of a block list opens and closes, around whole blocks or
// around runs inside one paragraph, and the opening "w:sdt" with its properties.
#include "docx/write/sdt.hpp"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "doc/control/ranges.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write::sdt {

using doc::control::ContentControl;
using doc::control::ControlKind;

namespace {

// U+FFFC in UTF-8, three bytes long. The loops below step by that size, so the text they scan must
// be placeholders back to back.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";

// Only control starts stand before the offset.
bool only_starts_before(const doc::para::Paragraph& p, std::size_t offset) {
    if (offset > p.text.size() || !p.is_boundary(offset)) return false;
    // For offset 6 the placeholders at 0 and 3 must both be control starts; a single ordinary
    // character gives false. Offset 0 runs no step and gives true.
    for (std::size_t i = 0; i < offset; i += kPlaceholder.size()) {
        if (p.text.compare(i, kPlaceholder.size(), kPlaceholder) != 0) return false;
        const doc::para::InlineObject* o = p.object_at(i);
        if (!o || !o->is<doc::para::obj::ControlStart>()) return false;
    }
    return true;
}

// Only control ends stand after the placeholder at the offset.
bool only_ends_after(const doc::para::Paragraph& p, std::size_t offset) {
    // The offset is that of the end mark itself, so the check begins three bytes later. If the
    // mark is the last thing in the paragraph, nothing is left to check and the result is true.
    std::size_t from = offset + kPlaceholder.size();
    if (from > p.text.size() || !p.is_boundary(from)) return false;
    for (std::size_t i = from; i < p.text.size(); i += kPlaceholder.size()) {
        if (p.text.compare(i, kPlaceholder.size(), kPlaceholder) != 0) return false;
        const doc::para::InlineObject* o = p.object_at(i);
        if (!o || !o->is<doc::para::obj::ControlEnd>()) return false;
    }
    return true;
}

bool starts_with_tag(std::string_view text, std::string_view tag) {
    // A character must follow the tag and end the name, so that a longer element name with the
    // same beginning does not match. Text that is just the tag gives false.
    if (text.size() <= tag.size() || text.compare(0, tag.size(), tag) != 0) return false;
    char c = text[tag.size()];
    return c == ' ' || c == '/' || c == '>';
}

// Splits the carried extras in two for open: these go before the element of the control's kind,
// the others after it.
bool binding_like(std::string_view extra) {
    return starts_with_tag(extra, "<w:dataBinding") || starts_with_tag(extra, "<w:label") ||
           starts_with_tag(extra, "<w:tabIndex");
}

std::string code_point(char32_t c) {
    char buf[16];
    // Pads to four digits but does not cut longer values: U+2612 gives "2612" and U+1F5F9 gives
    // "1F5F9".
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
    return buf;
}

}  // namespace

// Pairs the control events, finds each pair's parent, decides whether it stands around blocks or
// inside a paragraph, then records it in the plan. The plan holds pointers to the controls, so it
// must not outlive them.
Plan plan(const doc::Blocks& blocks) {
    Plan out;
    out.opens.resize(blocks.size());
    out.closes.assign(blocks.size(), 0);
    std::vector<doc::control::ControlEvent> events = doc::control::control_events(blocks);
    doc::control::Pairing pairing = doc::control::pair_events(events);
    // opens and closes already have one entry per block here, so a caller can index them even when
    // there are no controls.
    if (pairing.pairs.empty()) return out;

    struct P {
        std::size_t start = 0;
        std::size_t end = 0;
        std::optional<std::size_t> parent;
        bool block = true;
        std::size_t start_block = 0;
        std::size_t end_block = 0;
    };
    std::vector<P> pairs;
    for (const auto& [s, e, depth] : pairing.pairs) {
        (void)depth;
        if (s >= events.size() || e >= events.size()) continue;
        P pr;
        pr.start = s;
        pr.end = e;
        pairs.push_back(pr);
    }
    // Ordered by start, a parent comes before its children. The parent search, the block decision
    // and the outermost-first order of opens all rely on this.
    std::sort(pairs.begin(), pairs.end(),
              [](const P& a, const P& b) { return std::tie(a.start, a.end) < std::tie(b.start, b.end); });

    // Holds the pairs that may still enclose the next one. For (0,5), (1,2), (3,4), the pair (1,2)
    // is dropped on reaching (3,4), whose parent is then (0,5).
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        while (!stack.empty() && pairs[stack.back()].end < pairs[i].start) stack.pop_back();
        if (!stack.empty()) pairs[i].parent = stack.back();
        stack.push_back(i);
    }

    for (P& pr : pairs) {
        const auto& s = events[pr.start];
        const auto& e = events[pr.end];
        pr.start_block = s.block;
        pr.end_block = e.block;
        // Pairs that use a wrapper event or span several blocks skip the tests below and keep the
        // default, block level.
        bool inline_pair = !s.wrapper && !e.wrapper && s.block == e.block;
        if (!inline_pair) continue;
        // The parent comes earlier in the list, so its level is already final. A child of a
        // run-level control must be run-level too, since a control around the paragraph cannot sit
        // inside one within it.
        bool block = !pr.parent || pairs[*pr.parent].block;
        block = block && s.control && s.control->block;
        const doc::para::Paragraph* p = s.block < blocks.size() ? blocks[s.block]->para() : nullptr;
        // The control may move outside the paragraph only if it covers all of its content; text
        // before the start or after the end would otherwise be drawn into it.
        block = block && p && only_starts_before(*p, s.offset) && only_ends_after(*p, e.offset);
        pr.block = block;
    }

    for (P& l : pairs) {
        if (!l.block) continue;
        for (const P& m : pairs) {
            if (&m == &l || !m.block) continue;
            // Here m ends before l starts, yet both touch the same block, so l would open before
            // that block and m close after it, crossing each other. If m ends in block 2 and l
            // covers 2 to 4, l opens before block 3 instead. The start never passes l's own end
            // block.
            if (m.end < l.start && m.end_block == l.start_block) {
                l.start_block = std::min(l.end_block, l.start_block + 1);
                break;
            }
        }
    }

    for (const P& pr : pairs) {
        const auto& s = events[pr.start];
        const auto& e = events[pr.end];
        if (pr.block) {
            // Skips the opening and the closing together, so that the two stay balanced over the
            // whole list.
            if (!s.control || pr.start_block >= blocks.size() || pr.end_block >= blocks.size()) continue;
            out.opens[pr.start_block].push_back(s.control);
            ++out.closes[pr.end_block];
        } else {
            // Start and end are recorded as a pair, so a run-level control is never left half
            // written.
            out.inline_.insert({s.block, s.offset});
            out.inline_.insert({e.block, e.offset});
        }
    }
    return out;
}

std::vector<std::size_t> Plan::inline_in(std::size_t block) const {
    std::vector<std::size_t> out;
    // The set sorts by block and then by offset, so the entries of one block lie together,
    // starting at the first one not below {block, 0}.
    for (auto it = inline_.lower_bound({block, 0}); it != inline_.end() && it->first == block; ++it)
        out.push_back(it->second);
    return out;
}

// Closes w:sdtPr itself but leaves w:sdt and w:sdtContent open; the caller writes the content and
// closes both.
void open(W& w, const ContentControl& c) {
    w.open("w:sdt").open("w:sdtPr");
    // Carried markup that could not stand in the part is left out.
    if (fits_story(c.rprXml)) w.raw(c.rprXml);
    if (!c.title.empty()) w.val("w:alias", c.title);
    if (!c.tag.empty()) w.val("w:tag", c.tag);
    if (c.id) w.val("w:id", std::to_string(*c.id));
    switch (c.lock) {
    case doc::control::ControlLock::sdtLocked:
        w.val("w:lock", "sdtLocked");
        break;
    case doc::control::ControlLock::contentLocked:
        w.val("w:lock", "contentLocked");
        break;
    case doc::control::ControlLock::sdtContentLocked:
        w.val("w:lock", "sdtContentLocked");
        break;
    case doc::control::ControlLock::unlocked:
        break;
    }
    if (!c.placeholder.empty()) w.open("w:placeholder").val("w:docPart", c.placeholder).close("w:placeholder");
    if (c.temporary) w.empty("w:temporary");
    if (c.showingPlaceholder) w.empty("w:showingPlcHdr");
    for (const std::string& x : c.extra)
        if (binding_like(x) && fits_story(x)) w.raw(x);
    const ControlKind& k = c.kind;
    auto symbol = [&](std::string_view name, char32_t ch, const std::string& font) {
        Attrs a{{"w14:val", code_point(ch)}};
        if (!font.empty()) a.emplace_back("w14:font", font);
        w.empty(name, a);
    };
    auto list = [&](std::string_view name) {
        // Dereferenced without a check, so this helper may be called only for kinds that have
        // entries, as the combo box and drop-down cases do.
        const ControlKind::Entries& e = *k.entries();
        Attrs a;
        if (!e.lastValue.empty()) a.emplace_back("w:lastValue", e.lastValue);
        w.open(name, a);
        // An item without a value takes its display text: display "Red" with an empty value writes
        // "Red" for both.
        for (const doc::control::ListItem& item : e.items)
            w.empty("w:listItem",
                    {{"w:displayText", item.display}, {"w:value", item.value.empty() ? item.display : item.value}});
        w.close(name);
    };
    auto val_if = [&](std::string_view name, const std::string& v) {
        if (!v.empty()) w.val(name, v);
    };
    // Each case dereferences as<> for the type just matched, so the type named in a case and the
    // one in its as<> must be changed together. Rich text writes no element of its own.
    switch (k.type()) {
    case ControlKind::richText:
        break;
    case ControlKind::text:
        if (k.as<ControlKind::Text>()->multiLine)
            w.empty("w:text", {{"w:multiLine", "1"}});
        else
            w.empty("w:text");
        break;
    case ControlKind::checkBox: {
        const auto& b = *k.as<ControlKind::CheckBox>();
        w.open("w14:checkbox");
        w.empty("w14:checked", {{"w14:val", b.checked ? "1" : "0"}});
        symbol("w14:checkedState", b.checkedChar, b.checkedFont);
        symbol("w14:uncheckedState", b.uncheckedChar, b.uncheckedFont);
        w.close("w14:checkbox");
        break;
    }
    case ControlKind::comboBox:
        list("w:comboBox");
        break;
    case ControlKind::dropDown:
        list("w:dropDownList");
        break;
    case ControlKind::date: {
        const auto& d = *k.as<ControlKind::Date>();
        Attrs a;
        if (!d.fullDate.empty()) a.emplace_back("w:fullDate", d.fullDate);
        w.open("w:date", a);
        val_if("w:dateFormat", d.format);
        val_if("w:lid", d.lid);
        val_if("w:storeMappedDataAs", d.storeAs);
        val_if("w:calendar", d.calendar);
        w.close("w:date");
        break;
    }
    case ControlKind::picture:
        w.empty("w:picture");
        break;
    case ControlKind::Type::gallery: {
        const auto& g = *k.as<ControlKind::Gallery>();
        std::string_view name = g.list ? "w:docPartList" : "w:docPartObj";
        w.open(name);
        val_if("w:docPartGallery", g.gallery);
        val_if("w:docPartCategory", g.category);
        if (g.unique) w.empty("w:docPartUnique");
        w.close(name);
        break;
    }
    case ControlKind::repeatingSection: {
        const auto& r = *k.as<ControlKind::RepeatingSection>();
        w.open("w15:repeatingSection");
        val_if("w15:sectionTitle", r.title);
        if (r.noInsertDelete) w.empty("w15:doNotAllowInsertDeleteSection");
        w.close("w15:repeatingSection");
        break;
    }
    case ControlKind::repeatingSectionItem:
        w.empty("w15:repeatingSectionItem");
        break;
    }
    // Takes exactly the extras the earlier loop passed over, so none is written twice. Those that
    // do not fit the story are dropped in both loops.
    for (const std::string& x : c.extra)
        if (!binding_like(x) && fits_story(x)) w.raw(x);
    w.close("w:sdtPr");
    // The end properties belong between w:sdtPr and w:sdtContent, hence after the one is closed
    // and before the other is opened.
    if (fits_story(c.endPrXml)) w.raw(c.endPrXml);
    w.open("w:sdtContent");
}

}  // namespace quirewell::docx::write::sdt
