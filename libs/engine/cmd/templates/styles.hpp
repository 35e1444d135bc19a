#pragma once
// Styles travelling between documents: chosen styles of another document or template copied in
// with the styles and lists they depend on, a template's whole style sheet brought in, the
// organizer's listing, and renaming a style.
#include <string>
#include <vector>

#include "engine/command.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::engine::cmd::templates {

// At most this many styles are copied at once, and taken from a "styles" list.
inline constexpr std::size_t kMaxCopiedStyles = 10000;
// A style name has 1 to this many characters.
inline constexpr std::size_t kMaxStyleName = 253;

// {"added", "replaced", "skipped"}: style names as the source spells them, in source order.
struct CopyResult {
    std::vector<std::string> added, replaced, skipped;
    Json json() const;
};

// Copies the source styles with these ids, their linked partners that link back and the bases
// the target has no style of that name for, together with their lists, into the target's style
// sheet and numbering. A style whose name the target has for another kind is skipped.
CopyResult copy_styles(doc::Document& target, const doc::Document& source, const std::vector<std::string>& ids);
// The source's document defaults, then every source style.
CopyResult apply_template_styles(doc::Document& target, const doc::Document& source);

// The organizer's style records {"builtIn", "id", "name", "type"}, ordered by the lower-cased
// name, equal names in style-sheet order.
Json style_list(const doc::Document& document);

CmdResult update_styles(Session& s, const Json& args);
CmdResult organizer(Session& s, const Json& args);
CmdResult copy_from(Session& s, const Json& args);
CmdResult rename(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::templates
