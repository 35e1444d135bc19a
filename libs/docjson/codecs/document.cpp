// The readers and writers of the document root (its settings, parts, comments, revisions, sources
// and properties), the style sheet and numbering.
#include "docjson/records.hpp"

namespace quirewell::docjson::detail {

QW_DOCJSON_APART_CODEC(d::Document)
QW_DOCJSON_APART_CODEC(d::Comment)
QW_DOCJSON_APART_CODEC(d::Source)
QW_DOCJSON_APART_CODEC(d::CoreProps)
QW_DOCJSON_APART_CODEC(d::styles::StyleSheet)
QW_DOCJSON_APART_CODEC(d::styles::Style)
QW_DOCJSON_APART_CODEC(d::numbering::Numbering)
QW_DOCJSON_APART_CODEC(d::numbering::Level)

void Codec<d::styles::StyleList>::write(Writer& w, const d::styles::StyleList& v) {
    if (StoryLists* s = w.story_lists()) s->styles.push_back(&v);
    write_value(w, v.get());
}

// Matched with a written list (docjson/story_lists.hpp), the styles are compared one by one as
// they are read and only kept from the first that differs: a list read equal to the written one
// is that list, and reading it holds no more than one style at a time.
void Codec<d::styles::StyleList>::read(Reader& r, d::styles::StyleList& v) {
    StoryLists* s = r.story_lists();
    const d::styles::StyleList* like = nullptr;
    if (s) {
        if (s->next_styles < s->styles.size()) like = s->styles[s->next_styles];
        ++s->next_styles;
    }
    std::vector<d::styles::Style> list;
    std::size_t matched = 0;  // the leading styles equal to the written list's, not kept yet
    read_elements(r, "a sequence", [&] {
        d::styles::Style style = make_default<d::styles::Style>();
        read_value(r, style);
        if (s && !s->keep) return;
        if (like && list.empty() && matched < like->size() && (*like)[matched] == style) {
            ++matched;
            return;
        }
        if (list.empty() && matched > 0) {
            list.reserve(matched + 1);
            for (std::size_t i = 0; i < matched; ++i) list.push_back((*like)[i]);
            matched = 0;
        }
        list.push_back(std::move(style));
    });
    if (like && list.empty() && matched == like->size()) {
        v = *like;
        return;
    }
    if (list.empty())
        for (std::size_t i = 0; i < matched; ++i) list.push_back((*like)[i]);
    v = std::move(list);
}

}  // namespace quirewell::docjson::detail
