#pragma once
// The interface side of the citation manager's link: the `ui.zotero.` commands, the worker
// thread of a running citation command, the per-frame serving of the manager's document calls
// and its alert window.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "interface/error.hpp"

namespace quirewell::interface {

class ZuvaApp;

namespace zotero {

struct ZoteroLink;
struct LinkDeleter {
    void operator()(ZoteroLink* link) const;
};
// Held by the application root; ending it refuses the calls a running command waits on (its
// worker, detached, then ends with the manager or with the program).
using LinkHandle = std::unique_ptr<ZoteroLink, LinkDeleter>;

// Nothing for ids that do not begin with "ui.zotero.".
std::optional<std::expected<nlohmann::json, UiError>> command(ZuvaApp& app, std::string_view id,
                                                              const nlohmann::json& args);
// Whether a citation command is under way (its worker has not handed back its outcome yet).
bool busy(const ZuvaApp& app);
// Each frame, after the control requests: serves the calls that arrived and takes the outcome.
void poll(ZuvaApp& app);
// Each frame, among the overlays: the manager's question.
void show_alert(ZuvaApp& app);
std::expected<nlohmann::json, UiError> answer(ZuvaApp& app, std::int64_t button);

}  // namespace zotero
}  // namespace quirewell::interface
