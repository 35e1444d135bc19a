#pragma once
// The printer options panel: the printer, copies, two-sided mode and grayscale of a print job,
// and the two pieces of background work printing involves — finding the printers and handing a
// job to the spooler. The panel never talks to the spooler itself: the host starts discovery
// through the function it passes in and hands the job's result channel to the state. Everything
// here runs on the interface thread; only the channels' receiving ends are held.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "tolvane/ui/error.hpp"

namespace tolvane::ui::printing {

struct Printer {
    std::string name;
    bool is_default = false;
    friend bool operator==(const Printer&, const Printer&) = default;
};

enum class Duplex { Off, LongEdge, ShortEdge };

// What a job is printed with, copied from the state when the job is submitted.
struct Settings {
    std::string printer;
    uint32_t copies = 1;
    std::optional<Duplex> duplex;
    bool grayscale = false;
    friend bool operator==(const Settings&, const Settings&) = default;
};

// Two statuses are equal when they are of one kind with the same text.
namespace status {
struct FindingPrinters {
    friend bool operator==(const FindingPrinters&, const FindingPrinters&) = default;
};
struct NoPrinters {
    friend bool operator==(const NoPrinters&, const NoPrinters&) = default;
};
struct DiscoveryFailed {
    friend bool operator==(const DiscoveryFailed&, const DiscoveryFailed&) = default;
};
struct Submitting {
    friend bool operator==(const Submitting&, const Submitting&) = default;
};
struct Submitted {
    std::string receipt;
    friend bool operator==(const Submitted&, const Submitted&) = default;
};
struct Failed {
    std::string error;
    friend bool operator==(const Failed&, const Failed&) = default;
};
struct WorkerStopped {
    friend bool operator==(const WorkerStopped&, const WorkerStopped&) = default;
};
}  // namespace status
using Status = std::variant<status::FindingPrinters, status::NoPrinters, status::DiscoveryFailed, status::Submitting,
                            status::Submitted, status::Failed, status::WorkerStopped>;

using PrinterList = std::vector<Printer>;
using DiscoveryChannel = quirewell::base::Channel<PrinterList>;
// One job result: the spooler's receipt, or the error text.
using JobResult = std::expected<std::string, PanelError>;
using JobChannel = quirewell::base::Channel<JobResult>;

// Starts finding the printers and returns at once; exactly one list arrives, or the channel
// closes without one.
using Discover = std::function<std::shared_ptr<DiscoveryChannel>()>;
// Asks for another frame within the given milliseconds.
using Repaint = std::function<void(uint32_t ms)>;

// What the panel tells a screen reader of one of its controls, right after drawing it (the
// toolkit's last item is that control): its kind, the label it is known by, the text or number
// it shows, and whether it is on.
enum class Control : uint8_t { combo_box, button, number, check_box };
struct Noted {
    Control control;
    std::string_view name;
    std::string_view value;
    bool on = false;
};
using Note = std::function<void(const Noted&)>;

// The panel's ten texts, already translated.
struct Labels {
    std::string printer, select_printer, refresh, copies, printer_default, two_sided, one_sided, long_edge, short_edge,
        grayscale;
};

struct State {
    std::shared_ptr<DiscoveryChannel> discovery;  // while a discovery runs
    std::shared_ptr<JobChannel> job;              // while a job runs; set by the host
    std::optional<Status> status;
    std::string printer;  // the selected printer; empty means none
    uint32_t copies = 1;
    bool grayscale = false;
    std::optional<Duplex> duplex;  // none: the printer's default
    PrinterList printers;
    bool started = false;  // a discovery has been started at least once

    // Draws the panel into the current window under `id_salt`; discovers the printers the first
    // time it is shown; polls.
    void show(const char* id_salt, const Discover& discover, const Labels& labels, const Repaint& repaint,
              const Note& note = {});
    // Takes finished results of both channels, the printer list first; asks for a frame within
    // 100 ms while work is pending.
    void poll(const Repaint& repaint);
    // Nothing pending and the selected printer is in the list.
    bool ready() const;
    // Starts a discovery unless a discovery or a job is pending.
    bool refresh(const Discover& discover);

private:
    void start_discovery(const Discover& discover);
};

}  // namespace tolvane::ui::printing
