#pragma once
// A crash-recovery snapshot read back: its version, its recovery record, its generation and
// the whole document (written through docjson/docjson.hpp's write_snapshot).
#include <cstdint>
#include <expected>
#include <memory>
#include <streambuf>

#include "doc/model/document.hpp"
#include "docjson/error.hpp"
#include "docjson/recovery_info.hpp"

namespace quirewell::docjson {

struct Snapshot {
    std::uint32_t version = 0;
    RecoveryInfo info;
    std::uint64_t generation = 0;
    doc::Document document;
};

// The snapshot a stream over its file holds (nothing but white space may follow it); the caller
// judges the version and the id. The stream, and the file it reads, is closed before the call
// returns. A stream whose buffer is a `std::spanbuf` is read where its bytes lie; any other is read
// through to its end first. A stream that fails to read throws a `std::system_error`, whose text
// is the failure's.
//
// With `stories` (gathered as the document the text was written from was written), the blocks
// of its stories that read back equal to the written document's are that document's own
// blocks: what the copy read back holds apart is only what differs. A copy read so compares
// equal to the written document exactly when one read alone would.
struct StoryLists;
std::expected<Snapshot, Error> snapshot_from_json(std::unique_ptr<std::streambuf> in, StoryLists* stories = nullptr);

}  // namespace quirewell::docjson
