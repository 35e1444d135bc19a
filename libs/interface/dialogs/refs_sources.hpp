#pragma once
// The Source Manager and the source editor of the references family: the document's bibliography
// sources listed, deleted and cited through references.sources and references.citation, and one
// source edited field by field with the fields its type uses. The editor opened from the manager
// adds the source and goes back to it; opened by name it inserts a citation of the new source.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_refs {

struct SourceForm {
    doc::Source source;
    bool showAll = false;  // every bibliography field, not only those of the type
    bool edit = false;     // an existing source: its tag stays
    bool cite = false;     // OK inserts a citation of the source instead of only adding it
    bool back = false;     // OK and Cancel go back to the Source Manager

    // The fields shown, as (member, English label): the type's own (a book's for an unknown
    // type), with `showAll` every further one, and the tag last.
    std::vector<std::pair<std::string_view, std::string_view>> fields() const;
};

// The text member of a source named `key`; null for "kind" and any name that is no text member.
std::string* field_mut(doc::Source& source, std::string_view key);

}  // namespace quirewell::interface::dialogs_refs
