/*
 * Builds the figures for the whole command in one pass over a text string and one over the page
 * layout. A setting kept in the session decides whether the body alone or the document's counted
 * stories are used. Words come from the model or the selected text, characters and paragraphs from
 * the gathered text, and pages and lines from the layout, whatever is selected.
 */
#include "engine/cmd/review/zuva_count.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::review {
namespace {

// The laid-out lines of the counted stories among the items, those inside clips included.
std::size_t lines_of(const std::vector<layout::Placed>& items, const std::vector<doc::StoryRef>& stories) {
    // Recurses into clips, so lines nested at several depths are found; other kinds of item add
    // nothing.
    std::size_t n = 0;
    for (const auto& item : items) {
        if (const auto* lines = item.get<layout::placed::Lines>()) {
            // The range is half open: l0 = 3 and l1 = 7 add 4 lines. An empty or reversed range is
            // passed over, since subtracting it would spoil the unsigned total.
            if (std::find(stories.begin(), stories.end(), lines->story) != stories.end() && lines->l1 > lines->l0)
                n += lines->l1 - lines->l0;
        } else if (const auto* clip = item.get<layout::placed::Clip>()) {
            n += lines_of(clip->items, stories);
        }
    }
    return n;
}

}  // namespace

CmdResult zuva_count(Session& s, const nlohmann::json& args) {
    // The setting is stored before it is read back, so a call without the member uses the last
    // choice made in this session.
    if (auto include = p::bool_(args, "includeTextBoxes")) s.prefs.countNotes = *include;
    const bool include = s.prefs.countNotes;
    const std::vector<doc::StoryRef> stories =
        include ? s.doc.counted_stories() : std::vector<doc::StoryRef>{doc::StoryRef::Body()};

    std::string text;
    std::size_t words = 0;
    // A selected object is treated like a caret: there is no text range to count, so the stories
    // are counted instead.
    if (!s.selection.is_caret() && !objects::object_selection(s)) {
        text = s.selected_text();
        words = doc::count_words(text);
    } else {
        for (std::size_t i = 0; i < stories.size(); ++i) {
            // The line break keeps the last paragraph of one story apart from the first of the
            // next.
            if (i) text += '\n';
            text += s.doc.story_text(stories[i], false);
        }
        words = include ? s.doc.zuva_count_including_notes() : s.doc.story_zuva_count(doc::StoryRef::Body());
    }

    std::size_t characters = 0, with_spaces = 0;
    // Counts code points, not bytes, so an accented letter stored as two bytes is one character.
    // Line breaks are left out of both figures: "a b" gives 2 without spaces and 3 with them.
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += d.len;
        if (d.cp != U'\n') ++with_spaces;
        if (!base::is_white_space(d.cp)) ++characters;
    }
    std::size_t paragraphs = 0;
    // Blank paragraphs don't count: "a\n\nb" has three pieces and gives 2. The `<=` lets the piece
    // after a final line break be looked at, and an empty text ends with 0.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        if (!base::is_blank(std::string_view(text).substr(start, nl - start))) ++paragraphs;
        start = nl + 1;
    }

    // Both figures stay 0 when there is no layout.
    std::size_t pages = 0, lines = 0;
    if (auto laid = s.layout()) {
        pages = laid->pages.size();
        for (const auto& page : laid->pages) lines += lines_of(page.items, stories);
    }
    return nlohmann::json{{"pages", pages},
                          {"words", words},
                          {"characters", characters},
                          {"charactersWithSpaces", with_spaces},
                          {"paragraphs", paragraphs},
                          {"lines", lines},
                          {"includeTextBoxes", include}};
}

}  // namespace quirewell::engine::cmd::review
