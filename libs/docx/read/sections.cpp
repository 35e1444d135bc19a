// Section properties: page set-up, columns, notes, line numbers and header and footer parts.
#include <algorithm>
#include <cmath>

#include <utility>

#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

using namespace doc::section;
using doc::NumFormat;

namespace props {

namespace {

// A missing attribute comes back as nullopt, so each caller chooses between keeping the model's
// default and setting a fallback of its own.
std::optional<float> len(const El& el, std::string_view name) {
    auto v = el.attr(name);
    if (!v) return std::nullopt;
    return units::measure(*v, units::twentieths);
}

std::optional<std::int64_t> integer(const El& el, std::string_view name) {
    auto v = el.attr(name);
    if (!v) return std::nullopt;
    return units::int_(*v);
}

// Words other than these three count as on, the empty string included. The test says nothing about
// a missing attribute, which callers handle themselves.
bool off_value(std::string_view v) { return v == "false" || v == "off" || v == "0"; }

}  // namespace

// Shared by sections, which pass true, and by the document settings, which pass false because they
// keep the number format in separate fields. A child that is missing or holds an unknown word
// leaves its member as NoteProps sets it.
NoteProps note_pr(const El& el, bool with_format) {
    NoteProps n;
    auto val = [&](std::string_view child) -> std::optional<std::string_view> {
        const El* c = el.child(child);
        return c ? c->attr("w:val") : std::nullopt;
    };
    if (auto v = val("w:pos")) {
        if (*v == "pageBottom")
            n.pos = NotePos::pageBottom;
        else if (*v == "beneathText")
            n.pos = NotePos::beneathText;
        else if (*v == "sectEnd")
            n.pos = NotePos::sectEnd;
        else if (*v == "docEnd")
            n.pos = NotePos::docEnd;
    }
    if (with_format)
        if (auto v = val("w:numFmt")) n.numFmt = NumFormat::from_ooxml(*v);
    // The clamp comes before the narrowing cast, so a start of -5 becomes 1 and 40000 becomes
    // 32767. Unreadable text leaves the start unset.
    if (auto v = val("w:numStart"))
        if (auto i = units::int_(*v)) n.numStart = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*i, 1, 32767));
    if (auto v = val("w:numRestart")) {
        if (*v == "continuous")
            n.numRestart = NoteRestart::continuous;
        else if (*v == "eachSect")
            n.numRestart = NoteRestart::eachSect;
        else if (*v == "eachPage")
            n.numRestart = NoteRestart::eachPage;
    }
    return n;
}

// Header and footer references are returned unresolved, since the relationships needed to look
// them up are known to read_section and not here. Children are taken in document order, so a
// repeated element overrides the earlier one.
std::pair<SectionProps, std::vector<HfRef>> sectpr(const El& el) {
    SectionProps s;
    std::vector<HfRef> refs;
    bool from_text = false;  // page borders measured from the text (the file format's default)
    for (const El* c : el.els()) {
        std::string_view n = c->name;
        if (n == "w:type") {
            auto v = c->attr("w:val").value_or("");
            // A missing or unknown type falls through to nextPage.
            s.start = v == "continuous"   ? SectionStart::continuous
                      : v == "evenPage"   ? SectionStart::evenPage
                      : v == "oddPage"    ? SectionStart::oddPage
                      : v == "nextColumn" ? SectionStart::nextColumn
                                          : SectionStart::nextPage;
        } else if (n == "w:pgSz") {
            // A side below 36 is ignored and the value already in s stays; one bad side does not
            // affect the other.
            if (auto w = len(*c, "w:w"); w && *w >= 36) s.pageW = *w;
            if (auto h = len(*c, "w:h"); h && *h >= 36) s.pageH = *h;
            // This must follow the two size reads. Without w:orient the shape of the page decides,
            // so 792 by 612 is landscape; with it, the attribute wins whatever the sizes are.
            if (auto o = c->attr("w:orient"))
                s.landscape = *o == "landscape";
            else
                s.landscape = s.pageW > s.pageH;
        } else if (n == "w:pgMar") {
            // The two arrays run in parallel: the field at an index is filled from the name at the
            // same index, so they must be changed together.
            float* fields[] = {&s.marginTop, &s.marginBottom, &s.marginLeft, &s.marginRight,
                               &s.header,    &s.footer,       &s.gutter};
            const char* names[] = {"w:top", "w:bottom", "w:left", "w:right", "w:header", "w:footer", "w:gutter"};
            for (int i = 0; i < 7; ++i) {
                // The sign is dropped, so -72 becomes 72. The cap below also runs for sides the
                // file leaves out, and it uses the page size known at this moment: on a 612 by 792
                // page no side may exceed 792.
                if (auto v = len(*c, names[i])) *fields[i] = std::fabs(*v);
                *fields[i] = std::min(*fields[i], std::max(s.pageW, s.pageH));
            }
        } else if (n == "w:cols") {
            Columns cols;
            auto num = integer(*c, "w:num");
            // A missing count gives 1, and so do zero and negative ones; 45 is the upper limit
            // here and for the explicit widths below.
            cols.count = static_cast<std::uint32_t>(num ? std::clamp<std::int64_t>(*num, 1, 45) : 1);
            auto sp = len(*c, "w:space");
            cols.space = sp ? std::max(0.0f, *sp) : 36.0f;
            auto sep = c->attr("w:sep");
            cols.separator = sep && !off_value(*sep);
            auto eq = c->attr("w:equalWidth");
            // Explicit widths count only when w:equalWidth is present and off. Without the
            // attribute the columns are equal and the w:col children are ignored.
            if (eq && off_value(*eq)) {
                for (const El* col : c->children("w:col")) {
                    if (cols.widths.size() >= 45) break;
                    auto w = len(*col, "w:w");
                    auto a = len(*col, "w:space");
                    // An unusable width is stored as 0 instead of being skipped, so the columns
                    // after it keep their positions.
                    cols.widths.emplace_back(w && *w > 0 ? *w : 0.0f, a && *a > 0 ? *a : 0.0f);
                }
                // The widths found override w:num, keeping the count and the list in step: w:num
                // of 3 with two w:col children gives 2 columns.
                if (!cols.widths.empty()) cols.count = static_cast<std::uint32_t>(cols.widths.size());
            }
            s.columns = std::move(cols);
        } else if (n == "w:bidi")
            s.rtl = units::on_off(*c);
        else if (n == "w:vAlign") {
            auto v = c->attr("w:val").value_or("");
            s.valign = v == "center"   ? PageVAlign::center
                       : v == "both"   ? PageVAlign::justify
                       : v == "bottom" ? PageVAlign::bottom
                                       : PageVAlign::top;
        } else if (n == "w:titlePg")
            s.titlePage = units::on_off(*c);
        else if (n == "w:docGrid") {
            DocGrid g;
            g.type = doc_grid_type_from_ooxml(c->attr("w:type").value_or("")).value_or(DocGridType::default_);
            auto lp = len(*c, "w:linePitch");
            // A pitch that is missing, zero, negative or not finite becomes 18; others are capped
            // at 1584.
            g.linePitch = lp && *lp > 0 && std::isfinite(*lp) ? std::min(*lp, 1584.0f) : 18.0f;
            auto cs = integer(*c, "w:charSpace");
            // Some programs write a negative pitch as its unsigned 32-bit form (4294965247 for -2049).
            if (cs && *cs > 2147483647 && *cs <= 4294967295) *cs -= 4294967296;
            // The unwrapping above has to come before this clamp, or 4294965247 would end up as
            // 6488064 instead of -2049.
            g.charSpace = static_cast<std::int32_t>(cs ? std::clamp<std::int64_t>(*cs, -6488064, 6488064) : 0);
            s.docGrid = g;
        } else if (n == "w:pgNumType") {
            auto st = integer(*c, "w:start");
            // Without w:start the number is cleared, which differs from a start of 0. Negative
            // starts become 0, and the upper bound is the largest value the 32-bit field can hold.
            s.pageNumStart = st ? std::optional<std::uint32_t>(
                                      static_cast<std::uint32_t>(std::clamp<std::int64_t>(*st, 0, 4294967295)))
                                : std::nullopt;
            if (auto f = c->attr("w:fmt")) s.pageNumFormat = NumFormat::from_ooxml(*f);
        } else if (n == "w:lnNumType") {
            LineNumbering ln;
            auto by = integer(*c, "w:countBy");
            ln.countBy = static_cast<std::uint32_t>(by ? std::clamp<std::int64_t>(*by, 1, 100) : 1);
            auto st = integer(*c, "w:start");
            // The stored start is one more than the attribute: 0 gives 1 and 4 gives 5. A missing
            // attribute gives 1, the same as 0.
            ln.start = static_cast<std::uint32_t>(st ? std::clamp<std::int64_t>(*st, 0, 32767) + 1 : 1);
            auto d = len(*c, "w:distance");
            ln.distance = d && *d > 0 ? *d : 0.0f;
            auto r = c->attr("w:restart").value_or("");
            ln.restart = r == "newSection"   ? LineNumberRestart::section
                         : r == "continuous" ? LineNumberRestart::continuous
                                             : LineNumberRestart::page;
            s.lineNumbers = ln;
        } else if (n == "w:pgBorders") {
            // The borders are read with a default-constructed context, so what the reader has
            // gathered in its own pc does not reach them.
            PropCtx plain;
            s.pageBorders = plain.borders(*c);
            // Only noted here, because the conversion needs the margins and w:pgMar may come later
            // among the children; it is done after the loop.
            from_text = c->attr("w:offsetFrom").value_or("text") != "page";
        } else if (n == "w:footnotePr")
            s.footnotePr = note_pr(*c, true);
        else if (n == "w:endnotePr")
            s.endnotePr = note_pr(*c, true);
        else if (n == "w:textDirection")
            s.textDirection = doc::props::text_direction_from_ooxml(c->attr("w:val").value_or(""));
        else if (n == "w:headerReference" || n == "w:footerReference") {
            auto id = c->attr("r:id");
            // Without an id there is no part to look up, so the reference is dropped.
            if (!id) continue;
            refs.push_back(
                HfRef{std::string(c->attr("w:type").value_or("default")), std::string(*id), n == "w:footerReference"});
        }
    }
    // The pages draw a side's space from the page edge: a space measured from the text becomes
    // the margin less that space. Taken as it stands, the office suite's borders (14 pt from the
    // text) would be drawn 14 pt from the page edge, some 45 pt from where the file puts them.
    if (from_text && s.pageBorders) {
        // Each side uses its own margin: a margin of 72 and a space of 14 give 58 from the page
        // edge. A space wider than the margin gives 0, and a margin that is not finite counts as
        // 0.
        const auto from_edge = [](std::optional<doc::props::Border>& side, float margin) {
            if (side) side->space = std::max(0.0f, (std::isfinite(margin) ? margin : 0.0f) - side->space);
        };
        from_edge(s.pageBorders->top, s.marginTop);
        from_edge(s.pageBorders->left, s.marginLeft);
        from_edge(s.pageBorders->bottom, s.marginBottom);
        from_edge(s.pageBorders->right, s.marginRight);
    }
    return {std::move(s), std::move(refs)};
}

}  // namespace props

// Turns each reference from sectpr into the id of a document part, reading a part's content the
// first time its target is met. References that cannot be resolved leave their slot in the header
// or footer set untouched.
SectionProps Reader::read_section(const El& el, const Rels& rels) {
    auto [s, refs] = props::sectpr(el);
    if (const El* change = el.child("w:sectPrChange")) {
        SectionProps old;
        // The earlier properties drop their header and footer references, as only the first half
        // of the pair is taken. A change without an inner w:sectPr records default properties.
        if (const El* inner = change->child("w:sectPr")) old = props::sectpr(*inner).first;
        auto rev = revision_named(doc::RevisionKind::format, *change, {});
        s.fmtChange = doc::props::PropChange<SectionProps>{rev, std::move(old)};
    }
    for (const auto& ref : refs) {
        const Rel* rel = rels.by_id(ref.id);
        if (!rel || rel->external) continue;
        std::uint32_t id;
        // Sections that refer to the same target share one part, so its content is read once.
        if (auto it = hf_parts.find(rel->target); it != hf_parts.end()) {
            id = it->second;
        } else {
            // Bounds both the number of parts and the nesting of stories; past either limit the
            // reference is skipped and the rest of the section is still read.
            if (doc.parts.size() >= 50000 || story_depth > limits::kMaxStoryDepth) continue;
            auto added = doc.try_add_part(ref.footer ? doc::PartKind::footer : doc::PartKind::header, {});
            if (!added) continue;
            id = *added;
            // Registered before the content is read, so if reading leads back to the same target,
            // the lookup above finds the id and the recursion stops.
            hf_parts[rel->target] = id;
            auto parsed = pkg.tree(rel->target);
            if (parsed && *parsed) {
                // Ids inside a header or footer are resolved against that part's own
                // relationships, not against those passed in for the section.
                Rels part_rels = pkg.rels(rel->target);
                ++story_depth;
                StoryCtx ctx;
                ctx.header = true;
                doc::Blocks blocks;
                // The enclosing part is put aside and restored after the read, so a nested story
                // does not leave its id behind for the outer one.
                std::uint32_t outer_part = std::exchange(story_part, id);
                read_blocks(ctx, **parsed, part_rels, blocks, 0);
                story_part = outer_part;
                if (story_depth > 0) --story_depth;
                // Flushed before the emptiness test and the move, so that whatever it adds to the
                // blocks is counted and kept.
                flush_pending(ctx, blocks);
                // The part is looked up again by id, since reading the blocks may have added parts
                // and moved the storage.
                if (!blocks.empty()) doc.parts[id].blocks = std::move(blocks);
            } else if (!parsed) {
                // Left empty, with no warning; the text it held still counts as unread, so that
                // the file opens as a damaged one.
                xml::note_text_left_unread();
            }
        }
        // The id is set even when the part turned out empty or unreadable. Types other than "even"
        // and "first" go to the default slot, and the last reference of a type wins.
        HeaderSet& set = ref.footer ? s.footers : s.headers;
        (ref.type == "even" ? set.even : ref.type == "first" ? set.first : set.default_) = id;
    }
    return s;
}

}  // namespace quirewell::docx::read
