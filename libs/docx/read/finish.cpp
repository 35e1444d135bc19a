// Passes over the whole body or the whole document once the stories are read: hyperlink styling
// inside contents fields, the contents field moved into its heading, complete moves, text-box
// chains and the shape ids that connectors name.
#include <algorithm>
#include <unordered_map>

#include "base/white_space.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/fields.hpp"
#include "docx/common/text_util.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

namespace {

using doc::para::Paragraph;
namespace obj = doc::para::obj;

constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";
constexpr std::size_t kMaxChain = 256;

// A contents field: the first word of the instruction is "toc" in any ASCII case.
bool is_toc(std::string_view instr) {
    std::size_t i = 0;
    while (i < instr.size()) {
        auto d = base::utf8::decode(instr, i);
        if (!base::is_white_space(d.cp)) break;
        i += std::max<std::size_t>(1, d.len);
    }
    std::size_t e = i;
    while (e < instr.size()) {
        auto d = base::utf8::decode(instr, e);
        if (base::is_white_space(d.cp)) break;
        e += std::max<std::size_t>(1, d.len);
    }
    return ascii_iequals(instr.substr(i, e - i), "toc");
}

const Paragraph* para_of(const doc::Blocks& blocks, std::size_t i) {
    return i < blocks.size() ? blocks[i]->para() : nullptr;
}

// A paragraph of a contents run: no section break, a style beginning "TOC" other than the
// contents heading.
bool is_entry(const Paragraph* p) {
    if (!p || p->section) return false;
    const auto& style = p->props->style;
    return style && style->starts_with("TOC") && *style != "TOCHeading";
}

}  // namespace

void Reader::unstyle_toc_links() {
    if (!field_marks) return;  // no field range anywhere
    auto scan = doc::fields::scan_story(doc::StoryRef::Body(), doc.body);
    for (const auto& range : scan.ranges) {
        if (!is_toc(range.instr)) continue;
        (void)doc.format_range(range.start, range.end, [](doc::props::CharProps& c) {
            if (c.link && c.style == std::optional<std::string>("Hyperlink")) c.style.reset();
        });
    }
}

void Reader::restore_contents_controls() {
    // Saving wraps a contents field it can spread over its entries (a field with no result kept);
    // one still held as field marks over paragraphs would lose its building block, and without it
    // the office suite draws the re-saved cover page of test_2006ml.docx wider than the original.
    for (auto& dissolved : std::exchange(dissolved_contents, {})) {
        if (dissolved.end > doc.body.size()) continue;
        bool marks = false;
        for (std::size_t i = dissolved.first; i < dissolved.end && !marks; ++i)
            if (const Paragraph* p = para_of(doc.body, i))
                marks = std::any_of(p->objects.begin(), p->objects.end(), [](const doc::para::InlineObject& o) {
                    const auto* s = o.as<obj::FieldStart>();
                    return s && is_toc(s->instr);
                });
        if (marks) mark_control(doc.body, dissolved.first, dissolved.end, dissolved.control);
    }
}

void Reader::repair_contents_heading() {
    if (!contents_heading) return;  // no paragraph to repair after
    doc::Blocks& body = doc.body;
    for (std::size_t i = 1; i < body.size(); ++i) {
        const Paragraph* heading = para_of(body, i - 1);
        if (!heading || heading->props->style != std::optional<std::string>(contents_heading_style)) continue;
        if (std::any_of(heading->objects.begin(), heading->objects.end(), [](const InlineObject& o) {
                const auto* f = o.as<obj::Field>();
                return f && is_toc(f->instr);
            }))
            continue;
        const Paragraph* entry = para_of(body, i);
        if (!entry || !entry->text.starts_with(kPlaceholder) || entry->objects.empty()) continue;

        InlineObject moved;
        bool has_end = false;
        if (const auto* f = entry->objects.front().as<obj::Field>(); f && is_toc(f->instr) && f->result.empty())
            moved = *f;
        else if (const auto* s = entry->objects.front().as<obj::FieldStart>(); s && is_toc(s->instr)) {
            moved = obj::Field{s->instr, std::string(), s->locked, false, std::string()};
            has_end = true;
        } else
            continue;

        // The paragraph whose last character is the matching field end.
        std::size_t end_block = i;
        if (has_end) {
            bool found = false, abandoned = false;
            std::size_t depth = 0;
            for (std::size_t j = i; j < body.size() && !found && !abandoned; ++j) {
                const Paragraph* p = para_of(body, j);
                if (!is_entry(p)) {
                    abandoned = true;
                    break;
                }
                std::size_t placeholder = 0, obj_index = 0;
                while (obj_index < p->objects.size()) {
                    placeholder = p->text.find(kPlaceholder, placeholder);
                    if (placeholder == std::string::npos) break;
                    const InlineObject& o = p->objects[obj_index];
                    if (o.is<obj::FieldStart>())
                        ++depth;
                    else if (o.is<obj::FieldEnd>()) {
                        if (depth == 0) {
                            abandoned = true;
                            break;
                        }
                        if (--depth == 0) {
                            if (placeholder + kPlaceholder.size() != p->text.size() || is_entry(para_of(body, j + 1)))
                                abandoned = true;
                            else {
                                found = true;
                                end_block = j;
                            }
                            break;
                        }
                    }
                    ++obj_index;
                    placeholder += kPlaceholder.size();
                }
            }
            if (!found) continue;
        }

        if (has_end) {
            Paragraph& last = *unshare(body[end_block]).para();
            (void)last.delete_(last.text.size() - kPlaceholder.size(), last.text.size());
        }
        Paragraph& first = *unshare(body[i]).para();
        doc::props::CharProps props = first.mark;
        for (const auto& run : first.runs)
            if (run.len > 0) {
                props = run.props;
                break;
            }
        (void)first.delete_(0, kPlaceholder.size());
        Paragraph& head = *unshare(body[i - 1]).para();
        (void)head.insert_object(head.text.size(), std::move(moved), props);
    }
}

void Reader::finish_moves() {
    std::unordered_map<std::string, std::uint8_t> kinds;
    for (const auto& rev : doc.revisions)
        if (rev.move_name) kinds[*rev.move_name] |= rev.kind == doc::RevisionKind::delete_ ? 1 : 2;
    for (auto& rev : doc.revisions) {
        if (!rev.move_name) continue;
        auto k = kinds.find(*rev.move_name);
        auto m = moves.marks.find(*rev.move_name);
        bool kept = k != kinds.end() && k->second == 3 && m != moves.marks.end() && m->second == 15;
        if (!kept) rev.move_name.reset();
    }
}

void Reader::link_text_boxes() {
    auto links = box_links;
    std::stable_sort(links.begin(), links.end(),
                     [](const auto& a, const auto& b) { return std::tie(a[0], a[1]) < std::tie(b[0], b[1]); });
    links.erase(std::unique(links.begin(), links.end(),
                            [](const auto& a, const auto& b) { return a[0] == b[0] && a[1] == b[1]; }),
                links.end());
    for (std::size_t g = 0; g < links.size();) {
        std::size_t end = g;
        while (end < links.size() && links[end][0] == links[g][0]) ++end;
        if (links[g][1] == 0) {
            std::size_t last = std::min(end, g + kMaxChain);
            for (std::size_t k = g; k + 1 < last; ++k) {
                auto part = doc.parts.find(links[k][2]);
                if (part != doc.parts.end()) part->second.body.next = links[k + 1][2];
            }
        }
        g = end;
    }
}

void Reader::keep_glued_ids() {
    auto has_id = [](const InlineObject& o) {
        if (const auto* s = o.as<obj::Shape>()) return s->extra.id != 0;
        if (const auto* g = o.as<obj::Group>())
            return std::any_of(g->children.begin(), g->children.end(), [](const doc::para::GroupChild& c) {
                const auto* s = c.obj.as<obj::Shape>();
                return s && s->extra.id != 0;
            });
        return false;
    };
    auto keep = [this](obj::Shape& s) {
        if (glued.count(s.extra.id)) return;
        // The markup a shape was read from stays its own while only the id goes.
        bool kept = s.source && (*s.source)->matches(s);
        s.extra.id = 0;
        if (kept) s.source->make_mut().object.extra.id = 0;
    };
    auto unglue = [&](std::vector<doc::para::GroupChild>& children) {
        for (auto& c : children)
            if (auto* s = c.obj.as<obj::Shape>()) keep(*s);
    };
    doc.objects_mut(has_id, [&](InlineObject& o) {
        if (auto* s = o.as<obj::Shape>()) {
            keep(*s);
        } else if (auto* g = o.as<obj::Group>()) {
            unglue(g->children);
        }
    });
}

}  // namespace quirewell::docx::read
