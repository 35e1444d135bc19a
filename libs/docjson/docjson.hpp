#pragma once
// The document's JSON form: the native JSON document (the pretty form, what saving writes for a
// ".json" target) and the crash-recovery snapshot (the compact form, counted against a byte
// budget), each written and read back. The snapshot record itself, which holds a whole
// document, is in docjson/snapshot.hpp; this header names the document's records only.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "doc/forward.hpp"
#include "docjson/error.hpp"
#include "docjson/recovery_info.hpp"

namespace quirewell::docjson {

// The largest native document written or read: 1 GiB.
inline constexpr std::uint64_t kMaxNativeBytes = std::uint64_t{1} << 30;
// The largest recovery snapshot: 256 MiB.
inline constexpr std::uint64_t kMaxSnapshotBytes = std::uint64_t{256} << 20;
inline constexpr std::string_view kOverBudget = "recovery snapshot or folder size limit exceeded";

// ---- native documents ----

// The pretty-form text of the document, ending with its closing brace and no line break; or the
// message of the first failure (nesting beyond `limits::kMaxNesting`, more than `kMaxNativeBytes`).
// A float that is not finite is written as null.
std::expected<std::string, Error> write_native(const doc::Document& doc);
// The document of a native JSON text; absent members come from a new blank document. What
// refers to something the document lacks (revision indices, part ids) is dropped after reading;
// runs and objects stand as read (opening the document rebuilds the runs).
std::expected<doc::Document, Error> document_from_json(std::string_view text);

// ---- recovery snapshots ----

// A snapshot read back (docjson/snapshot.hpp).
struct Snapshot;

class Limited;

// Writes the compact snapshot object (`version`, `info`, `generation`, `document`) through
// `out` (docjson/limited.hpp), every piece as it is made: the first piece `out` does not take
// ends the write with its error (one larger than what remains of its budget: "recovery
// snapshot or folder size limit exceeded"). The caller flushes `out`. With `stories`, the document's story lists
// are gathered into it as they are written, for reading the snapshot back against the document
// (docjson/snapshot.hpp).
struct StoryLists;
std::expected<void, Error> write_snapshot(Limited& out, std::uint32_t version, const RecoveryInfo& info,
                                          std::uint64_t generation, const doc::Document& doc,
                                          StoryLists* stories = nullptr);

// ---- key texts ----

// The compact text of the document's style sheet and theme colours, [sheet, [[r, g, b], …]]:
// the members, their order and their value forms as the JSON form writes them, no white space,
// and a float that is not finite written as null. Equal style sheets and theme colours give
// equal texts; the body and the other settings take no part. What the preview cache hashes to
// tell when the pictures of styles must be drawn again.
std::expected<std::string, Error> style_key_text(const doc::Document& doc);

// The compact text of a paragraph and a character property record, [para, chr], as the compact
// form writes them, no white space. Equal records give equal texts. What layout hashes for the
// id of the text properties a table style gives a cell.
std::string props_key_text(const doc::props::ParaProps& para, const doc::props::CharProps& chr);

// ---- references ----

// Drops what refers to something the document lacks: revision indices beyond the revision list,
// and text-box and header or footer part ids without their part. Gives the number of references
// dropped.
std::size_t drop_dangling(doc::Document& doc);
// The same for a property set that a command is about to apply to a document with `revisions`
// revisions: inserted, deleted and formatting-change revision indices beyond them are dropped.
std::size_t drop_dangling(doc::props::CharProps& props, std::size_t revisions);
std::size_t drop_dangling(doc::props::ParaProps& props, std::size_t revisions);

// Replaces every stored float of the document that is not finite (sizes, positions, effects,
// chart values, path points…) by 0, so that the document can be written; for the import and
// command boundaries. Gives the number of floats replaced.
std::size_t keep_floats_finite(doc::Document& doc);

}  // namespace quirewell::docjson
