#pragma once
// The attached template of a document and the other files the template commands open: a
// template reference turned into a local path, and that file (or bytes given for it) opened.
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/command.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::engine::cmd::templates {

// The local file a reference names ("file:" references percent-decoded, a relative path joined
// to the folder of `base`); none for another scheme, a network path or a drive-letter path,
// which is no local file here.
std::optional<std::filesystem::path> local_path(std::string_view reference, std::optional<std::string_view> base);
// The document or template the reference names, from `data` (base64) when given, else from the
// file, which must be a regular file.
std::expected<doc::Document, CmdError> load_other(std::string_view reference, std::optional<std::string_view> data,
                                                  std::optional<std::string_view> base);

// {"template": reference or null, "linkStyles": bool}
Json state(const Session& s);

CmdResult templates_state(Session& s, const Json& args);
CmdResult attach(Session& s, const Json& args);
CmdResult detach(Session& s, const Json& args);
CmdResult link_styles(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::templates
