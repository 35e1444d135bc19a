#define PCRE2_CODE_UNIT_WIDTH 8
#include "base/try.hpp"
#include "engine/cmd/edit/search_internal.hpp"

#include <algorithm>
#include <memory>
#include <span>

#include <pcre2.h>

#include "base/utf8.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/edit/find_pattern.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::edit {
namespace {

using Clock = std::chrono::steady_clock;

std::string pcre_message(int code) {
    PCRE2_UCHAR buf[256];
    if (pcre2_get_error_message(code, buf, sizeof buf) < 0) return "unknown error";
    return reinterpret_cast<const char*>(buf);
}

CmdError bad_pattern(std::string what) { return CmdError::bad_params("bad pattern: " + what); }

struct CodeFree {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct DataFree {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};
struct ContextFree {
    void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};

// A piece of the searched text: paragraph text or a paragraph mark.
struct Segment {
    std::size_t at;    // offset in the buffer
    std::size_t para;  // index into the group's paths
    std::size_t off;   // offset in the paragraph's text
    std::size_t len;
    bool mark;
};

struct Searched {
    std::string buffer;
    std::vector<Segment> segments;
    std::vector<std::size_t> boundaries;  // sorted; no match crosses one
};

constexpr std::size_t kPlaceholderLen = 3;  // the UTF-8 bytes of U+FFFC

// Fills `t` with the searched text of the group; the buffers are reused from group to group.
void build(const Session& s, doc::StoryRef story, std::span<const doc::Path> group, Searched& t) {
    t.buffer.clear();
    t.segments.clear();
    t.boundaries.clear();
    for (std::size_t k = 0; k < group.size(); ++k) {
        const doc::para::Paragraph* p = s.doc.para(story, group[k]);
        if (!p) {
            t.boundaries.push_back(t.buffer.size());
            continue;
        }
        // Markers that show nothing on the page (bookmarks, comment ranges, editing permissions)
        // are left out of the searched text without a boundary, so that a match runs over them
        // as the reader sees the text.
        std::vector<std::size_t> unseen;
        if (!p->objects.empty())
            for (const auto& placed : doc::para::placed_objects(*p))
                if (unseen_marker(*placed.object)) unseen.push_back(placed.offset);
        auto next_unseen = unseen.begin();
        const auto take = [&](std::size_t a, std::size_t len) {
            if (len == 0) return;
            if (!t.segments.empty() && !t.segments.back().mark && t.segments.back().para == k &&
                t.segments.back().off + t.segments.back().len == a)
                t.segments.back().len += len;
            else
                t.segments.push_back({t.buffer.size(), k, a, len, false});
            t.buffer.append(p->text, a, len);
        };
        std::size_t last_end = 0, off = 0;
        for (const auto& run : p->runs) {
            const std::size_t a = off, b = off + run.len;
            off = b;
            if (run.len == 0 || run.props->del || !p->is_boundary(a) || !p->is_boundary(b)) continue;
            if (a != last_end) t.boundaries.push_back(t.buffer.size());
            std::size_t from = a;
            while (next_unseen != unseen.end() && *next_unseen < a) ++next_unseen;
            while (next_unseen != unseen.end() && *next_unseen + kPlaceholderLen <= b) {
                take(from, *next_unseen - from);
                from = *next_unseen + kPlaceholderLen;
                ++next_unseen;
            }
            take(from, b - from);
            last_end = b;
        }
        if (k + 1 < group.size()) {
            if (last_end != p->text.size()) t.boundaries.push_back(t.buffer.size());
            t.segments.push_back({t.buffer.size(), k, p->text.size(), 1, true});
            t.buffer += p->section ? '\x1D' : '\r';
        }
    }
    t.boundaries.push_back(t.buffer.size());
}

// The paragraphs of the story, grouped: consecutive paragraphs of one block list when matches
// may cross paragraph marks, else one paragraph a group. Each group is a stretch [first, end)
// of the paths.
std::vector<std::pair<std::size_t, std::size_t>> groups_of(const std::vector<doc::Path>& paths, bool crosses) {
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    groups.reserve(crosses ? 16 : paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const doc::Path& p = paths[i];
        if (crosses && !groups.empty()) {
            const doc::Path& prev = paths[i - 1];
            if (!p.empty() && prev.size() == p.size() && std::equal(p.ix.begin(), p.ix.end() - 1, prev.ix.begin()) &&
                p.ix.back() == prev.ix.back() + 1) {
                groups.back().second = i + 1;
                continue;
            }
        }
        groups.emplace_back(i, i + 1);
    }
    return groups;
}

// Whether the character at byte `at` of the valid UTF-8 `text` is a word character as the
// expression engine sees it, so that a boundary decided here agrees with the engine's own.
bool word_char_at(std::string_view text, std::size_t at) {
    static const std::unique_ptr<pcre2_code, CodeFree> word = [] {
        int err = 0;
        PCRE2_SIZE err_at = 0;
        return std::unique_ptr<pcre2_code, CodeFree>(pcre2_compile(
            reinterpret_cast<PCRE2_SPTR>("\\w"), 2, PCRE2_UTF | PCRE2_UCP | PCRE2_ANCHORED, &err, &err_at, nullptr));
    }();
    if (!word || at >= text.size()) return false;
    std::unique_ptr<pcre2_match_data, DataFree> data(pcre2_match_data_create_from_pattern(word.get(), nullptr));
    return data && pcre2_match(word.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), at,
                               PCRE2_NO_UTF_CHECK, data.get(), nullptr) > 0;
}

}  // namespace

bool unseen_marker(const doc::para::InlineObject& o) {
    namespace obj = doc::para::obj;
    return o.is<obj::BookmarkStart>() || o.is<obj::BookmarkEnd>() || o.is<obj::CommentStart>() ||
           o.is<obj::CommentEnd>() || o.is<obj::PermStart>() || o.is<obj::PermEnd>();
}

std::expected<SearchResult, CmdError> search(const Session& s, doc::StoryRef story, const FindState& query, bool expand,
                                             const SearchLimits& limits) {
    SearchResult result;
    const std::string& text = query.text;
    if (text.empty()) return result;
    const find_pattern::Options& o = query;
    const find_pattern::Compiled compiled = QW_TRY(find_pattern::compile(text, o));

    int err = 0;
    PCRE2_SIZE err_at = 0;
    const uint32_t flags = PCRE2_UTF | PCRE2_UCP | (compiled.caseless ? PCRE2_CASELESS : 0);
    std::unique_ptr<pcre2_code, CodeFree> code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(compiled.expr.data()),
                                                             compiled.expr.size(), flags, &err, &err_at, nullptr));
    if (!code) return std::unexpected(bad_pattern(pcre_message(err)));
    std::unique_ptr<pcre2_match_data, DataFree> data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    std::unique_ptr<pcre2_match_context, ContextFree> context(pcre2_match_context_create(nullptr));
    // Without its match data PCRE2 has nowhere to put a match: the search would dereference null.
    if (!data || !context) return std::unexpected(CmdError::plain("out of memory"));
    pcre2_set_match_limit(context.get(), limits.match_limit);
    pcre2_set_depth_limit(context.get(), limits.depth_limit);
    const auto pieces = expand ? find_pattern::parse_replace(query.with, o) : std::vector<find_pattern::Piece>{};

    const doc::Blocks* blocks = s.doc.story_blocks(story);
    if (!blocks) return result;
    const auto deadline = Clock::now() + limits.budget;
    Searched t;
    auto shared_paths = std::make_shared<const std::vector<doc::Path>>(s.doc.para_paths(story));
    const std::vector<doc::Path>& paths = *shared_paths;
    result.found = MatchList(story, shared_paths);
    for (const auto& [first, end] : groups_of(paths, compiled.crosses_marks)) {
        const std::span<const doc::Path> group(paths.data() + first, end - first);
        build(s, story, group, t);
        if (!base::utf8::valid(t.buffer)) continue;
        const auto subject = reinterpret_cast<PCRE2_SPTR>(t.buffer.data());
        std::size_t from = 0;
        for (std::size_t cut : t.boundaries) {
            // The subject ends at the slice's end so that no match runs past it; the text before
            // the slice stays visible to look-behind and word boundaries.
            std::size_t at = from;
            while (at <= cut && from < cut) {
                if (Clock::now() > deadline) return std::unexpected(bad_pattern("search time limit exceeded"));
                const int rc = pcre2_match(code.get(), subject, cut, at, PCRE2_NO_UTF_CHECK, data.get(), context.get());
                if (rc == PCRE2_ERROR_NOMATCH) break;
                if (rc < 0) return std::unexpected(bad_pattern(pcre_message(rc)));
                const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
                const std::size_t ms = ov[0], me = ov[1];
                if (me <= ms) {
                    if (ms >= cut) break;
                    at = ms + base::utf8::decode(t.buffer, ms).len;
                    continue;
                }
                // A word boundary that the pattern ends on, at the end of the slice, is decided
                // here with the text beyond it in view (a cut inside the buffer goes on with the
                // next slice's text); when it does not hold, the search goes on from the next
                // character.
                if (me == cut && compiled.word_end) {
                    const bool before = word_char_at(t.buffer, base::utf8::prev_boundary(t.buffer, me));
                    const bool after = word_char_at(t.buffer, me);
                    if (before == after) {
                        at = ms + base::utf8::decode(t.buffer, ms).len;
                        continue;
                    }
                }
                at = me;
                // Positions: the start in the segment that holds it, the end in the one it closes.
                // Segments cover the buffer in order, so both are found by halving.
                const auto seg_a = std::partition_point(t.segments.begin(), t.segments.end(),
                                                        [&](const Segment& g) { return g.at + g.len <= ms; });
                const auto seg_b = std::partition_point(t.segments.begin(), t.segments.end(),
                                                        [&](const Segment& g) { return g.at + g.len < me; });
                if (seg_a == t.segments.end() || seg_b == t.segments.end() || seg_b->at >= me) continue;
                const Segment* sa = &*seg_a;
                const Segment* sb = &*seg_b;
                // Capped only when a match beyond the limit exists, so that "more are left" is true.
                if (result.found.size() >= limits.max_matches) {
                    result.capped = true;
                    return result;
                }
                result.found.add(first + sa->para, sa->mark ? sa->off : sa->off + (ms - sa->at), first + sb->para,
                                 sb->off + (me - sb->at), sb->mark);
                if (expand) {
                    auto group_text = [&](unsigned n) -> std::optional<std::string> {
                        if (n >= static_cast<unsigned>(rc) || ov[2 * n] == PCRE2_UNSET) return std::nullopt;
                        return t.buffer.substr(ov[2 * n], ov[2 * n + 1] - ov[2 * n]);
                    };
                    result.with.emplace_back(find_pattern::expand(
                        pieces, std::string_view(t.buffer).substr(ms, me - ms), group_text, s.clip_text));
                }
            }
            from = cut;
        }
    }
    return result;
}

std::expected<SearchResult, CmdError> search_full(const Session& s, doc::StoryRef story, bool expand) {
    return search(s, story, s.find, expand);
}

}  // namespace quirewell::engine::cmd::edit
