#pragma once
// The Insert Hyperlink and Bookmark dialogs.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct LinkForm {
    std::string url = "https://";
    std::string text;
    bool place = false;                                // the link points to a place in this document
    std::optional<Json> targets;                       // the places of the document, once fetched
    std::optional<std::pair<Json, std::string>> pick;  // the chosen place and its label
};
struct BookmarkForm {
    std::string name;
    bool by_location = false, hidden = false, deleted = false;
};
Json json(const LinkForm& f);
Json json(const BookmarkForm& f);
bool draw(ZuvaApp& app, LinkForm& f);
bool draw(ZuvaApp& app, BookmarkForm& f);
// The name of the bookmark at the caret; empty when none.
std::string bookmark_at_caret(const ZuvaApp& app);
std::optional<Dialog> open_link(ZuvaApp& app, const OpenContext& c);
std::optional<Dialog> open_bookmark(ZuvaApp& app, const OpenContext& c);

}  // namespace quirewell::interface::dialogs
