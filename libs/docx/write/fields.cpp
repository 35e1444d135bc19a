// Inline marks of a paragraph: fields, the contents field, note references, bookmarks, comment
// and permission ranges, phonetic guides and carried markup.
#include <algorithm>
#include <cmath>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/eq/eq_field.hpp"
#include "doc/styles/resolve.hpp"
#include "docx/common/container.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/math.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

using doc::props::CharProps;
namespace para = doc::para;
namespace obj = doc::para::obj;

namespace {

// Replies to replies are written beside their thread's marks to this depth.
constexpr int kMaxReplyDepth = 64;

// Word counts these sizes in half points: 10.5 gives "21". The result lies between "2" and "3168",
// and the fallback replaces only a value that is not finite.
std::string half_points(float pt, float fallback) {
    if (!std::isfinite(pt)) pt = fallback;
    pt = std::clamp(pt, 1.0f, 1584.0f);
    return std::to_string(std::lround(static_cast<double>(pt) * 2));
}

}  // namespace

// Accepts "TOC" alone or followed by switches, in either case and with white space around it;
// "TOCX" is refused.
bool is_toc(std::string_view instr) {
    std::string_view s = base::trim_white_space(instr);
    if (s.size() < 3 || !ascii_iequals(s.substr(0, 3), "TOC")) return false;
    if (s.size() == 3) return true;
    // The word must end here: white space follows.
    std::string_view rest = s.substr(3);
    // The end of the text is already trimmed, so trimming moves the start only if white space
    // follows the word: for "TOC \o" the start moves by one byte, for "TOCX" it does not.
    return base::trim_white_space(rest).data() != rest.data();
}

// Gives the index of the paragraph with the contents field and that of its last entry, both
// inclusive: a field in block 2 with entries in blocks 3 to 5 gives (2, 5).
std::optional<std::pair<std::size_t, std::size_t>> toc_span(const doc::Blocks& list) {
    for (std::size_t s = 0; s < list.size(); ++s) {
        const para::Paragraph* p = list[s]->para();
        if (!p || p->section) continue;
        bool has = std::any_of(p->objects.begin(), p->objects.end(), [](const para::InlineObject& o) {
            const auto* f = o.as<obj::Field>();
            // A field with a result of its own does not count, as the entries looked for here are
            // the paragraphs after it.
            return f && is_toc(f->instr) && f->result.empty();
        });
        if (!has) continue;
        if (s + 1 >= list.size()) return std::nullopt;
        std::size_t count = 0;
        for (std::size_t i = s + 1; i < list.size(); ++i) {
            const para::Paragraph* q = list[i]->para();
            // The entries must follow without a gap: a table, a section's paragraph, an unstyled
            // paragraph or one in another style ends them. The prefix test is case-sensitive, and
            // "TOCHeading" is a title, not an entry.
            if (!q || q->section || !q->props->style) break;
            const std::string& st = *q->props->style;
            if (st.size() < 3 || st.compare(0, 3, "TOC") != 0 || st == "TOCHeading") break;
            ++count;
        }
        // Only the first matching field is considered; if no entry follows it, later ones are not
        // tried.
        if (count == 0) return std::nullopt;
        return std::make_pair(s, s + count);
    }
    return std::nullopt;
}

// The start and end of a bookmark share only the name, so the name decides the number and
// whichever mark comes first assigns it. Numbers run 0, 1, 2 from the size of the map, so entries
// must not be removed during a save.
std::string Writer::bookmark_id(std::string_view name) {
    if (auto it = bookmark_ids.find(name); it != bookmark_ids.end()) return std::to_string(it->second);
    auto id = static_cast<std::uint32_t>(bookmark_ids.size());
    bookmark_ids.emplace(std::string(name), id);
    return std::to_string(id);
}

// The first id for ordinary notes; a continuation notice moves it up by one, as the separator
// notes take the ids below.
std::uint32_t Writer::note_base(para::NoteKind kind) const {
    const doc::NoteSeparators& s = kind == para::NoteKind::footnote ? doc.footnoteSeparators : doc.endnoteSeparators;
    return s.continuationNotice ? 2 : 1;
}

// Numbers follow the first reference, separately for footnotes and endnotes. With a base of 1,
// references to parts 7, 3 and 7 get 1, 2 and 1.
std::uint32_t Writer::note_number(para::NoteKind kind, std::uint32_t part) {
    auto& ids = kind == para::NoteKind::footnote ? footnote_ids : endnote_ids;
    auto it = std::find(ids.begin(), ids.end(), part);
    // Taken before the push, which may invalidate the iterator; for a new part it equals the old
    // size, the place the part is about to fill.
    std::size_t index = static_cast<std::size_t>(it - ids.begin());
    if (it == ids.end()) ids.push_back(part);
    return static_cast<std::uint32_t>(index) + note_base(kind);
}

// Replies have no marks of their own in the text, so their ranges open right after the parent's.
// The depth limit also ends the walk if replies refer to each other in a circle.
void Writer::comment_start(W& w, std::uint32_t id, int depth) {
    w.empty("w:commentRangeStart", {{"w:id", std::to_string(id)}});
    if (auto replies = reply_marks.find(id); replies != reply_marks.end() && depth < kMaxReplyDepth)
        for (std::uint32_t reply : replies->second) comment_start(w, reply, depth + 1);
}

void Writer::comment_end(W& w, std::uint32_t id, int depth) {
    // The reference run takes the annotation reference style and no other formatting.
    CharProps rp;
    rp.style = "CommentReference";
    // The style is found by name because its id can differ between documents; the id set above
    // stands when no character style has that name.
    for (const auto& s : doc.styles.styles)
        if (s.kind == doc::styles::StyleKind::character && ascii_iequals(s.name, "annotation reference")) {
            rp.style = s.id;
            break;
        }
    const std::string text = std::to_string(id);
    w.empty("w:commentRangeEnd", {{"w:id", text}});
    w.open("w:r");
    rpr(w, rp);
    w.empty("w:commentReference", {{"w:id", text}}).close("w:r");
    if (auto replies = reply_marks.find(id); replies != reply_marks.end() && depth < kMaxReplyDepth)
        for (std::uint32_t reply : replies->second) comment_end(w, reply, depth + 1);
}

// Writes the begin, instruction and separator runs and leaves the field open. The caller must add
// the result, if any, and the end run, or a later FieldEnd object must close it.
void Writer::field_start(W& w, std::string_view instr, bool locked, std::string_view form, const CharProps& props) {
    w.open("w:r");
    rpr(w, props);
    // Named lists, because a conditional expression cannot choose between braced lists, and
    // because their arrays must live until the call that uses them.
    std::initializer_list<AttrView> begin_locked = {{"w:fldCharType", "begin"}, {"w:fldLock", "1"}};
    std::initializer_list<AttrView> begin_plain = {{"w:fldCharType", "begin"}};
    if (form.empty()) {
        w.empty("w:fldChar", locked ? begin_locked : begin_plain);
    } else {
        // The form data is written unescaped inside the begin mark, so it must already be
        // well-formed markup.
        w.open("w:fldChar", locked ? begin_locked : begin_plain).raw(form).close("w:fldChar");
    }
    w.close("w:r");

    w.open("w:r");
    rpr(w, props);
    // The instruction gets exactly one space on each side, "PAGE" becoming " PAGE "; xml:space
    // keeps them.
    std::string text = " ";
    text.append(base::trim_white_space(instr)).append(" ");
    w.leaf(deleted_text(props) ? "w:delInstrText" : "w:instrText", {{"xml:space", "preserve"}}, text);
    w.close("w:r");

    w.open("w:r");
    rpr(w, props);
    w.empty("w:fldChar", {{"w:fldCharType", "separate"}});
    w.close("w:r");
}

// Writes into a run the caller has already opened. Text is gathered and flushed before each tab or
// break, so "a\tb" gives text, tab, text in that order.
void Writer::field_result(W& w, std::string_view text, bool deleted) {
    std::string_view el = deleted ? "w:delText" : "w:t";
    std::string acc;
    auto flush = [&] {
        if (!acc.empty()) w.leaf(el, {{"xml:space", "preserve"}}, acc);
        acc.clear();
    };
    // Goes byte by byte. Bytes of multi-byte characters are 0x80 or more, and the unsigned cast
    // keeps them from passing for control characters where char is signed.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\t') {
            flush();
            w.empty("w:tab");
        } else if (c == '\n' || c == '\r') {
            flush();
            w.empty("w:br");
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // dropped
        } else if (text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
            // The three bytes are U+FFFC, the object replacement character, which is dropped; the
            // loop's own step skips the third byte.
            i += 2;
        } else {
            acc.push_back(c);
        }
    }
    flush();
}

// Returns false, with nothing written, when the instruction is not an enclosure, and object then
// writes an ordinary field. Otherwise the whole field is written here, without a separator or
// result.
bool Writer::enclosure(W& w, std::string_view instr, const CharProps& props) {
    auto enc = doc::eq::Enclosure::parse(instr);
    if (!enc) return false;
    // Without a size of its own the run takes the one resolved through the current paragraph
    // style, so para_style must be that of the paragraph being written.
    float base = props.size
                     ? *props.size
                     : doc.styles
                           .resolve_char_in(para_style ? std::optional<std::string_view>(*para_style) : std::nullopt,
                                            nullptr, props)
                           .size;
    if (std::isnan(base)) base = 0;
    base = std::clamp(base, 1.0f, 1638.0f);
    // Rounds to half points, the finest step a size can be written in.
    auto half = [](float v) { return static_cast<float>(std::round(static_cast<double>(v) * 2) / 2); };
    CharProps symbol = props;
    CharProps text = props;
    // Either the symbol grows and is lowered, or the text shrinks and is raised. At 10.5 points,
    // enlarging gives a symbol of 16 lowered by 2; otherwise the text is 7.5 raised by 1.
    if (enc->style == doc::eq::EncloseStyle::enlarge) {
        symbol.size = half(base * 1.5f);
        symbol.position = half(-(base * 0.2f));
    } else {
        text.size = half(std::max(base * 0.7f, 1.0f));
        text.position = half(base * 0.1f);
    }
    std::string full = enc->zuva_instr();
    std::size_t paren = full.find('(');
    std::string head;
    std::string rest;
    if (paren == std::string::npos) {
        head = full.substr(0, std::min<std::size_t>(3, full.size()));
        rest = full.substr(head.size());
    } else {
        // The "(" and the enclosure symbol after it.
        std::size_t sym = paren + 1;
        // The symbol may take several bytes, so its decoded length sets the cut; a fixed step of
        // one would split a circle such as ○, which takes three.
        const std::size_t len = sym < full.size() ? base::utf8::decode(full, sym).len : 1;
        std::size_t cut = std::min(full.size(), sym + len);
        head = full.substr(0, cut);
        rest = full.substr(cut);
    }
    // Drops the first and last byte, the comma and closing parenthesis that get runs of their own
    // below: ",1)" leaves "1".
    std::string inner = rest.size() >= 2 ? rest.substr(1, rest.size() - 2) : std::string();
    std::string_view instr_el = deleted_text(props) ? "w:delInstrText" : "w:instrText";
    auto run = [&](const CharProps& rp, std::string_view instr_text, std::string_view fld) {
        w.open("w:r");
        hooks::rpr(w, rp);
        if (!fld.empty())
            w.empty("w:fldChar", {{"w:fldCharType", fld}});
        else
            w.leaf(instr_el, {{"xml:space", "preserve"}}, instr_text);
        w.close("w:r");
    };
    rev_open(w, props);
    // The instruction is spread over several runs because the symbol and the text each need their
    // own size and position; the punctuation keeps the original formatting.
    run(props, {}, "begin");
    run(symbol, " " + head, {});
    run(props, ",", {});
    run(text, inner, {});
    run(props, ")", {});
    run(props, {}, "end");
    rev_close(w, props);
    return true;
}

// The first matching kind wins. For an image, embedded_object returns false when there is no
// embedded object or its markup cannot be written, and the image then goes out as an ordinary
// picture.
void Writer::object(W& w, const para::InlineObject& o, const CharProps& props, PartRels& rels, std::size_t depth) {
    (void)rels;
    (void)depth;
    // An embedded object is written from the markup it was read with, in place of its preview.
    if (const auto* image = o.as<obj::Image>(); image && embedded_object(w, *image, props, rels)) return;
    // Drawings: each kind by its own writer.
    if (const auto* image = o.as<obj::Image>()) return picture_object(w, *image, props, rels);
    if (o.is<obj::Shape>()) return shape_object(w, o, props, rels, depth);
    if (const auto* group = o.as<obj::Group>()) return group_object(w, *group, props, rels, depth);
    if (const auto* graphic = o.as<obj::Graphic>()) return graphic_object(w, *graphic, props, rels);
    auto end_run = [&] {
        w.open("w:r");
        rpr(w, props);
        w.empty("w:fldChar", {{"w:fldCharType", "end"}});
        w.close("w:r");
    };

    if (const auto* f = o.as<obj::Field>()) {
        // Only the first contents field after the flag is set is held back. Nothing is written for
        // it here; its instruction, lock and formatting wait in pending_toc.
        if (toc_start && is_toc(f->instr)) {
            toc_start = false;
            pending_toc = PendingToc{f->instr, f->locked, props};
            return;
        }
        if (enclosure(w, f->instr, props)) return;
        rev_open(w, props);
        field_start(w, f->instr, f->locked, f->form, props);
        if (!f->result.empty()) {
            w.open("w:r");
            rpr(w, props);
            field_result(w, f->result, deleted_text(props));
            w.close("w:r");
        }
        end_run();
        rev_close(w, props);
    } else if (const auto* fs = o.as<obj::FieldStart>()) {
        rev_open(w, props);
        field_start(w, fs->instr, fs->locked, {}, props);
        rev_close(w, props);
    } else if (o.is<obj::FieldEnd>()) {
        rev_open(w, props);
        end_run();
        rev_close(w, props);
    } else if (const auto* n = o.as<obj::NoteRef>()) {
        std::string_view ref_el = n->kind == para::NoteKind::footnote ? "w:footnoteReference" : "w:endnoteReference";
        // A reference to the note being written is the note's own mark. It is taken once, so a
        // second such reference writes nothing.
        if (current_note && current_note->kind == n->kind && current_note->id == n->id) {
            if (!note_mark) return;
            std::string mark = std::move(*note_mark);
            note_mark.reset();
            CharProps rp = props;
            // Superscript is added only when neither a style nor a vertical alignment is set, so
            // that it does not override either.
            if (!rp.style && !rp.vert_align) rp.vert_align = doc::props::VertAlign::superscript;
            rev_open(w, rp);
            w.open("w:r");
            rpr(w, rp);
            w.empty(mark).close("w:r");
            rev_close(w, rp);
            return;
        }
        std::string id = std::to_string(note_number(n->kind, n->id));
        CharProps rp = props;
        if (!rp.style && !rp.vert_align) rp.vert_align = doc::props::VertAlign::superscript;
        rev_open(w, rp);
        w.open("w:r");
        rpr(w, rp);
        if (!n->custom.empty()) {
            // The flag tells the reader to show the text that follows in the same run instead of a
            // number.
            w.empty(ref_el, {{"w:customMarkFollows", "1"}, {"w:id", id}});
            w.leaf("w:t", {{"xml:space", "preserve"}}, n->custom);
        } else {
            w.empty(ref_el, {{"w:id", id}});
        }
        w.close("w:r");
        rev_close(w, rp);
    } else if (const auto* bs = o.as<obj::BookmarkStart>()) {
        w.empty("w:bookmarkStart", {{"w:id", bookmark_id(bs->name)}, {"w:name", bs->name}});
    } else if (const auto* be = o.as<obj::BookmarkEnd>()) {
        w.empty("w:bookmarkEnd", {{"w:id", bookmark_id(be->name)}});
    } else if (const auto* cs = o.as<obj::CommentStart>()) {
        // A range whose comment is not in the document is dropped, so no mark points at a comment
        // that does not exist.
        if (doc.comments.contains(cs->id)) comment_start(w, cs->id, 0);
    } else if (const auto* ce = o.as<obj::CommentEnd>()) {
        if (doc.comments.contains(ce->id)) comment_end(w, ce->id, 0);
    } else if (const auto* ps = o.as<obj::PermStart>()) {
        Attrs a{{"w:id", std::to_string(ps->id)}};
        if (!ps->group.empty()) a.emplace_back("w:edGrp", ps->group);
        if (!ps->editor.empty()) a.emplace_back("w:ed", ps->editor);
        w.empty("w:permStart", a);
    } else if (const auto* pe = o.as<obj::PermEnd>()) {
        w.empty("w:permEnd", {{"w:id", std::to_string(pe->id)}});
    } else if (const auto* rb = o.as<obj::Ruby>()) {
        // The names must stand in the order of the alignment's enumerators, as its value is the
        // index; the modulo keeps an odd value inside the array.
        static constexpr std::array<std::string_view, 6> aligns{"center", "distributeLetter", "distributeSpace", "left",
                                                                "right",  "rightVertical"};
        float size = std::isfinite(rb->size) ? std::clamp(rb->size, 1.0f, 1584.0f) : 5.0f;
        float raise = std::isfinite(rb->raise) ? rb->raise : 0.0f;
        raise = std::clamp(raise, 0.0f, 1584.0f);
        // Falls back from the guide's base size to the run's size and then to 10.5: a base size of
        // 0 in a 12-point run is written as "24".
        float base = std::isfinite(rb->base_size) && rb->base_size > 0 ? rb->base_size : props.size.value_or(10.5f);
        std::string_view text_el = deleted_text(props) ? "w:delText" : "w:t";
        rev_open(w, props);
        w.open("w:r");
        hooks::rpr(w, props);
        w.open("w:ruby").open("w:rubyPr");
        w.val("w:rubyAlign", aligns[static_cast<std::size_t>(rb->align) % aligns.size()]);
        w.val("w:hps", half_points(size, 5));
        w.val("w:hpsRaise", std::to_string(std::lround(static_cast<double>(raise) * 2)));
        w.val("w:hpsBaseText", half_points(base, 10.5f));
        w.val("w:lid", rb->lang.empty() ? std::string_view("ja-JP") : std::string_view(rb->lang));
        w.close("w:rubyPr");
        CharProps over = props;
        if (rb->props) over.overlay(*rb->props);
        // Set after the overlay, so the guide's size wins over any size in its own formatting.
        over.size = size;
        w.open("w:rt").open("w:r");
        hooks::rpr(w, over);
        w.leaf(text_el, {{"xml:space", "preserve"}}, rb->ruby);
        w.close("w:r").close("w:rt");
        w.open("w:rubyBase").open("w:r");
        hooks::rpr(w, props);
        w.leaf(text_el, {{"xml:space", "preserve"}}, rb->base);
        w.close("w:r").close("w:rubyBase");
        w.close("w:ruby").close("w:r");
        rev_close(w, props);
    } else if (const auto* eq = o.as<obj::Equation>()) {
        math::write_object(w, *eq, props, equation_numbers);
    } else if (const auto* op = o.as<obj::Opaque>()) {
        // The markup is written unescaped, so it must parse first; otherwise it would break the
        // whole part. If it does not, the plain text is written instead, when there is any.
        bool parsed = op->format == "docx" && parse_ns(op->xml).has_value();
        // The closing bracket or space matters: "<w:rPr>" and "<w:ruby>" also begin with "<w:r"
        // but are not runs.
        bool run = op->xml.starts_with("<w:r>") || op->xml.starts_with("<w:r ");
        if (parsed && run) {
            w.raw(op->xml);
        } else if (parsed) {
            // Run content (a drawing kept as the file wrote it) in a run of its own.
            rev_open(w, props);
            w.open("w:r");
            rpr(w, props);
            w.raw(op->xml);
            w.close("w:r");
            rev_close(w, props);
        } else if (!op->text.empty()) {
            rev_open(w, props);
            w.open("w:r");
            rpr(w, props);
            w.leaf("w:t", {{"xml:space", "preserve"}}, op->text);
            w.close("w:r");
            rev_close(w, props);
        }
    }
    // Drawings and content-control markers are written by their own writers.
}

}  // namespace quirewell::docx::write
