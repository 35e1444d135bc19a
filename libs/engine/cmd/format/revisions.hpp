#pragma once
// Tracked formatting: after a successful document-changing command, the formatting changes
// against the document before it are recorded while changes are tracked.
#include <string_view>

namespace quirewell::doc {
class Document;
}
namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::fmt_revisions {

void record(Session& s, std::string_view id, const doc::Document& before);

}  // namespace quirewell::engine::cmd::fmt_revisions
