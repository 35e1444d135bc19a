#pragma once
// A crash-recovery copy as another run of the program leaves it, written into a settings folder's
// recovery store for a test to find.
#include <filesystem>
#include <string>

#include "doc/model/document.hpp"
#include "docjson/snapshot.hpp"
#include "engine/recovery/store.hpp"

namespace quirewell::testing {

// Writes the copy `id` of a document named "Notes.docx" that holds `text`; false when the store
// refused it.
inline bool leave_recovery_copy(const std::filesystem::path& profile, const std::string& id,
                                const std::string& text = "left by a crash") {
    const std::filesystem::path root = profile / "recovery";
    std::filesystem::create_directories(root);
    engine::recovery::desktop::Store store(root);
    docjson::Snapshot snap;
    snap.version = 1;
    snap.info = {id, "Notes.docx", "2026-03-04T05:06:07Z"};
    snap.document = doc::Document::from_text(text);
    return static_cast<bool>(store.write_snapshot(snap));
}

}  // namespace quirewell::testing
