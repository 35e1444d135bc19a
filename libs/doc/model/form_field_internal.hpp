#pragma once
// The legacy form fields of a document where they stand. Internal to the document model.
#include <vector>

#include "doc/model/form_field.hpp"
#include "doc/model/position.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::doc::form {

// A form field whose data is enabled, at the offset of its object.
struct Place {
    Pos at;
    FormData data;
};
// The enabled form fields of the document in reading order, body first, then each part.
std::vector<Place> enabled_fields(const Document& d);

}  // namespace quirewell::doc::form
