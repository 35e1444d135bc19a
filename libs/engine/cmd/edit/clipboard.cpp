#include "engine/cmd/edit/clipboard.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd {
namespace {

constexpr std::size_t kMaxRich = 16 * 1024 * 1024;

std::string display_text(const doc::edit::Fragment& f) {
    return f.to_document().story_text(doc::StoryRef::Body(), true);
}
std::string raw_text(const doc::edit::Fragment& f) { return f.to_document().story_text(doc::StoryRef::Body(), false); }

std::string_view trim(std::string_view t) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    return t;
}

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

// Every paragraph of the blocks, table cells included.
void each_para(doc::Block& b, const std::function<void(doc::para::Paragraph&)>& f) {
    if (auto* p = b.para()) {
        f(*p);
        return;
    }
    if (auto* t = b.table())
        for (auto& row : t->rows)
            for (auto& cell : row.cells)
                for (auto& shared : cell.blocks) each_para(doc::unshare(shared), f);
}

// The text of HTML without its markup: block ends as line ends, a few entities decoded.
std::string html_text(std::string_view html) {
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const std::size_t close = html.find('>', i);
            if (close == std::string_view::npos) break;
            std::string tag(html.substr(i + 1, close - i - 1));
            for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (tag.starts_with("/p") || tag.starts_with("br") || tag.starts_with("/div") || tag.starts_with("/li") ||
                tag.starts_with("/h") || tag.starts_with("/tr"))
                out += '\n';
            if (tag.starts_with("/td") || tag.starts_with("/th")) out += '\t';
            const bool skip = tag.starts_with("style") || tag.starts_with("script") || tag.starts_with("head");
            i = close + 1;
            if (skip) {
                const std::string end = "</" + tag.substr(0, tag.find_first_of(" \t\r\n>/")) + ">";
                std::string rest(html.substr(i));
                for (char& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const std::size_t e = rest.find(end);
                i = e == std::string::npos ? html.size() : i + e + end.size();
            }
            continue;
        }
        if (html[i] == '&') {
            static const std::pair<std::string_view, std::string_view> kEntities[] = {
                {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\xC2\xA0"}};
            bool done = false;
            for (const auto& [name, ch] : kEntities)
                if (html.substr(i).starts_with(name)) {
                    out += ch;
                    i += name.size();
                    done = true;
                    break;
                }
            if (done) continue;
        }
        const char c = html[i++];
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

}  // namespace

std::string_view paste::html_fragment(std::string_view text) {
    if (text.size() < 8 || !text.starts_with("Version:")) return text;
    auto value = [&](std::string_view key) -> std::optional<std::size_t> {
        const std::size_t at = text.find(key);
        if (at == std::string_view::npos) return std::nullopt;
        std::size_t from = at + key.size();
        std::size_t to = text.find_first_of("\r\n", from);
        std::string_view v = trim(text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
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

std::optional<doc::edit::Fragment> paste::rich_fragment(Session&, const Json& args) {
    auto it = args.is_object() ? args.find("html") : args.end();
    if (it == args.end() || !it->is_string()) return std::nullopt;
    const std::string& html = it->get_ref<const std::string&>();
    if (html.size() > kMaxRich || trim(html).empty()) return std::nullopt;
    const std::string text = html_text(html_fragment(html));
    if (trim(text).empty()) return std::nullopt;
    return doc::edit::Fragment::from_text(text);
}

std::expected<doc::edit::Fragment, CmdError> paste::paste_fragment(Session& s, const Json& args) {
    std::optional<std::string> text;
    if (args.is_object())
        if (auto it = args.find("text"); it != args.end() && it->is_string())
            text = replace_all(it->get<std::string>(), "\r\n", "\n");
    if (s.clipboard) {
        const bool rich = args.is_object() && ((args.contains("html") && args["html"].is_string()) ||
                                               (args.contains("rtf") && args["rtf"].is_string()));
        if (text ? *text == display_text(*s.clipboard) : !rich) return *s.clipboard;
    }
    if (auto rich = rich_fragment(s, args)) return std::move(*rich);
    if (text && !text->empty()) return doc::edit::Fragment::from_text(*text);
    return std::unexpected(CmdError::plain("the clipboard is empty"));
}

std::expected<void, CmdError> paste::insert(Session& s, doc::edit::Fragment fragment) {
    if (auto r = controls::prepare_edit(s); !r) return std::unexpected(r.error());
    auto at = delete_selection(s);
    if (!at) return std::unexpected(at.error());
    const bool tracked = s.doc.settings.trackChanges;
    uint32_t rev = 0;
    if (tracked) {
        rev = new_revision(s, doc::RevisionKind::insert);
        for (doc::Block& b : fragment.blocks)
            each_para(b, [&](doc::para::Paragraph& p) {
                for (auto& run : p.runs) {
                    run.props.ins = rev;
                    run.props.fmtChange = {};
                }
                p.mark.ins.reset();
                p.mark.del.reset();
                p.touch();
            });
    }
    auto end = s.doc.insert_fragment(*at, fragment);
    if (!end) return std::unexpected(from_doc(end.error()));
    if (tracked && end->story == at->story && end->path.size() == at->path.size() && !at->path.empty() &&
        std::equal(at->path.ix.begin(), at->path.ix.end() - 1, end->path.ix.begin()))
        for (uint32_t k = at->path.last(); k < end->path.last(); ++k)
            if (s.doc.para(at->story, at->path.with_last(k))) {
                auto p = s.doc.para_mut(at->story, at->path.with_last(k));
                if (!p) return std::unexpected(from_doc(p.error()));
                (*p)->mark.ins = rev;
                (*p)->mark.del.reset();
                (*p)->touch();
            }
    s.selection = Selection::caret(*end);
    return {};
}

Json edit::copy_result(Session& s) {
    // Copies holding an equation also go out as HTML once the HTML writer is built; until then
    // the HTML form stays empty.
    s.clip_html.clear();
    Json r{{"text", s.clip_text}};
    if (!s.clip_html.empty()) r["html"] = s.clip_html;
    return r;
}

CmdResult edit::copy(Session& s, const Json&) {
    auto [start, end] = s.selection.ordered();
    if (start == end) return Json{{"text", ""}};
    doc::edit::Fragment f = s.doc.copy_range(start, end);
    s.clip_text = display_text(f);
    s.clipboard = std::move(f);
    return copy_result(s);
}

CmdResult edit::cut(Session& s, const Json& args) {
    auto copied = copy(s, args);
    if (!copied) return copied;
    if (auto r = delete_selection(s); !r) return std::unexpected(r.error());
    if (auto r = controls::restore_placeholder(s); !r) return std::unexpected(r.error());
    return copied;
}

CmdResult edit::paste(Session& s, const Json& args) {
    auto f = paste::paste_fragment(s, args);
    if (!f) return std::unexpected(f.error());
    if (auto r = paste::insert(s, std::move(*f)); !r) return std::unexpected(r.error());
    return sel_result(s);
}

CmdResult edit::paste_text(Session& s, const Json& args) {
    std::string text;
    if (args.is_object() && args.contains("text") && args["text"].is_string()) {
        text = args["text"].get<std::string>();
    } else if (s.clipboard) {
        text = raw_text(*s.clipboard);
    }
    if (text.empty()) return std::unexpected(CmdError::plain("the clipboard is empty"));
    text = replace_all(replace_all(text, "\r\n", "\r"), "\n", "\r");
    if (auto r = insert_text(s, text, true); !r) return std::unexpected(r.error());
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd
