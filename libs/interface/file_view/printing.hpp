#pragma once
// The interface side of printing: the printer panel on the Print page, ui.print/ui.printSubmit
// (write the chosen pages as PDF and hand them to the host's spooler worker or its print
// dialog), ui.printSettings (change and report the panel's choices) and the status texts of a
// job's outcome. The panel state lives in the interface root; blocking work runs in the host.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"
#include "interface/forward.hpp"
#include "tolvane/ui/printing.hpp"

namespace quirewell::interface {

namespace printing {

namespace panel = tolvane::ui::printing;

// What the host offers for printing; each may be empty. With `submit` the host is a native one
// and prints through the spooler; else with `dialog` through the system's print dialog.
struct Services {
    panel::Discover discover;
    std::function<std::shared_ptr<panel::JobChannel>(std::string pdf, const panel::Settings& settings, bool collate)>
        submit;
    std::function<std::expected<void, UiError>(std::string pdf)> dialog;
};

// Distinct pages times copies a spooler job may hold.
inline constexpr std::size_t kJobPageLimit = 5000;

// The panel and its status line, drawn into the current window.
void show(ZuvaApp& app);
// The status line text of a panel status ("Print job submitted: …", "Print failed: …").
std::string feedback(const panel::Status& status);
// The status's name in script replies ("idle" for none).
const char* status_name(const std::optional<panel::Status>& status);
// ui.print and ui.printSubmit: the PDF is written in the call, and on a native host handed to
// the spooler's worker; the reply has its size.
std::expected<nlohmann::json, UiError> submit(ZuvaApp& app, const nlohmann::json& params);
// ui.printSettings.
std::expected<nlohmann::json, UiError> settings(ZuvaApp& app, const nlohmann::json& params);
// The catalogue entries of the three print commands.
nlohmann::json commands(const ZuvaApp& app);
// Whether a print request has a route and, on a native host, a ready panel.
bool can_submit(const ZuvaApp& app);

}  // namespace printing
}  // namespace quirewell::interface
