/*
 * Gathers a document's comments into notes and writes them after the text of an export. The notes
 * come from one walk over the body, where start and end marks decide which text each comment
 * quotes, followed by a pass over the comment table that groups replies under the comment that
 * opened the thread. The writer then lays out the same list as an HTML section, plain-text lines
 * or a Markdown list. All strings are handled as UTF-8, so lengths are counted in characters while
 * cuts are made at byte offsets.
 */
#include "formats/hub/comments.hpp"

#include <algorithm>
#include <map>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "formats/html/html.hpp"
#include "formats/markdown/markdown.hpp"

namespace quirewell::formats::comments {

namespace {

// Turns each run of white space into one space and drops it at both ends: "  a \n b " gives "a b".
// The gap is only remembered while scanning and written before the next visible character, so a
// trailing one never reaches the result.
std::string collapse(std::string_view s) {
    std::string out;
    bool gap = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto d = base::utf8::decode(s, i);
        if (base::is_white_space(d.cp)) {
            gap = !out.empty();
        } else {
            if (gap) out += ' ';
            gap = false;
            out.append(s.substr(i, d.len));
        }
        i += d.len;
    }
    return out;
}

std::string trimmed_author(std::string_view a) {
    const std::string_view s = base::trim_white_space(a);
    return s.empty() ? std::string("Author") : std::string(s);
}

}  // namespace

// The part's whole story on a single line; empty when the document has no such part.
std::string text_of(const doc::Document& d, std::uint32_t part) {
    if (!d.parts.contains(part)) return {};
    return collapse(d.story_text(doc::StoryRef::Part(part), false));
}

// One note per thread, in the order the start marks appear in the body, then the threads without a
// mark there.
std::vector<Note> notes(const doc::Document& d) {
    std::vector<Note> out;
    if (d.comments.empty()) return out;
    std::vector<std::uint32_t> seen;
    // Comments whose range is running. It lives outside the paragraph loop because a range may end
    // in a later paragraph than it starts in.
    std::vector<std::uint32_t> open;
    std::map<std::uint32_t, std::string> range;
    std::map<std::uint32_t, std::size_t> range_chars;
    for (const doc::Path& path : d.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        const std::string& t = p->text;
        for (std::size_t i = 0; i < t.size();) {
            const auto dc = base::utf8::decode(t, i);
            // U+FFFC stands in the text for an embedded object. Only comment marks matter here,
            // and no object adds anything to a quote.
            if (dc.cp == 0xFFFC) {
                if (const auto* o = p->object_at(i)) {
                    if (const auto* s = o->as<doc::para::obj::CommentStart>()) {
                        if (std::find(seen.begin(), seen.end(), s->id) == seen.end()) seen.push_back(s->id);
                        // An id is opened once, since a second entry would append every character
                        // twice. At most 64 ranges run together; a comment beyond that is still
                        // listed, but the text passed meanwhile is not quoted.
                        if (std::find(open.begin(), open.end(), s->id) == open.end() && open.size() < 64)
                            open.push_back(s->id);
                    } else if (const auto* e = o->as<doc::para::obj::CommentEnd>()) {
                        std::erase(open, e->id);
                    }
                }
            } else {
                // The test comes before the append, so up to 201 characters are kept: one more
                // than a quote shows, which tells a longer range from one of exactly 200.
                for (std::uint32_t id : open)
                    if (range_chars[id] <= 200) {
                        range[id].append(t, i, dc.len);
                        ++range_chars[id];
                    }
            }
            i += dc.len;
        }
        // A paragraph's end counts as a space, so that the last word of one and the first of the
        // next stay apart; collapse later removes any surplus.
        for (std::uint32_t id : open) {
            range[id] += ' ';
            ++range_chars[id];
        }
    }
    for (const auto& [id, c] : d.comments)
        if (std::find(seen.begin(), seen.end(), id) == seen.end()) seen.push_back(id);
    // Climbs from a reply to the comment that opened its thread. A missing parent or one naming
    // itself ends the climb, and the limit of 64 moves ends a loop of parents.
    auto top_of = [&](std::uint32_t id) {
        std::uint32_t cur = id;
        for (int moves = 0; moves < 64; ++moves) {
            auto it = d.comments.find(cur);
            if (it == d.comments.end() || !it->second.parent || *it->second.parent == cur ||
                !d.comments.contains(*it->second.parent))
                break;
            cur = *it->second.parent;
        }
        return cur;
    };
    std::map<std::uint32_t, std::vector<std::uint32_t>> replies;
    // Nested replies are flattened: if 3 answers 2 and 2 answers 1, both are listed under 1. A
    // thread keeps 200 replies at most.
    for (const auto& [id, c] : d.comments) {
        const std::uint32_t top = top_of(id);
        if (top != id && replies[top].size() < 200) replies[top].push_back(id);
    }
    for (std::uint32_t id : seen) {
        auto it = d.comments.find(id);
        // Replies are skipped because they appear within their thread's note, as are marks whose
        // id has no comment.
        if (it == d.comments.end() || top_of(id) != id) continue;
        Note n;
        n.author = trimmed_author(it->second.author);
        if (auto r = range.find(id); r != range.end()) {
            n.quote = collapse(r->second);
            if (base::utf8::count_chars(n.quote) > 200) {
                std::size_t at = 0;
                // Adds up the byte lengths of the first 200 characters, so that the cut never
                // splits a UTF-8 sequence.
                for (int k = 0; k < 200; ++k) at += base::utf8::decode(n.quote, at).len;
                n.quote.resize(at);
                n.quote += "\u2026";
            }
        }
        n.text = text_of(d, it->second.part);
        for (std::uint32_t r : replies[id]) {
            const auto& c = d.comments.at(r);
            n.replies.emplace_back(trimmed_author(c.author), text_of(d, c.part));
        }
        out.push_back(std::move(n));
        if (out.size() >= 5000) break;
    }
    return out;
}

std::string append(std::string_view ext, const doc::Document& d, std::string bytes) {
    const bool html = ext == "htm" || ext == "html" || ext == "xhtml";
    const bool text = ext == "txt" || ext == "text";
    const bool md = ext == "md" || ext == "markdown";
    if (!html && !text && !md) return bytes;
    const std::vector<Note> list = notes(d);
    if (list.empty()) return bytes;
    if (html) {
        // The section is UTF-8, so a page in another encoding is returned unchanged instead of
        // being mixed with it.
        if (!base::utf8::valid(bytes)) return bytes;
        std::string s = "<section class=\"comments\">\n<h2>Comments</h2>\n<ol>\n";
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Note& n = list[i];
            s += "<li id=\"comment-" + std::to_string(i + 1) + "\"><p><strong>" + html::esc(n.author) + "</strong>";
            if (!n.quote.empty()) s += " on <q>" + html::esc(n.quote) + "</q>";
            s += ": " + html::esc(n.text) + "</p>";
            if (!n.replies.empty()) {
                s += "<ul>";
                for (const auto& [a, t] : n.replies)
                    s += "<li><strong>" + html::esc(a) + "</strong>: " + html::esc(t) + "</li>";
                s += "</ul>";
            }
            s += "</li>\n";
        }
        s += "</ol>\n</section>\n";
        // Searching from the end finds the last closing tag, even if the same characters occur
        // earlier in the page. Without one the section goes at the very end.
        const std::size_t body = bytes.rfind("</body>");
        if (body == std::string::npos)
            bytes += s;
        else
            bytes.insert(body, s);
        return bytes;
    }
    if (text) {
        // Lines end in CR LF here. Quotes and comment texts are already collapsed, so they add no
        // line breaks of their own.
        bytes += "\r\n\r\nComments\r\n";
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Note& n = list[i];
            bytes += "\r\n[" + std::to_string(i + 1) + "] " + n.author;
            if (!n.quote.empty()) bytes += " on \u201C" + n.quote + "\u201D";
            bytes += ": " + n.text + "\r\n";
            for (const auto& [a, t] : n.replies) bytes += "    " + a + ": " + t + "\r\n";
        }
        return bytes;
    }
    bytes += "\n\n## Comments\n\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Note& n = list[i];
        // Names, quotes and texts pass through the escape; the numbering and asterisks added here
        // must not, as they are the markup.
        bytes += std::to_string(i + 1) + ". **" + markdown::escape(n.author) + "**";
        if (!n.quote.empty()) bytes += " on \u201C" + markdown::escape(n.quote) + "\u201D";
        bytes += ": " + markdown::escape(n.text) + "\n";
        for (const auto& [a, t] : n.replies)
            bytes += "    - **" + markdown::escape(a) + "**: " + markdown::escape(t) + "\n";
    }
    return bytes;
}

}  // namespace quirewell::formats::comments
