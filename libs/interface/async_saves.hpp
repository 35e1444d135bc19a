#pragma once
// Saves that a platform finishes later: a platform that writes files only through its own save
// picker takes the bytes through its `download` hook and reports, in a cell both sides share on
// the interface thread, how each save ended.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quirewell::interface::async_saves {

struct Saved {};
struct Cancelled {};
struct Failed {
    std::string error;
};
using SaveOutcome = std::variant<Saved, Cancelled, Failed>;

struct State {
    // Cleared before each call of the `download` hook; a hook whose save finishes later leaves
    // the id it will report that save under here.
    std::optional<uint64_t> save_id;
    // Outcomes reported since the frame logic last took them, in the order they arrived.
    std::vector<std::pair<uint64_t, SaveOutcome>> outcomes;
};

}  // namespace quirewell::interface::async_saves
