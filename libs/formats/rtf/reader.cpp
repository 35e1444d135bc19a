#include "doc/model/document.hpp"
#include "formats/rtf/rtf.hpp"

namespace quirewell::formats::rtf {

std::expected<doc::Document, std::string> import(std::string_view) { return std::unexpected("RTF reader not built"); }
std::string export_(const doc::Document&) { return {}; }

}  // namespace quirewell::formats::rtf
