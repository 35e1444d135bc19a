// The comments part and its three extension parts (reply and resolved state, durable ids and
// UTC dates), tied together by the paragraph id of each comment's last paragraph.
#include <algorithm>
#include <cstdio>
#include <set>

#include "base/ascii.hpp"
#include "doc/edit/edit.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace {

// Eight upper-case digits padded with zeros, so 0x10000001 gives "10000001". The nine bytes of the
// buffer are those digits and the terminator. The ids are compared as text further down, so the
// case and the padding must stay fixed.
std::string hex8(std::uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// Null means the comment was given no paragraph id. The pointer leads into the list itself, so it
// holds only while the list is unchanged.
const std::string* para_id_of(const std::vector<std::pair<std::uint32_t, std::string>>& ids, std::uint32_t comment) {
    for (const auto& [c, p] : ids)
        if (c == comment) return &p;
    return nullptr;
}

}  // namespace

// Gives each comment's last top-level paragraph an id, kept twice with the same text: in the
// writer under the paragraph's address and in the returned list under the comment's id. The
// extension parts are built from that list, so the document must not be changed or copied between
// this call and the writing.
std::vector<std::pair<std::uint32_t, std::string>> assign_comment_para_ids(const doc::Document& d, Writer& writer) {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    std::uint32_t i = 0;
    for (const auto& [id, comment] : d.comments) {
        // Counted before anything is skipped, so a comment without a part or paragraph still uses
        // up a number: the third comment gets 10000003 even when the second got none.
        std::uint32_t n = i++;
        auto it = d.parts.find(comment.part);
        if (it == d.parts.end()) continue;
        const doc::Blocks& blocks = it->second.blocks;
        // Searched from the end, so a closing block that is not a paragraph is stepped over and
        // the nearest paragraph before it takes the id.
        for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) {
            if (const doc::para::Paragraph* p = (*b)->para()) {
                std::string pid = hex8(0x10000001u + n);
                writer.para_ids[p] = pid;
                out.emplace_back(id, std::move(pid));
                break;
            }
        }
    }
    return out;
}

// Finds replies that have no range marks of their own in any story and lists them under their
// parent in the writer's reply_marks. A reply with even one mark, start or end, is left out.
void assign_reply_marks(const doc::Document& d, Writer& writer) {
    // Without replies no story needs reading.
    if (std::none_of(d.comments.begin(), d.comments.end(), [](const auto& c) { return c.second.parent.has_value(); }))
        return;
    std::set<std::uint32_t> marked;
    auto look = [&](const doc::Blocks& blocks) {
        for (const auto& b : blocks)
            doc::edit::each_para(*b, [&](const doc::para::Paragraph& p) {
                for (const auto& o : p.objects) {
                    if (const auto* s = o.as<doc::para::obj::CommentStart>())
                        marked.insert(s->id);
                    else if (const auto* e = o.as<doc::para::obj::CommentEnd>())
                        marked.insert(e->id);
                }
            });
    };
    look(d.body);
    for (const auto& [id, part] : d.parts) look(part.blocks);
    // A reply qualifies only when its parent exists and is a different comment; a comment naming
    // itself as parent would otherwise be listed under itself.
    for (const auto& [id, c] : d.comments)
        if (c.parent && *c.parent != id && d.comments.contains(*c.parent) && !marked.contains(id))
            writer.reply_marks[*c.parent].push_back(id);
}

// Yields one record per entry of para_ids, in that order. A usable stored id is kept; a missing,
// unusable or repeated one is replaced from a counter. Every comment id in the list must exist in
// the document, since the lookup throws otherwise.
std::vector<DurableRecord> assign_durable_ids(const doc::Document& d,
                                              const std::vector<std::pair<std::uint32_t, std::string>>& para_ids) {
    std::vector<DurableRecord> out;
    std::set<std::string, std::less<>> given;
    std::uint32_t counter = 0x10000000;
    // Looks at all comments, including those the loop has not reached. A new id that equals one
    // stored further on would make that later comment lose its own.
    auto stored_by_any = [&](std::string_view text) {
        for (const auto& [id, c] : d.comments)
            if (c.durableId && *c.durableId == text) return true;
        return false;
    };
    for (const auto& [cid, pid] : para_ids) {
        const doc::Comment& c = d.comments.at(cid);
        std::string chosen;
        if (c.durableId && durable_id_ok(*c.durableId)) {
            std::string_view t = *c.durableId;
            // The sign goes and the number is formatted anew, so "+1a2b3c4d" becomes "1A2B3C4D"
            // and two spellings of one value count as the same id.
            if (t.front() == '+') t.remove_prefix(1);
            std::string candidate = hex8(static_cast<std::uint32_t>(std::stoul(std::string(t), nullptr, 16)));
            // The first comment with a given id keeps it; a later one with the same value leaves
            // chosen empty and falls through to the counter.
            if (!given.contains(candidate)) chosen = std::move(candidate);
        }
        if (chosen.empty()) {
            // The counter stops at the largest id; the search ends there even when that id is
            // taken, where searching on would never end.
            do {
                // Raised before use, so the first id handed out is 10000001.
                if (counter < UINT32_MAX) ++counter;
                chosen = hex8(counter);
            } while ((given.contains(chosen) || stored_by_any(chosen)) && counter < UINT32_MAX);
        }
        // The text must be recorded before it is moved into the record below.
        given.insert(chosen);
        std::optional<std::string> utc;
        if (!d.settings.removeDateTime) {
            // A stored UTC date wins. The plain date stands in only when it ends in 'Z', which
            // marks it as UTC already; without that its offset is unknown and the record carries
            // no date.
            if (c.dateUtc)
                utc = *c.dateUtc;
            else if (!c.date.empty() && c.date.back() == 'Z')
                utc = c.date;
        }
        out.push_back({pid, std::move(chosen), std::move(utc)});
    }
    return out;
}

// Writes the comments and returns the relationships their contents needed along with the text,
// since those belong to this part and not to the main one.
std::pair<std::string, PartRels> comments_xml(Writer& writer, const doc::Document& d) {
    const doc::Settings& s = d.settings;
    PartRels rels;
    W w;
    declaration(w);
    w.open("w:comments", body_ns());
    // Stands in for a comment whose part is not found: the comment element is still written, with
    // an empty block list.
    static const doc::Blocks none;
    for (const auto& [id, c] : d.comments) {
        Attrs a{{"w:id", std::to_string(id)}};
        // With personal information removed, every comment gets the same author and initials, so
        // authors cannot be told apart. Otherwise an empty author becomes "Unknown", as the
        // attribute is required, while empty initials are just left out.
        a.emplace_back("w:author", s.removePersonalInfo ? std::string("Author")
                                   : c.author.empty()   ? std::string("Unknown")
                                                        : c.author);
        if (!c.date.empty() && !s.removeDateTime) a.emplace_back("w:date", c.date);
        if (s.removePersonalInfo)
            a.emplace_back("w:initials", "A");
        else if (!c.initials.empty())
            a.emplace_back("w:initials", c.initials);
        w.open("w:comment", a);
        auto it = d.parts.find(c.part);
        writer.blocks(w, it != d.parts.end() ? it->second.blocks : none, rels, false, 0);
        w.close("w:comment");
    }
    w.close("w:comments");
    return {w.take(), std::move(rels)};
}

// Links replies to parents by paragraph id rather than comment id, so it needs the list from
// assign_comment_para_ids. Comments missing from that list get no entry.
std::string comments_extended_xml(const doc::Document& d,
                                  const std::vector<std::pair<std::uint32_t, std::string>>& para_ids) {
    W w;
    declaration(w);
    w.open("w15:commentsEx", {{"xmlns:w15", names::ns_w15}, {"xmlns:mc", names::ns_mc}});
    for (const auto& [id, c] : d.comments) {
        const std::string* pid = para_id_of(para_ids, id);
        if (!pid) continue;
        Attrs a{{"w15:paraId", *pid}};
        // When the parent has no paragraph id the link is dropped and the reply stands as a
        // comment of its own.
        if (c.parent)
            if (const std::string* parent = para_id_of(para_ids, *c.parent))
                a.emplace_back("w15:paraIdParent", *parent);
        a.emplace_back("w15:done", c.resolved ? "1" : "0");
        w.empty("w15:commentEx", a);
    }
    w.close("w15:commentsEx");
    return w.take();
}

// Takes the same records as comments_extensible_xml. The durable id is what joins the two parts,
// so both must come from one call of assign_durable_ids.
std::string comments_ids_xml(const std::vector<DurableRecord>& records) {
    W w;
    declaration(w);
    w.open("w16cid:commentsIds",
           {{"xmlns:mc", names::ns_mc}, {"xmlns:w16cid", names::ns_w16cid}, {"mc:Ignorable", "w16cid"}});
    for (const DurableRecord& r : records)
        w.empty("w16cid:commentId", {{"w16cid:paraId", r.para_id}, {"w16cid:durableId", r.durable_id}});
    w.close("w16cid:commentsIds");
    return w.take();
}

std::string comments_extensible_xml(const std::vector<DurableRecord>& records) {
    W w;
    declaration(w);
    w.open("w16cex:commentsExtensible",
           {{"xmlns:mc", names::ns_mc}, {"xmlns:w16cex", names::ns_w16cex}, {"mc:Ignorable", "w16cex"}});
    for (const DurableRecord& r : records) {
        // The entry is written even without a UTC date; only the attribute is left out.
        if (r.date_utc)
            w.empty("w16cex:commentExtensible", {{"w16cex:durableId", r.durable_id}, {"w16cex:dateUtc", *r.date_utc}});
        else
            w.empty("w16cex:commentExtensible", {{"w16cex:durableId", r.durable_id}});
    }
    w.close("w16cex:commentsExtensible");
    return w.take();
}

}  // namespace quirewell::docx::write
