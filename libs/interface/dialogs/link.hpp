#pragma once
// The Insert Hyperlink and Bookmark dialogs.
//
// Insert Hyperlink links the selection to an address or to a place in this document (its top,
// a heading or a bookmark). The address is the user's text: the dialog hands it to `insert.link`
// as it was typed and never opens or runs it. Bookmark lists the document's bookmarks, adds one
// at the selection, deletes one or moves the caret to one.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/forward.hpp"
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
bool draw(dialogs::DialogContext& ctx, LinkForm& f);
bool draw(dialogs::DialogContext& ctx, BookmarkForm& f);

// ---- Bookmark ----

// The name of the bookmark at the caret: of the bookmarks not hidden whose range holds the
// caret (its end included), the one that starts last; empty when none.
std::string bookmark_at_caret(const dialogs::DialogContext& ctx);

}  // namespace quirewell::interface::dialogs
