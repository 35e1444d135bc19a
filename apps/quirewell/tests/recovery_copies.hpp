#pragma once
// A crash-recovery copy as another run of the program leaves it, written into a settings folder's
// recovery store for a test to find.
#include <cstddef>
#include <filesystem>
#include <string>

#include "doc/model/document.hpp"
#include "docjson/snapshot.hpp"
#include "engine/recovery/store.hpp"
#include "frame_waits.hpp"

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

// How many copies the running program lists once it is done looking through its folder (a count
// no test reaches while it is still looking).
inline std::size_t recovery_copies_listed(Program& p) {
    const Json st = p.call("file.recover")["result"];
    return st["busy"] == false ? st["documents"].size() : std::size_t(99);
}

// Leaves the copy `id` once the program's start-up look through the folder is over, so that the
// two don't race for the new record's lock, has it look again and waits until it lists that one
// copy; false when any step failed.
inline bool leave_and_list_recovery_copy(Program& p, const std::string& id) {
    if (!until([&] {
            const Json st = p.call("file.recover")["result"];
            return st["enabled"] == true && st["busy"] == false;
        }))
        return false;
    if (!leave_recovery_copy(p.profile(), id)) return false;
    if (p.call("file.recover", {{"refresh", true}})["ok"] != true) return false;
    return until([&] { return recovery_copies_listed(p) == 1; });
}

}  // namespace quirewell::testing
