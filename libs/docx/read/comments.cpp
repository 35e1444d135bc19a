// Comments with their replies, done states, durable ids and UTC dates.
#include <charconv>
#include <unordered_map>

#include "base/ascii.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

namespace {

std::optional<std::uint32_t> decimal_u32(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<std::string_view> attr_by_local(const El& el, std::string_view local) {
    for (const auto& [n, v] : el.attrs)
        if (local_name(n) == local) return std::string_view(v);
    return std::nullopt;
}

bool date_utc_ok(std::string_view v) {
    if (v.size() > 40) return false;
    for (char c : v)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '.' || c == '+'))
            return false;
    return true;
}

}  // namespace

void Reader::read_comments() {
    const Rel* rel = nullptr;
    for (const Rel& r : main_rels.list)
        if (rel_is(r.kind, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments")) {
            rel = &r;
            break;
        }
    if (!rel || rel->external) return;
    auto parsed = pkg.tree(rel->target);
    if (!parsed) return warn_unreadable("comments", parsed.error());
    if (!*parsed) return;
    Rels rels = pkg.rels(rel->target);
    std::map<std::uint32_t, doc::Comment> comments;
    std::unordered_map<std::string, std::uint32_t> para_ids, durable_ids;
    std::uint32_t fallback = 0;
    // Every id given out is both a key of `comments` and a value of the comment-id map.
    auto taken = [&](std::uint32_t id) { return comments.count(id) != 0; };
    for (const El* c : (*parsed)->children("w:comment")) {
        if (doc.parts.size() >= 50000) break;
        std::string text(c->attr("w:id").value_or(""));
        if (comment_ids.count(text)) continue;
        std::uint32_t id;
        if (auto v = decimal_u32(text); v && !comments.count(*v))
            id = *v;
        else {
            while (taken(fallback) && fallback < 4294967295u) ++fallback;
            id = fallback;
        }
        doc::Blocks blocks = read_story(*c, rels);
        doc::Comment cm;
        cm.part = doc.add_part(doc::PartKind::comment, std::move(blocks));
        const El* last_p = nullptr;
        for (const El* p : c->children("w:p")) last_p = p;
        if (last_p)
            if (auto pid = last_p->attr("w14:paraId")) para_ids[std::string(*pid)] = id;
        cm.author = std::string(c->attr("w:author").value_or(""));
        cm.initials = std::string(c->attr("w:initials").value_or(""));
        cm.date = std::string(c->attr("w:date").value_or(""));
        comments[id] = std::move(cm);
        comment_ids[text] = id;
    }
    auto companion = [&](std::string_view type) -> std::optional<xml::Tree> {
        auto name = part_of_type(type);
        if (!name) return std::nullopt;
        const std::string* bytes = pkg.get(*name);
        if (!bytes) return std::nullopt;
        auto x = xml::Tree::parse(*bytes);
        if (!x) return std::nullopt;
        return std::move(*x);
    };
    if (auto ext = companion("http://schemas.microsoft.com/office/2011/relationships/commentsExtended"))
        for (const El* e : ext->els()) {
            if (e->local() != "commentEx") continue;
            auto pid = e->attr("w15:paraId");
            if (!pid || para_ids.empty()) continue;
            auto it = para_ids.find(std::string(*pid));
            if (it == para_ids.end()) continue;
            std::optional<std::uint32_t> parent;
            if (auto pp = e->attr("w15:paraIdParent"))
                if (auto p = para_ids.find(std::string(*pp)); p != para_ids.end()) parent = p->second;
            auto done = e->attr("w15:done");
            auto& cm = comments[it->second];
            cm.parent = parent && *parent != it->second ? parent : std::nullopt;
            cm.resolved = done && (*done == "true" || *done == "1");
        }
    if (auto ids = companion("http://schemas.microsoft.com/office/2016/09/relationships/commentsIds"))
        for (const El* e : ids->els()) {
            if (e->local() != "commentId") continue;
            auto pid = attr_by_local(*e, "paraId");
            if (!pid) continue;
            auto it = para_ids.find(std::string(*pid));
            if (it == para_ids.end()) continue;
            auto did = attr_by_local(*e, "durableId");
            if (!did || !durable_id_ok(*did)) continue;
            std::string upper = base::ascii_upper(*did);
            comments[it->second].durableId = upper;
            durable_ids[upper] = it->second;
        }
    if (auto ext = companion("http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible"))
        for (const El* e : ext->els()) {
            if (e->local() != "commentExtensible") continue;
            auto did = attr_by_local(*e, "durableId");
            if (!did) continue;
            std::string upper = base::ascii_upper(*did);
            auto it = durable_ids.find(upper);
            if (it == durable_ids.end()) continue;
            auto date = attr_by_local(*e, "dateUtc");
            if (date && date_utc_ok(*date)) comments[it->second].dateUtc = std::string(*date);
        }
    doc.comments = std::move(comments);
}

}  // namespace quirewell::docx::read
