// Enclose Characters: one full-width or two half-width characters drawn inside a circle,
// square, triangle or diamond, stored as an overstrike equation field, and taken out again.
#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "doc/eq/eq_field.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/format/handlers.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::format {
namespace {

constexpr std::size_t kObjectLen = 3;  // the UTF-8 length of U+FFFC

// The properties of the run that covers [off, off + 3) (the mark's when none does).
doc::props::CharProps covering_props(const doc::para::Paragraph& p, std::size_t end) {
    // Walks the runs by adding up their byte lengths and takes the first one that reaches `end`.
    // With runs of 5 and 3 bytes and `end` 8, the first stops at 5 and is passed over, and the
    // second spans 5 to 8 and is returned.
    std::size_t start = 0;
    for (const auto& run : p.runs) {
        const std::size_t run_end = start + run.len;
        if (run_end > end || (run_end == end && start < end)) return run.props;
        start = run_end;
    }
    return p.mark;
}

// Gives nothing when there is no object at `off`, when the object is not a field, or when the
// field's instruction does not parse as an enclosure. Other fields and objects are therefore never
// taken for one.
std::optional<EncloseTarget> existing_at(const doc::para::Paragraph& p, const doc::Pos& at, std::size_t off) {
    const auto* obj = p.object_at(off);
    const auto* field = obj ? obj->as<doc::para::obj::Field>() : nullptr;
    if (!field) return std::nullopt;
    auto enc = doc::eq::Enclosure::parse(field->instr);
    if (!enc) return std::nullopt;
    EncloseTarget t;
    // Both ends start as copies of `at`, so story and path carry over and only the byte offsets
    // are replaced.
    t.start = at, t.end = at;
    t.start.off = off;
    t.end.off = off + kObjectLen;
    // The text must be copied out before `enc` is moved into `existing` below, since the move may
    // leave its string empty.
    t.text = enc->text;
    t.props = covering_props(p, off + kObjectLen);
    t.existing = std::move(enc);
    return t;
}

}  // namespace

// Finds what the command would act on without changing the session. A caret can only name an
// enclosure already there, while a selection can name one or hold plain characters to enclose.
std::expected<EncloseTarget, CmdError> enclose_target(const Session& s) {
    auto [a, b] = s.selection.ordered();
    if (a.story != b.story || a.path != b.path)
        return std::unexpected(CmdError::plain("select characters within one paragraph"));
    const auto* p = s.doc.para(a.story, a.path);
    if (!p) return std::unexpected(CmdError::plain("no paragraph at the selection"));
    const std::string& t = p->text;
    const std::size_t off = static_cast<std::size_t>(a.off);
    if (a == b) {
        // Looks first at the object ending at the caret: at offset 3, right after a mark at 0, it
        // tests offset 0. The check against `kObjectLen` must come first because the subtraction
        // is unsigned and would wrap for a caret nearer the start.
        if (off >= kObjectLen && off <= t.size() && p->is_boundary(off) &&
            t.compare(off - kObjectLen, kObjectLen, "\xEF\xBF\xBC") == 0)
            if (auto e = existing_at(*p, a, off - kObjectLen)) return *e;
        // Only when no enclosure ends at the caret is the one starting there considered, so
        // between two adjacent enclosures the left one is chosen.
        if (auto e = existing_at(*p, a, off)) return *e;
        return std::unexpected(CmdError::plain("select the characters to enclose"));
    }
    const std::size_t end = static_cast<std::size_t>(b.off);
    // Offsets are checked before `substr`, which throws when the start is past the end of the
    // string, and before the text is decoded, which needs to begin on a character boundary.
    if (end < off || end > t.size() || !p->is_boundary(off) || !p->is_boundary(end))
        return std::unexpected(CmdError::plain("bad selection"));
    const std::string_view text = std::string_view(t).substr(off, end - off);
    // Selecting exactly one object mark can mean an existing enclosure. If the object is something
    // else, the mark goes on to the length test like any other text.
    if (text == "\xEF\xBF\xBC")
        if (auto e = existing_at(*p, a, off)) return *e;
    if (!doc::eq::fits_enclosure(text))
        return std::unexpected(CmdError::plain("select one full-width character or up to two half-width characters"));
    EncloseTarget out;
    out.start = a, out.end = b;
    out.text = std::string(text);
    out.props = p->props_at(off + base::utf8::decode(t, off).len);
    return out;
}

// Every argument is checked before `delete_selection` runs, so a call with a bad shape, style or
// text leaves the document as it was.
CmdResult enclose(Session& s, const Json& a) {
    if (!a.is_object() || !a.contains("shape"))
        return std::unexpected(
            CmdError::bad_params("`shape` is required: circle, square, triangle, diamond, or null to remove"));
    // From here on an empty `shape` means removal, because any value other than null that does not
    // give a shape has already returned an error.
    std::optional<doc::eq::EncloseShape> shape;
    if (!a["shape"].is_null()) {
        if (a["shape"].is_string()) shape = doc::eq::enclose_shape_parse(a["shape"].get_ref<const std::string&>());
        if (!shape) return std::unexpected(CmdError::bad_params("shape: circle|square|triangle|diamond|null"));
    }
    std::optional<doc::eq::EncloseStyle> style;
    if (auto st = p::str(a, "style")) {
        style = doc::eq::enclose_style_parse(*st);
        if (!style) return std::unexpected(CmdError::bad_params("style: shrink|enlarge"));
    }
    std::optional<std::string> text;
    // The text is read only when a shape is given; on removal it is neither checked nor used.
    if (auto t = p::str(a, "text"); t && shape) {
        if (!doc::eq::fits_enclosure(*t))
            return std::unexpected(
                CmdError::bad_params("text: one full-width character or up to two half-width characters"));
        text = std::string(*t);
    }
    auto target = enclose_target(s);
    if (!target) {
        // At a caret with nothing to enclose, a given `text` makes a new enclosure there with the
        // typing properties. A real selection that cannot be enclosed still fails, even when
        // `text` is given.
        if (!text || !s.selection.is_caret()) return std::unexpected(target.error());
        EncloseTarget fresh;
        fresh.start = fresh.end = s.selection.focus;
        fresh.text = *text;
        fresh.props = s.typing_props_at();
        target = std::move(fresh);
    } else if (text) {
        // The given text takes the place of the selected characters or of those inside the
        // existing enclosure, while the target's range and properties stay.
        target->text = *text;
    }
    if (!shape && !target->existing) return std::unexpected(CmdError::plain("no enclosed characters at the selection"));

    // The selection is set to the target so that exactly this range is deleted; for an enclosure
    // found at a caret that is the three bytes of its mark. A fresh target has equal ends. The
    // insertion below must use the position the deletion returns.
    s.selection = Selection{target->start, target->end};
    auto at = QW_TRY(delete_selection(s));
    std::expected<doc::Pos, doc::DocError> after;
    if (!shape) {
        after = s.doc.insert_text(at, target->text, target->props);
    } else {
        doc::eq::Enclosure enc;
        enc.text = target->text;
        enc.shape = *shape;
        // An explicit style wins, then the style of the enclosure being replaced, then shrink.
        // Changing only the shape of an enlarged enclosure therefore keeps it enlarged.
        enc.style = style ? *style : target->existing ? target->existing->style : doc::eq::EncloseStyle::shrink;
        std::string instr = enc.zuva_instr();
        if (enc.style == doc::eq::EncloseStyle::enlarge) instr += " \\* enlarge";
        doc::para::obj::Field field;
        field.instr = std::move(instr);
        field.result = target->text;
        after = s.doc.insert_object(at, doc::para::InlineObject(std::move(field)), target->props);
    }
    if (!after) return std::unexpected(CmdError::plain(after.error().message()));
    // The selection ends up spanning what was inserted, the field or the plain text that replaced
    // it, so a following command acts on that.
    s.selection = Selection{at, *after};
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::format
