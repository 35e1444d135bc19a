// Splitting paragraphs and inserting text, objects, blocks and fragments.
#include <algorithm>
#include <utility>

#include "base/try.hpp"
#include "doc/control/ranges.hpp"
#include "doc/edit/edit.hpp"
#include "doc/limits.hpp"
#include "doc/model/document.hpp"

namespace quirewell::doc {
namespace {

bool has_text_boxes(const Block& b) {
    bool any = false;
    edit::each_para(b, [&](const para::Paragraph& p) {
        for (const auto& o : p.objects) any = any || !o.text_boxes().empty();
    });
    return any;
}

// Whether the table and the tables in its cells nest no more than `room` levels deep.
bool table_fits(const table::Table& t, std::size_t room) {
    if (room == 0) return false;
    for (const auto& row : t.rows)
        for (const auto& cell : row.cells)
            for (const auto& c : cell.blocks)
                if (const auto* n = c->table(); n && !table_fits(*n, room - 1)) return false;
    return true;
}

// The same for any block: a paragraph always fits.
bool fits(const Block& b, std::size_t room) {
    const auto* t = b.table();
    return !t || table_fits(*t, room);
}

// The paragraphs of a table in reading order, at any depth; none of them ends a section.
std::vector<para::Paragraph> paragraphs_of(const Block& table) {
    std::vector<para::Paragraph> out;
    edit::each_para(table, [&](const para::Paragraph& p) {
        out.push_back(p);
        out.back().section.reset();
    });
    return out;
}

void fit_cells(table::Table& t, std::size_t room);

// Gives the tables of a cell's list at most `room` levels of nesting: a table with no room left
// gives way to its paragraphs, one with room keeps its structure down to where the room ends.
void fit_list(Blocks& list, std::size_t room) {
    for (std::size_t i = 0; i < list.size();) {
        if (fits(*std::as_const(list)[i], room)) {  // a look, without taking the list for writing
            ++i;
        } else if (room > 0) {
            fit_cells(*unshare(list[i]).table(), room - 1);
            ++i;
        } else {
            Blocks paras;
            for (auto& p : paragraphs_of(*std::as_const(list)[i])) paras.push_back(para_block(std::move(p)));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(paras.begin()),
                        std::make_move_iterator(paras.end()));
            i += paras.size();
        }
    }
    if (list.empty() || list.back()->is_table()) list.push_back(para_block(para::Paragraph()));
}

void fit_cells(table::Table& t, std::size_t room) {
    for (auto& row : t.rows)
        for (auto& cell : row.cells) fit_list(cell.blocks, room);
}

// Content inserted into a list `depth` tables deep keeps every list within the nesting that the
// model's walks reach: deeper tables would hold text that nothing finds, counts, shows or saves.
// The tables that do not fit give way to their paragraphs, and the control boundaries that their
// wrappers paired are then paired again; gives whether anything changed.
bool fit_nesting(std::vector<Block>& blocks, std::size_t depth) {
    const std::size_t room = depth >= limits::kTableDepth ? 0 : limits::kTableDepth - depth;
    if (std::all_of(blocks.begin(), blocks.end(), [&](const Block& b) { return fits(b, room); })) return false;
    std::vector<Block> out;
    out.reserve(blocks.size());
    for (auto& b : blocks) {
        if (fits(b, room)) {
            out.push_back(std::move(b));
        } else if (room > 0) {
            fit_cells(*b.table(), room - 1);
            out.push_back(std::move(b));
        } else {
            for (auto& p : paragraphs_of(b)) out.emplace_back(std::move(p));
        }
    }
    blocks = std::move(out);
    control::balance_blocks(blocks);
    return true;
}

// The number of tables around the list that holds the block at the path.
std::size_t tables_around(const Path& path) { return path.empty() ? 0 : (path.size() - 1) / 3; }

std::size_t offset_of(const Pos& at) { return static_cast<std::size_t>(std::min<std::uint64_t>(at.off, SIZE_MAX)); }

struct Adopter {
    Document& doc;
    const std::map<std::uint32_t, Part>& given;
    std::size_t budget = 4096;

    void paragraph(para::Paragraph& p, std::size_t depth) {
        bool had = false;
        for (auto& o : p.objects) {
            for (auto* slot : o.text_box_slots()) {
                if (!*slot) continue;
                had = true;
                slot_(*slot, depth);
            }
        }
        if (had) p.touch();
    }

    void slot_(std::optional<std::uint32_t>& slot, std::size_t depth) {
        if (depth >= limits::kCopiedTextBoxDepth || budget == 0) {
            slot.reset();
            return;
        }
        const Part* src = nullptr;
        if (auto it = given.find(*slot); it != given.end())
            src = &it->second;
        else if (auto jt = doc.parts.find(*slot); jt != doc.parts.end() && jt->second.kind == PartKind::textBox)
            src = &jt->second;
        if (!src) {
            slot.reset();
            return;
        }
        std::vector<Block> copy;
        copy.reserve(src->blocks.size());
        for (const auto& b : src->blocks) copy.push_back(*b);
        TextBody body = src->body;
        body.next.reset();
        --budget;
        if (std::any_of(copy.begin(), copy.end(), has_text_boxes))
            for (auto& b : copy) edit::each_para_mut(b, [&](para::Paragraph& q) { paragraph(q, depth + 1); });
        Blocks shared;
        shared.reserve(copy.size());
        for (auto& b : copy) shared.push_back(SharedBlock(std::move(b)));
        auto id = doc.try_add_part(PartKind::textBox, std::move(shared));
        if (!id) {
            slot.reset();
            return;
        }
        doc.parts[*id].body = body;
        slot = *id;
    }
};

}  // namespace

void Document::adopt_text_boxes(std::vector<Block>& blocks, const std::map<std::uint32_t, Part>& given) {
    if (!std::any_of(blocks.begin(), blocks.end(), has_text_boxes)) return;
    Adopter a{*this, given};
    for (auto& b : blocks) edit::each_para_mut(b, [&](para::Paragraph& p) { a.paragraph(p, 0); });
}

std::expected<Pos, DocError> Document::split_paragraph(const Pos& at) {
    para::Paragraph* p = QW_TRY(para_mut(at.story, at.path));
    para::Paragraph tail = QW_TRY(p->split_off(offset_of(at)));
    Blocks& l = *QW_TRY(container_mut(at.story, at.path));
    const std::size_t i = std::min<std::size_t>(std::size_t{at.path.last()} + 1, l.size());
    l.insert(l.begin() + static_cast<std::ptrdiff_t>(i), para_block(std::move(tail)));
    return Pos{at.story, at.path.empty() ? Path{1} : at.path.with_last(at.path.last() + 1), 0};
}

std::expected<Pos, DocError> Document::insert_text(const Pos& at, std::string_view text,
                                                   const props::CharProps& props) {
    para::Paragraph* p = QW_TRY(para_mut(at.story, at.path));
    const auto n = QW_TRY(p->insert_text(offset_of(at), text, props));
    return Pos{at.story, at.path, at.off + n};
}

std::expected<Pos, DocError> Document::insert_object(const Pos& at, para::InlineObject object,
                                                     const props::CharProps& props) {
    para::Paragraph* p = QW_TRY(para_mut(at.story, at.path));
    QW_TRY(p->insert_object(offset_of(at), std::move(object), props));
    return Pos{at.story, at.path, at.off + 3};
}

std::expected<void, DocError> Document::insert_block(StoryRef story, const Path& path, Block block) {
    Blocks& l = *QW_TRY(container_mut(story, path));
    const std::size_t i = path.last();
    if (i > l.size()) return std::unexpected(DocError::no_paragraph(path));
    if (block.is_para()) {
        l.insert(l.begin() + static_cast<std::ptrdiff_t>(i), SharedBlock(std::move(block)));
    } else {
        // A table keeps within the nesting the walks reach, as pasted ones do; one with no room
        // left comes in as its paragraphs, in its place.
        std::vector<Block> fitted;
        fitted.push_back(std::move(block));
        fit_nesting(fitted, tables_around(path));
        Blocks shared;
        shared.reserve(fitted.size());
        for (auto& b : fitted) shared.push_back(SharedBlock(std::move(b)));
        l.insert(l.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(shared.begin()),
                 std::make_move_iterator(shared.end()));
    }
    // A block list never ends with a table (nor is empty, after a table without rows gave way).
    if (l.empty() || l.back()->is_table()) l.push_back(para_block(para::Paragraph()));
    return {};
}

std::expected<Block, DocError> Document::remove_block(StoryRef story, const Path& path) {
    Blocks& l = *QW_TRY(container_mut(story, path));
    const std::size_t i = path.last();
    if (i >= l.size()) return std::unexpected(DocError::no_paragraph(path));
    Block out = std::move(unshare(l[i]));
    l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
    if (l.empty() || l.back()->is_table()) l.push_back(para_block(para::Paragraph()));
    return out;
}

std::expected<void, DocError> Document::set_story(StoryRef story, Blocks blocks) {
    Blocks* list = story_blocks_mut(story);
    if (!list) return std::unexpected(DocError::no_story(story));
    if (blocks.empty() || blocks.back()->is_table()) blocks.push_back(para_block(para::Paragraph()));
    *list = std::move(blocks);
    return {};
}

std::expected<Pos, DocError> Document::insert_fragment(const Pos& at, const edit::Fragment& fragment) {
    std::vector<Block> blocks = fragment.blocks;
    if (blocks.empty()) return at;
    if (!para(at.story, at.path)) return std::unexpected(DocError::no_paragraph(at.path));
    if (fit_nesting(blocks, tables_around(at.path)) && blocks.empty()) return at;
    adopt_text_boxes(blocks, fragment.parts);
    const std::size_t off = offset_of(at);

    // One paragraph: only its text, runs and objects enter the target.
    if (blocks.size() == 1 && blocks[0].is_para()) {
        para::Paragraph& t = *QW_TRY(para_mut(at.story, at.path));
        para::Paragraph tail = QW_TRY(t.split_off(off));
        props::ParaProps keep = t.props;
        Box<section::SectionProps> sect = tail.section;
        para::Paragraph inserted = std::move(*blocks[0].para());
        inserted.section.reset();
        const std::size_t len = inserted.text.size();
        t.append(std::move(inserted));
        t.append(std::move(tail));
        t.props = std::move(keep);
        t.section = std::move(sect);
        return Pos{at.story, at.path, off + len};
    }

    // Several blocks, or one table: split the target, join the first block to the head and the
    // last to the tail, and put the rest between.
    QW_TRY(split_paragraph(at));
    Blocks& l = *QW_TRY(container_mut(at.story, at.path));
    const std::size_t L = at.path.last();
    auto path_at = [&](std::size_t i) {
        return at.path.empty() ? Path{static_cast<std::uint32_t>(i)} : at.path.with_last(static_cast<std::uint32_t>(i));
    };

    std::optional<Block> last;
    Block first = std::move(blocks.front());
    blocks.erase(blocks.begin());
    if (!blocks.empty()) {
        last = std::move(blocks.back());
        blocks.pop_back();
    }
    // The blocks that go in whole, in order, inserted at once after the head.
    Blocks whole;
    whole.reserve(blocks.size() + 2);
    if (auto* fp = first.para()) {
        fp->section.reset();
        auto& head = *unshare(l[L]).para();
        const bool head_plain = *head.props == props::ParaProps{};
        props::ParaProps fprops = fp->props;
        head.append(std::move(*fp));
        if (head_plain) head.props = std::move(fprops);
    } else {
        whole.push_back(SharedBlock(std::move(first)));
    }
    for (auto& b : blocks) whole.push_back(SharedBlock(std::move(b)));
    const bool last_table = last && last->is_table();
    if (last_table) whole.push_back(SharedBlock(std::move(*last)));
    l.insert(l.begin() + static_cast<std::ptrdiff_t>(L + 1), std::make_move_iterator(whole.begin()),
             std::make_move_iterator(whole.end()));
    // The tail now follows the inserted blocks.
    const std::size_t m = L + 1 + whole.size();
    if (!last || last_table) return Pos{at.story, path_at(m), 0};
    para::Paragraph z = std::move(*last->para());
    para::Paragraph old_tail = std::move(*unshare(l[m]).para());
    const std::size_t zlen = z.text.size();
    z.section.reset();
    Box<section::SectionProps> tail_section = std::move(old_tail.section);
    old_tail.section.reset();
    z.append(std::move(old_tail));
    z.section = std::move(tail_section);
    l[m] = para_block(std::move(z));
    return Pos{at.story, path_at(m), zlen};
}

}  // namespace quirewell::doc
