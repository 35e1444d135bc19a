#include "pdf/export.hpp"

namespace quirewell::pdf {

std::string ExportError::message() const {
    switch (kind) {
    case Kind::NoPages:
        return "the document has no pages to export";
    case Kind::NoSuchPage:
        return "page " + std::to_string(page) + " does not exist";
    case Kind::Write:
        break;
    }
    return "PDF writing failed: " + text;
}

}  // namespace quirewell::pdf
