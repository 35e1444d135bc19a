#pragma once
// Print jobs off the interface thread: each job goes to the spooler on a thread of its own
// ("print-submit") and answers on its channel; printer lists arrive the same way from a
// "print-discovery" thread. Quitting waits for every job still being handed over, never for a
// printer list.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/channel.hpp"
#include "tolvane/print/spooler.hpp"
#include "tolvane/ui/printing.hpp"

namespace quirewell::host::print {

// The print panel's choices the spooler needs; an empty printer name is the system's default
// destination.
using Settings = tolvane::ui::printing::Settings;

// The spooler's receipt, or the failure text.
using Outcome = tolvane::ui::printing::JobResult;
using OutcomeChannel = tolvane::ui::printing::JobChannel;
using PrinterChannel = tolvane::ui::printing::DiscoveryChannel;

// The submit callback: each call starts the job on a thread of its own and returns at once; one
// outcome arrives, then the channel closes. A job whose sending throws closes its channel
// without a message (the program goes on).
// The PDF travels as the text bytes the writer made: copied into a byte vector it would be held
// twice at the hand-off (10.3 MiB more for a 5,000-page document, 5.5 % of its export's peak of
// 186 MiB).
using SubmitCallback = std::function<std::shared_ptr<OutcomeChannel>(std::string pdf, const Settings&, bool collate)>;
SubmitCallback submit();

// The discovery callback: each call starts asking for the printers and returns at once. The
// thread is left to itself: nothing waits for it, not even quitting, so a spooler that does not
// answer never holds the program open; a list that arrives after its receiver went is dropped.
using DiscoverCallback = std::function<std::shared_ptr<PrinterChannel>()>;
DiscoverCallback discover();

// How a job thread has ended so far.
enum class End : int { running, finished, threw };

struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<End>> end;
};

// The job threads not joined yet, in the order they started; finished ones leave the list when
// the next job starts.
struct JobList {
    std::mutex lock;
    std::vector<Running> list;
};
extern JobList JOBS;

// Waits for every job thread still running, in the order they started; a job that stopped by
// throwing and was still listed is logged as an error.
void finish_pending_jobs();

}  // namespace quirewell::host::print
