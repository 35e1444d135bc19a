// Content controls: their properties and block-level controls around blocks.
#include <charconv>
#include <tuple>
#include <utility>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "docx/common/text_util.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

using doc::control::ContentControl;
using doc::control::ControlKind;
using doc::control::ControlLock;

namespace sdt {

// Attribute text with control characters and U+FFFC dropped, at most 1,024 characters.
std::string clean(std::optional<std::string_view> v) {
    std::string out;
    if (!v) return out;
    // Only kept characters count toward the limit, so dropped ones use up none of it. The limit is
    // in characters, and the byte length may be larger.
    std::size_t count = 0;
    for (std::size_t i = 0; i < v->size() && count < 1024;) {
        auto d = base::utf8::decode(*v, i);
        // A step of at least one byte keeps the loop moving even if the decoder reports a length
        // of zero.
        std::size_t len = std::max<std::size_t>(1, d.len);
        if (!(d.cp < 0x20 || (d.cp >= 0x7F && d.cp <= 0x9F) || d.cp == 0xFFFC)) {
            out.append(v->substr(i, len));
            ++count;
        }
        i += len;
    }
    return out;
}

// Reads an on/off element that is known to exist. With no value attribute under any of the three
// prefixes the element counts as on, so callers must test for a missing element themselves. Any
// value other than "false", "off" or "0" is also on.
bool on(const El& el) {
    auto v = el.attr("w:val");
    if (!v) v = el.attr("w14:val");
    if (!v) v = el.attr("w15:val");
    if (!v) return true;
    return !(*v == "false" || *v == "off" || *v == "0");
}

// Accepts a whole signed decimal number or nothing: " +12 " gives 12 and "-7" gives -7, while
// "12a", "+" and the empty string give no id.
std::optional<std::int64_t> parse_id(std::string_view s) {
    s = base::trim_white_space(s);
    // One optional sign: after a "+" only digits may follow.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // from_chars takes a minus sign itself but no plus, so the plus is removed by hand.
        // Without this test "+-5" would then be read as -5.
        if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Both checks are needed: the error code catches a missing number or one too large for 64
    // bits, the end pointer catches trailing characters.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Returns the character and font for one checkbox state. The character is written in hexadecimal,
// so "2612" becomes 0x2612. An unusable code leaves the fallback character but still keeps the
// font given with it.
std::pair<char32_t, std::string> symbol(const El* el, char32_t fallback) {
    if (!el) return {fallback, std::string()};
    std::string_view v = el->attr("w14:val").value_or("");
    v = base::trim_white_space(v);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    char32_t ch = fallback;
    std::uint32_t cp = 0;
    // Eight hexadecimal digits are the most that fit into the 32-bit value.
    if (!v.empty() && v.size() <= 8) {
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), cp, 16);
        // Surrogates and values above 0x10FFFF are no Unicode scalar values and could not be
        // encoded as UTF-8.
        bool scalar = cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ec == std::errc() && p == v.data() + v.size() && scalar && cp >= 0x20 && cp != 0xFFFC) ch = cp;
    }
    return {ch, clean(el->attr("w14:font"))};
}

// Builds the control from its property elements in document order. Each kind element replaces the
// kind set before it, along with its details. With no property element the result is a default
// control with only the block flag set.
ContentControl sdt_pr(const El* pr, bool block) {
    ContentControl c;
    c.block = block;
    if (!pr) return c;
    std::size_t extra_bytes = 0;
    // Passing null through lets a lookup of an optional child go straight into clean, which turns
    // the missing value into an empty string.
    auto val = [](const El* e) { return e ? e->attr("w:val") : std::nullopt; };
    for (const El* ch : pr->els()) {
        std::string_view n = ch->name;
        if (n == "w:id")
            c.id = parse_id(ch->attr("w:val").value_or(""));
        else if (n == "w:tag")
            c.tag = clean(val(ch));
        else if (n == "w:alias")
            c.title = clean(val(ch));
        else if (n == "w:rPr")
            c.rprXml = ch->to_xml();
        else if (n == "w:lock") {
            auto v = val(ch).value_or("");
            // A missing or unknown lock value is treated as unlocked.
            c.lock = v == "sdtLocked"          ? ControlLock::sdtLocked
                     : v == "contentLocked"    ? ControlLock::contentLocked
                     : v == "sdtContentLocked" ? ControlLock::sdtContentLocked
                                               : ControlLock::unlocked;
        } else if (n == "w:placeholder")
            c.placeholder = clean(val(ch->child("w:docPart")));
        else if (n == "w:showingPlcHdr")
            c.showingPlaceholder = on(*ch);
        else if (n == "w:temporary")
            c.temporary = on(*ch);
        else if (n == "w:richText")
            c.kind = ControlKind::richText;
        else if (n == "w:text") {
            auto& k = c.kind.v.emplace<ControlKind::Text>();
            auto m = ch->attr("w:multiLine");
            // Here a missing attribute means false, the opposite of on(), where a missing value
            // means true.
            k.multiLine = m && !(*m == "false" || *m == "off" || *m == "0");
        } else if (n == "w14:checkbox") {
            auto& k = c.kind.v.emplace<ControlKind::CheckBox>();
            const El* checked = ch->child("w14:checked");
            // A missing element is unchecked, but one that is present without a value is checked.
            k.checked = checked && on(*checked);
            std::tie(k.checkedChar, k.checkedFont) = symbol(ch->child("w14:checkedState"), 0x2612);
            std::tie(k.uncheckedChar, k.uncheckedFont) = symbol(ch->child("w14:uncheckedState"), 0x2610);
        } else if (n == "w:comboBox" || n == "w:dropDownList") {
            c.kind = n == "w:comboBox" ? ControlKind::comboBox : ControlKind::dropDown;
            // The dereference relies on the line above having just set one of the two kinds that
            // have entries.
            ControlKind::Entries& k = *c.kind.entries();
            for (const El* item : ch->children("w:listItem")) {
                if (k.items.size() >= 1000) break;
                // An item without a display text shows its value; the empty text would leave a blank
                // entry in the list that the user cannot tell from the others.
                const auto display = item->attr("w:displayText");
                std::string value = clean(item->attr("w:value"));
                // Braced initialisers are evaluated left to right, so the value is copied for the
                // display text before it is moved from. Swapping the two would break that.
                k.items.push_back({display ? clean(display) : value, std::move(value)});
            }
            k.lastValue = clean(ch->attr("w:lastValue"));
        } else if (n == "w:date") {
            auto& k = c.kind.v.emplace<ControlKind::Date>();
            k.fullDate = clean(ch->attr("w:fullDate"));
            k.format = clean(val(ch->child("w:dateFormat")));
            k.lid = clean(val(ch->child("w:lid")));
            k.calendar = clean(val(ch->child("w:calendar")));
            k.storeAs = clean(val(ch->child("w:storeMappedDataAs")));
        } else if (n == "w:picture")
            c.kind = ControlKind::picture;
        else if (n == "w:docPartObj" || n == "w:docPartList") {
            auto& k = c.kind.v.emplace<ControlKind::Gallery>();
            k.list = n == "w:docPartList";
            k.gallery = clean(val(ch->child("w:docPartGallery")));
            k.category = clean(val(ch->child("w:docPartCategory")));
            const El* unique = ch->child("w:docPartUnique");
            k.unique = unique && on(*unique);
        } else if (n == "w15:repeatingSection") {
            auto& k = c.kind.v.emplace<ControlKind::RepeatingSection>();
            const El* t = ch->child("w15:sectionTitle");
            k.title = clean(t ? (t->attr("w:val") ? t->attr("w:val") : t->attr("w15:val")) : std::nullopt);
            const El* fixed = ch->child("w15:doNotAllowInsertDeleteSection");
            k.noInsertDelete = fixed && on(*fixed);
        } else if (n == "w15:repeatingSectionItem")
            c.kind = ControlKind::repeatingSectionItem;
        else {
            std::string xml = ch->to_xml();
            // The limit covers all unrecognised elements together. One that does not fit is
            // skipped whole, and a later, smaller one may still be kept: after 60,000 bytes, one
            // of 10,000 is dropped but one of 5,000 goes in.
            if (extra_bytes + xml.size() <= 65536) {
                extra_bytes += xml.size();
                c.extra.push_back(std::move(xml));
            }
        }
    }
    return c;
}

std::string sdt_end_pr(const El* end) {
    if (!end) return {};
    std::string xml = end->to_xml();
    // Oversized XML is dropped as a whole, since a cut-off piece would no longer be well formed.
    return xml.size() <= 65536 ? xml : std::string();
}

// Whether the control is a contents building block (not a list), which is dissolved. The kind
// read last decides: a later kind element replaces the gallery.
bool is_contents_gallery(const ContentControl& c) {
    const auto* g = c.kind.as<ControlKind::Gallery>();
    return g && !g->list && g->gallery == "Table of Contents";
}

}  // namespace sdt

ContentControl Reader::read_control(const El* sdt_pr, bool block) { return sdt::sdt_pr(sdt_pr, block); }

void Reader::read_end_pr(ContentControl& control, const El* end_pr) { control.endPrXml = sdt::sdt_end_pr(end_pr); }

// Reads the content into a list of its own, so that the control can be attached to its first and
// last block before the blocks move to the output. Without a content element nothing is added.
void Reader::read_block_sdt(StoryCtx& ctx, const El& el, const Rels& rels, doc::Blocks& out, int depth) {
    const El* content = el.child("w:sdtContent");
    if (!content) return;
    const El* pr = el.child("w:sdtPr");
    ContentControl control = read_control(pr, true);
    read_end_pr(control, el.child("w:sdtEndPr"));
    doc::Blocks blocks;
    read_blocks(ctx, *content, rels, blocks, depth + 1);
    if (sdt::is_contents_gallery(control)) {
        // The recorded range is half-open and indexes the body: three blocks added after five give
        // 5 and 8. Blocks going to another list are moved there too, but no range is recorded.
        std::size_t first = out.size();
        for (auto& b : blocks) out.push_back(std::move(b));
        if (&out == &doc.body && out.size() > first)
            dissolved_contents.push_back({std::move(control), first, out.size()});
        return;
    }
    // The boundaries are stored on blocks, so a control without blocks has nothing to carry it and
    // is dropped.
    if (blocks.empty()) return;
    // This must happen before mark_control, which copies the control and inserts an object into
    // the same paragraph.
    if (control.showingPlaceholder)
        if (const auto* p = blocks.front()->para()) control.placeholderText = story::placeholder_of(p->plain_text());
    mark_control(blocks, 0, blocks.size(), control);
    for (auto& b : blocks) out.push_back(std::move(b));
}

// Puts the start of the control on the first block and its end on the last, which may be the same
// block. Tables keep a list of opened controls and a count of closed ones; paragraphs get objects
// in their text.
void Reader::mark_control(doc::Blocks& blocks, std::size_t first, std::size_t end, const ContentControl& control) {
    if (first >= end || end > blocks.size()) return;
    {
        doc::Block& b = doc::unshare(blocks[first]);
        if (auto* t = b.table()) {
            // Nested content is marked before the control around it, so inserting at the front
            // lists the outer control before the inner one. Inserting at position 0 of a paragraph
            // has the same effect.
            t->controls.open.insert(t->controls.open.begin(), control);
        } else if (auto* p = b.para()) {
            // The start takes the formatting of the first run that has text, or of the paragraph
            // mark if there is none.
            CharProps props = p->mark;
            for (const auto& r : p->runs)
                if (r.len > 0) {
                    props = r.props;
                    break;
                }
            // The boundary is no part of a tracked change of the text beside it: rejecting an
            // insertion there must not take the control's start with it.
            props.ins.reset();
            props.del.reset();
            (void)p->insert_object(0, doc::para::obj::ControlStart{control}, props);
        }
    }
    {
        // The block is fetched again so that, with a single block, the end is added to the
        // paragraph as already changed by the start.
        doc::Block& b = doc::unshare(blocks[end - 1]);
        if (auto* t = b.table()) {
            // The count stops at its maximum, because wrapping to zero would lose all the
            // closings.
            if (t->controls.close < 4294967295u) ++t->controls.close;
        } else if (auto* p = b.para()) {
            CharProps props = p->runs.empty() ? p->mark : p->runs.back().props;
            props.ins.reset();
            props.del.reset();
            (void)p->insert_object(p->text.size(), doc::para::obj::ControlEnd{}, props);
        }
    }
}

// Reads a control inside a paragraph by pushing a start object, the content and an end object in
// that order onto the same builder.
void Reader::read_inline_sdt(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const RunCtx& run, int depth) {
    const El* content = el.child("w:sdtContent");
    if (!content) return;
    ContentControl control = read_control(el.child("w:sdtPr"), false);
    read_end_pr(control, el.child("w:sdtEndPr"));
    const El* rpr = content->find("w:rPr");
    CharProps start = rpr ? CharProps(run_props(*rpr, run)) : run_props_none(run);
    // Taken before the push, this index finds the start object again after the content has added
    // objects of its own.
    std::size_t obj_index = pb.objects.size();
    bool showing = control.showingPlaceholder;
    pb.push_obj(doc::para::obj::ControlStart{control}, start);
    // Measured after the start object is pushed, so the text from here on belongs to the content
    // alone.
    std::size_t content_start = pb.text.size();
    read_inline_children(ctx, pb, *content, rels, run, depth + 1);
    if (showing) {
        std::string added;
        if (base::utf8::is_boundary(pb.text, content_start)) {
            added = pb.text.substr(content_start);
            std::string stripped;
            for (std::size_t i = 0; i < added.size();) {
                // These three bytes are U+FFFC in UTF-8, the character that clean also drops. It
                // is no part of the visible placeholder, so "A", U+FFFC, "B" becomes "AB".
                if (added.compare(i, 3, "\xEF\xBF\xBC") == 0) {
                    i += 3;
                    continue;
                }
                stripped += added[i++];
            }
            added = std::move(stripped);
        }
        // The placeholder text is known only once the content is read, so it is written into the
        // control held by the start object already pushed.
        if (auto* s = pb.objects[obj_index].as<doc::para::obj::ControlStart>())
            s->control->placeholderText = story::placeholder_of(added);
    }
    // The end takes the formatting of the last run, or that of the start if there are no runs.
    CharProps end = pb.runs.empty() ? start : *pb.runs.back().props;
    pb.push_obj(doc::para::obj::ControlEnd{}, end);
}

}  // namespace quirewell::docx::read
