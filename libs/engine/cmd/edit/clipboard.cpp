#include "engine/cmd/edit/clipboard.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/edit/adopt.hpp"
#include "engine/cmd/edit/clipboard_internal.hpp"
#include "engine/cmd/edit/markup_text.hpp"
#include "engine/cmd/review/moves.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd/text_edit_internal.hpp"
#include "engine/session.hpp"
#include "formats/html/html.hpp"

namespace quirewell::engine::cmd {
namespace {

constexpr std::size_t kMaxRich = 16 * 1024 * 1024;

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t at = 0;;) {
        const std::size_t hit = s.find(from, at);
        out.append(s.substr(at, hit == std::string_view::npos ? std::string_view::npos : hit - at));
        if (hit == std::string_view::npos) return out;
        out.append(to);
        at = hit + from.size();
    }
}

const std::string* string_arg(const Json& args, const char* key) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    return it != args.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// The story of a copied note or comment, as plain blocks whose shapes show copies of their text
// boxes made as new parts of the document: the copy owns all it shows, so that typing into a box
// of one copy leaves the other copies and the original as they were.
doc::Blocks with_boxes_of_its_own(doc::Document& d, const doc::Blocks& story) {
    std::vector<doc::Block> blocks;
    blocks.reserve(story.size());
    for (const auto& b : story) blocks.push_back(*b);
    d.adopt_text_boxes(blocks, {});
    doc::Blocks out;
    out.reserve(blocks.size());
    for (auto& b : blocks) out.push_back(doc::SharedBlock(std::move(b)));
    return out;
}

// A pasted note reference whose note the document still shows elsewhere (the text was copied,
// not cut) gets a note of its own with the same text, as a note made there would be; the first
// reference to a note the document no longer shows (cut text put back) keeps it. The references
// in the text boxes that come with the fragment count as pasted ones. (Pasted as they were, both
// references showed one number and one note.)
void notes_of_their_own(doc::Document& d, doc::edit::Fragment& fragment) {
    namespace obj = doc::para::obj;
    bool any = false;
    auto look = [&](const doc::Block& b) {
        doc::edit::each_para(b, [&](const doc::para::Paragraph& p) {
            for (const auto& o : p.objects) any = any || o.as<obj::NoteRef>();
        });
    };
    for (const doc::Block& b : fragment.blocks) look(b);
    for (const auto& [id, part] : fragment.parts)
        for (const auto& b : part.blocks) look(*b);
    if (!any) return;
    std::set<uint32_t> shown;
    auto gather = [&](const doc::Block& b) {
        doc::edit::each_para(b, [&](const doc::para::Paragraph& p) {
            for (const auto& o : p.objects)
                if (const auto* n = o.as<obj::NoteRef>()) shown.insert(n->id);
        });
    };
    for (const auto& b : d.body) gather(*b);
    for (const auto& [id, part] : d.parts)
        if (part.kind == doc::PartKind::textBox)
            for (const auto& b : part.blocks) gather(*b);
    auto own = [&](doc::para::Paragraph& p) {
        bool changed = false;
        for (auto& o : p.objects) {
            auto* n = o.as<obj::NoteRef>();
            if (!n || shown.insert(n->id).second) continue;
            auto it = d.parts.find(n->id);
            if (it == d.parts.end() ||
                (it->second.kind != doc::PartKind::footnote && it->second.kind != doc::PartKind::endnote))
                continue;
            doc::Part copy = it->second;
            auto id = d.try_add_part(copy.kind, copy.blocks);
            if (!id) continue;
            // The note's own mark in its text shows the new note's number.
            for (auto& shared : copy.blocks)
                paste::each_para(doc::unshare(shared), 0, [&](doc::para::Paragraph& q) {
                    for (auto& mark : q.objects)
                        if (auto* mine = mark.as<obj::NoteRef>(); mine && mine->id == n->id) {
                            mine->id = *id;
                            q.touch();
                        }
                });
            copy.blocks = with_boxes_of_its_own(d, copy.blocks);
            d.parts[*id] = std::move(copy);
            n->id = *id;
            changed = true;
        }
        if (changed) p.touch();
    };
    for (doc::Block& b : fragment.blocks) paste::each_para(b, 0, own);
    for (auto& [id, part] : fragment.parts)
        if (part.kind == doc::PartKind::textBox)
            for (auto& shared : part.blocks) paste::each_para(doc::unshare(shared), 0, own);
}

// The comments the anchors in a block name.
void add_comment_ids(const doc::Block& b, std::set<uint32_t>& ids) {
    namespace obj = doc::para::obj;
    doc::edit::each_para(b, [&](const doc::para::Paragraph& p) {
        for (const auto& o : p.objects)
            if (const auto* c = o.as<obj::CommentStart>())
                ids.insert(c->id);
            else if (const auto* e = o.as<obj::CommentEnd>())
                ids.insert(e->id);
    });
}

// Likewise a pasted comment anchor whose comment the document still anchors elsewhere gets a
// comment of its own with the same author, date and text, a reply among the copied comments
// answering the copy of its parent; the anchors of a comment the document no longer holds
// anywhere (cut text put back) keep it. (Pasted as they were, one comment anchored twice was
// saved as two ranges of one comment id.)
void comments_of_their_own(doc::Document& d, std::vector<doc::Block>& blocks) {
    namespace obj = doc::para::obj;
    std::set<uint32_t> pasted;
    for (const doc::Block& b : blocks) add_comment_ids(b, pasted);
    if (pasted.empty()) return;
    std::set<uint32_t> anchored;
    for (const auto& b : d.body) add_comment_ids(*b, anchored);
    for (const auto& [id, part] : d.parts)
        for (const auto& b : part.blocks) add_comment_ids(*b, anchored);
    uint64_t next = 0;
    for (const auto& [id, c] : d.comments) next = std::max<uint64_t>(next, uint64_t(id) + 1);
    std::map<uint32_t, uint32_t> fresh;
    for (const uint32_t id : pasted) {
        auto it = d.comments.find(id);
        if (!anchored.contains(id) || it == d.comments.end() || next > UINT32_MAX) continue;
        auto text = d.parts.find(it->second.part);
        if (text == d.parts.end() || text->second.kind != doc::PartKind::comment) continue;
        doc::Part copy = text->second;
        auto part = d.try_add_part(doc::PartKind::comment, copy.blocks);
        if (!part) continue;
        copy.blocks = with_boxes_of_its_own(d, copy.blocks);
        d.parts[*part] = std::move(copy);
        doc::Comment c = it->second;
        c.part = *part;
        c.durableId.reset();
        const auto to = static_cast<uint32_t>(next++);
        fresh.emplace(id, to);
        d.comments.emplace(to, std::move(c));
    }
    if (fresh.empty()) return;
    for (const auto& [from, to] : fresh)
        if (auto& parent = d.comments.at(to).parent; parent)
            if (auto p = fresh.find(*parent); p != fresh.end()) parent = p->second;
    for (doc::Block& b : blocks)
        paste::each_para(b, 0, [&](doc::para::Paragraph& p) {
            bool changed = false;
            for (auto& o : p.objects) {
                uint32_t* id = nullptr;
                if (auto* c = o.as<obj::CommentStart>())
                    id = &c->id;
                else if (auto* e = o.as<obj::CommentEnd>())
                    id = &e->id;
                if (!id) continue;
                if (auto f = fresh.find(*id); f != fresh.end()) {
                    *id = f->second;
                    changed = true;
                }
            }
            if (changed) p.touch();
        });
}

// A bookmark names one place: a pasted bookmark whose name the document already holds stays where
// it is, and the pasted copy goes without it (a second bookmark of one name was saved twice under
// one id).
void drop_taken_bookmarks(const doc::Document& d, std::vector<doc::Block>& blocks) {
    namespace obj = doc::para::obj;
    std::set<std::string, std::less<>> pasted, held;
    auto names = [](const doc::Block& b, std::set<std::string, std::less<>>& out, const auto& keep) {
        doc::edit::each_para(b, [&](const doc::para::Paragraph& p) {
            for (const auto& o : p.objects)
                if (const auto* m = o.as<obj::BookmarkStart>(); m && keep(m->name)) out.insert(m->name);
        });
    };
    for (const doc::Block& b : blocks) names(b, pasted, [](const std::string&) { return true; });
    if (pasted.empty()) return;
    auto wanted = [&](const std::string& name) { return pasted.contains(name); };
    for (const auto& b : d.body) names(*b, held, wanted);
    for (const auto& [id, part] : d.parts)
        for (const auto& b : part.blocks) names(*b, held, wanted);
    if (held.empty()) return;
    for (doc::Block& b : blocks)
        paste::each_para(b, 0, [&](doc::para::Paragraph& p) {
            const std::vector<std::size_t> at = p.object_offsets();
            for (std::size_t k = std::min(p.objects.size(), at.size()); k-- > 0;) {
                const auto* start = p.objects[k].as<obj::BookmarkStart>();
                const auto* end = p.objects[k].as<obj::BookmarkEnd>();
                const std::string* name = start ? &start->name : end ? &end->name : nullptr;
                if (name && held.contains(*name)) (void)p.delete_(at[k], at[k] + 3);
            }
        });
}

std::optional<doc::edit::Fragment> adopted(Session& s, doc::Document d) {
    if (!paste::has_content(d)) return std::nullopt;
    // Notes read from the pasted markup come along with their references.
    return paste::adopt(s, std::move(d), paste::Carry::notes_and_comments);
}

// Whether a paragraph of the copy (table cells included) holds an equation.
bool holds_equation(const doc::edit::Fragment& f) {
    bool found = false;
    for (const doc::Block& b : f.blocks)
        doc::edit::each_para(b, [&](const doc::para::Paragraph& p) {
            for (const auto& o : p.objects) found = found || o.is<doc::para::obj::Equation>();
        });
    return found;
}

}  // namespace

doc::Document paste::clip_source_of(doc::Document from, const doc::edit::Fragment& fragment) {
    namespace obj = doc::para::obj;
    doc::Document out = std::move(from);
    out.body.clear();
    for (const doc::Block& b : fragment.blocks) out.body.push_back(doc::SharedBlock(b));
    std::map<uint32_t, doc::Part> parts = fragment.parts;  // its text boxes, as they were copied
    std::set<uint32_t> comments;
    std::set<std::string, std::less<>> media;
    std::vector<uint32_t> notes;
    auto visit = [&](const doc::Block& b) {
        doc::edit::each_para(b, [&](const doc::para::Paragraph& p) {
            for (const auto& o : p.objects) {
                if (const auto* n = o.as<obj::NoteRef>())
                    notes.push_back(n->id);
                else if (const auto* c = o.as<obj::CommentStart>())
                    comments.insert(c->id);
                else if (const auto* e = o.as<obj::CommentEnd>())
                    comments.insert(e->id);
                else if (const auto* img = o.as<obj::Image>())
                    media.insert(img->media);
            }
        });
    };
    for (const doc::Block& b : fragment.blocks) visit(b);
    for (const auto& [id, part] : parts)
        for (const auto& b : part.blocks) visit(*b);
    // The notes the copy refers to, and the pictures in them.
    while (!notes.empty()) {
        const uint32_t id = notes.back();
        notes.pop_back();
        auto it = out.parts.find(id);
        if (parts.contains(id) || it == out.parts.end() ||
            (it->second.kind != doc::PartKind::footnote && it->second.kind != doc::PartKind::endnote))
            continue;
        parts.emplace(id, it->second);
        for (const auto& b : it->second.blocks) visit(*b);
    }
    // The comments anchored in the copy with the replies to them, and their texts.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [id, c] : out.comments)
            if (c.parent && comments.contains(*c.parent) && comments.insert(id).second) grew = true;
    }
    std::map<uint32_t, doc::Comment> kept_comments;
    for (auto& [id, c] : out.comments) {
        if (!comments.contains(id)) continue;
        if (auto it = out.parts.find(c.part); it != out.parts.end() && it->second.kind == doc::PartKind::comment) {
            for (const auto& b : it->second.blocks) visit(*b);
            parts.emplace(c.part, it->second);
        }
        kept_comments.emplace(id, std::move(c));
    }
    out.comments = std::move(kept_comments);
    // The text boxes those notes and comments show, and the pictures in them.
    std::vector<doc::Block> shown;
    for (const auto& [id, part] : parts)
        if (part.kind != doc::PartKind::textBox)
            for (const auto& b : part.blocks) shown.push_back(*b);
    for (auto& [id, box] : out.text_box_parts(shown))
        if (auto [it, added] = parts.emplace(id, std::move(box)); added)
            for (const auto& b : it->second.blocks) visit(*b);
    out.parts = std::move(parts);
    for (auto it = out.media.begin(); it != out.media.end();)
        it = media.contains(it->first) ? std::next(it) : out.media.erase(it);
    return out;
}

doc::edit::Fragment paste::clip_for_pasting(Session& s) {
    const doc::edit::Fragment& f = *s.clipboard;
    if (!s.clip_source || s.clip_source->document != s.clip_document || s.clip_document == s.document_generation)
        return f;
    const auto& body = s.clip_source->doc.body;
    if (body.size() != f.blocks.size()) return f;
    for (std::size_t i = 0; i < f.blocks.size(); ++i)
        if (!(f.blocks[i] == *body[i])) return f;
    return adopt(s, s.clip_source->doc, Carry::notes_and_comments);
}

std::string paste::fragment_text(const doc::edit::Fragment& f, bool display) {
    return f.to_document().story_text(doc::StoryRef::Body(), display);
}

std::string_view paste::html_fragment(std::string_view text) {
    if (text.size() < 8 || !text.starts_with("Version:")) return text;
    auto value = [&](std::string_view key) -> std::optional<std::size_t> {
        const std::size_t at = text.find(key);
        if (at == std::string_view::npos) return std::nullopt;
        std::size_t from = at + key.size();
        std::size_t to = text.find_first_of("\r\n", from);
        std::string_view v = base::trim_white_space(
            text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
        if (!v.empty() && v.front() == '+') v.remove_prefix(1);
        std::size_t n = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
        return n;
    };
    auto start = value("StartFragment:"), end = value("EndFragment:");
    if (start && end && *start <= *end && *end <= text.size() && base::utf8::is_boundary(text, *start) &&
        base::utf8::is_boundary(text, *end))
        return text.substr(*start, *end - *start);
    const std::size_t lt = text.find('<');
    return lt == std::string_view::npos ? std::string_view() : text.substr(lt);
}

bool paste::has_content(const doc::Document& d) {
    for (const auto& b : d.body) {
        if (b->is_table()) return true;
        const auto* p = b->para();
        if (!base::is_blank(p->text)) return true;  // an object's U+FFFC counts as text
    }
    return false;
}

std::optional<doc::edit::Fragment> paste::rich_fragment(Session& s, const Json& args) {
    if (const std::string* html = string_arg(args, "html"); html && html->size() <= kMaxRich && !base::is_blank(*html))
        if (auto d = import_html(html_fragment(*html)))
            if (auto f = adopted(s, std::move(*d))) return f;
    if (const std::string* rtf = string_arg(args, "rtf");
        rtf && rtf->size() <= kMaxRich && base::trim_white_space_start(*rtf).starts_with("{\\rtf"))
        if (auto d = import_rtf(*rtf)) return adopted(s, std::move(*d));
    return std::nullopt;
}

std::expected<doc::edit::Fragment, CmdError> paste::paste_fragment(Session& s, const Json& args) {
    std::optional<std::string> text;
    if (const std::string* t = string_arg(args, "text")) text = replace_all(*t, "\r\n", "\n");
    if (s.clipboard) {
        const bool rich = string_arg(args, "html") || string_arg(args, "rtf");
        if (text ? *text == fragment_text(*s.clipboard, true) : !rich) return clip_for_pasting(s);
    }
    if (auto rich = rich_fragment(s, args)) return std::move(*rich);
    if (text && !text->empty()) return doc::edit::Fragment::from_text(*text);
    return std::unexpected(CmdError::plain("the clipboard is empty"));
}

std::expected<void, CmdError> paste::insert(Session& s, doc::edit::Fragment fragment) {
    QW_TRY(controls::prepare_edit(s));
    auto at = QW_TRY(delete_selection(s));
    notes_of_their_own(s.doc, fragment);
    comments_of_their_own(s.doc, fragment.blocks);
    drop_taken_bookmarks(s.doc, fragment.blocks);
    const bool tracked = s.doc.settings.trackChanges;
    uint32_t rev = 0;
    if (tracked) {
        // The cut text pasted back elsewhere is the far end of a move.
        const std::optional<uint32_t> moved = moves::take_paste(s, fragment);
        rev = moved ? *moved : new_revision(s, doc::RevisionKind::insert);
        for (doc::Block& b : fragment.blocks)
            each_para(b, 0, [&](doc::para::Paragraph& p) {
                for (auto& run : p.runs) {
                    run.props.mut().ins = rev;
                    run.props.mut().fmt_change = {};
                }
                p.mark.mut().ins.reset();
                p.mark.mut().del.reset();
                p.touch();
            });
    }
    auto end = s.doc.insert_fragment(at, fragment);
    if (!end) return std::unexpected(CmdError::from(end.error()));
    if (tracked && end->story == at.story && end->path.size() == at.path.size() && !at.path.empty() &&
        std::equal(at.path.ix.begin(), at.path.ix.end() - 1, end->path.ix.begin()))
        for (uint32_t k = at.path.last(); k < end->path.last(); ++k)
            if (s.doc.para(at.story, at.path.with_last(k))) {
                auto p = s.doc.para_mut(at.story, at.path.with_last(k));
                if (!p) return std::unexpected(CmdError::from(p.error()));
                (*p)->mark.mut().ins = rev;
                (*p)->mark.mut().del.reset();
                (*p)->touch();
            }
    s.selection = Selection::caret(*end);
    return {};
}

Json edit::copy_result(Session& s) {
    // A copy holding an equation also goes out as HTML, where other programs find the equation as
    // MathML.
    s.clip_html.clear();
    if (s.clipboard && holds_equation(*s.clipboard))
        s.clip_html = formats::html::export_fragment(s.clipboard->to_document());
    Json r{{"text", s.clip_text}};
    if (!s.clip_html.empty()) r["html"] = s.clip_html;
    return r;
}

CmdResult edit::copy(Session& s, const Json&) {
    auto [start, end] = s.selection.ordered();
    if (start == end) return Json{{"text", ""}};
    doc::edit::Fragment f = s.doc.copy_range(start, end);
    // Text copied from a note comes without the note's own mark: pasted, the mark was a note
    // reference where only the note's text was wanted.
    drop_own_note_mark(s.doc, start.story, f);
    s.clip_text = paste::fragment_text(f, true);
    offer_copy(s.clip_history, f, s.clip_text);
    s.clipboard = std::move(f);
    s.clip_document = s.document_generation;
    s.clip_source.reset();
    return copy_result(s);
}

CmdResult edit::cut(Session& s, const Json& args) {
    auto copied = copy(s, args);
    if (!copied) return copied;
    if (!QW_TRY(moves::cut_tracked(s))) QW_TRY(delete_selection(s));
    QW_TRY(controls::restore_placeholder(s));
    return copied;
}

CmdResult edit::paste(Session& s, const Json& args) {
    auto f = QW_TRY(paste::paste_fragment(s, args));
    QW_TRY(paste::insert(s, std::move(f)));
    return sel_result(s);
}

CmdResult edit::paste_merge(Session& s, const Json& args) {
    auto f = QW_TRY(paste::paste_fragment(s, args));
    paste::merge_formatting(s, f);
    QW_TRY(paste::insert(s, std::move(f)));
    return sel_result(s);
}

CmdResult edit::paste_text(Session& s, const Json& args) {
    std::string text;
    if (const std::string* t = string_arg(args, "text"))
        text = *t;
    else if (s.clipboard)
        text = paste::fragment_text(*s.clipboard, false);
    if (text.empty()) return std::unexpected(CmdError::plain("the clipboard is empty"));
    text = replace_all(replace_all(text, "\r\n", "\r"), "\n", "\r");
    QW_TRY(insert_text(s, text, false));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd
