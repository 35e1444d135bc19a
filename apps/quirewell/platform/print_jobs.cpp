#include "platform/print_jobs.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "base/log.hpp"

namespace quirewell::host::print {

JobList JOBS;

// Hands a job's PDF to the spooler and gives its receipt or failure text.
using Sender = std::function<Outcome(std::string_view pdf, const tolvane::print::Job& job)>;
// Asks the spooler for its printers.
using Lister = std::function<tolvane::ui::printing::PrinterList()>;

namespace {
// The job title the spooler shows.
constexpr const char* kJobTitle = "Velmarrow Dore document";
}  // namespace

namespace detail {

// The job record of a submission: copies kept within 1..999, scaled to fit.
tolvane::print::Job job_for(const Settings& settings, bool collate) {
    tolvane::print::Job job;
    job.title = kJobTitle;
    if (!settings.printer.empty()) job.destination = settings.printer;
    job.copies = std::clamp<uint32_t>(settings.copies, 1, 999);
    job.collate = collate;
    job.fit = true;
    job.monochrome = settings.grayscale;
    if (settings.duplex) {
        using tolvane::print::Sides;
        using tolvane::ui::printing::Duplex;
        job.sides = *settings.duplex == Duplex::Off        ? Sides::one_sided
                    : *settings.duplex == Duplex::LongEdge ? Sides::long_edge
                                                           : Sides::short_edge;
    }
    return job;
}

}  // namespace detail

namespace {

std::shared_ptr<OutcomeChannel> start_job(std::string pdf, const Settings& settings, bool collate, const Sender& send) {
    auto channel = std::make_shared<OutcomeChannel>();
    auto end = std::make_shared<std::atomic<End>>(End::running);
    try {
        std::thread t([channel, end, send, pdf = std::move(pdf), job = detail::job_for(settings, collate)] {
            ::pthread_setname_np(::pthread_self(), "print-submit");
            End how = End::finished;
            try {
                channel->send(send(pdf, job));
            } catch (...) {
                how = End::threw;  // the channel closes without a message
            }
            end->store(how);  // before the close, so whoever sees the end sees the thread done
            channel->close();
        });
        std::lock_guard lock(JOBS.lock);
        std::erase_if(JOBS.list, [](Running& r) {
            if (r.end->load() == End::running) return false;
            r.thread.join();
            return true;
        });
        JOBS.list.push_back({std::move(t), end});
    } catch (const std::system_error&) {
        channel->close();  // the receiver reads as closed without a message
    }
    return channel;
}

std::shared_ptr<PrinterChannel> start_discovery(const Lister& list) {
    auto channel = std::make_shared<PrinterChannel>();
    try {
        std::thread t([channel, list] {
            ::pthread_setname_np(::pthread_self(), "print-discovery");
            try {
                channel->send(list());
            } catch (...) {
                // A discovery that throws answers nothing: the panel shows it as failed.
            }
            channel->close();
        });
        // Nothing waits for a discovery, not even quitting: the spooler's status command may
        // take as long as it likes without holding the program open.
        t.detach();
    } catch (const std::system_error&) {
        channel->close();
    }
    return channel;
}

}  // namespace

namespace detail {

// The submit and discovery callbacks over a sender and a lister of the caller's.
SubmitCallback submit_with(Sender send) {
    return [send = std::move(send)](std::string pdf, const Settings& settings, bool collate) {
        return start_job(std::move(pdf), settings, collate, send);
    };
}
DiscoverCallback discover_with(Lister list) {
    return [list = std::move(list)] { return start_discovery(list); };
}

}  // namespace detail

SubmitCallback submit() {
    return detail::submit_with([](std::string_view bytes, const tolvane::print::Job& job) -> Outcome {
        auto receipt = tolvane::print::submit_with_progress(bytes, job);
        if (!receipt) return std::unexpected(receipt.error().message());
        return std::move(*receipt);
    });
}

DiscoverCallback discover() {
    return detail::discover_with([] {
        tolvane::ui::printing::PrinterList out;
        for (auto& p : tolvane::print::printers()) out.push_back({std::move(p.name), p.is_default});
        return out;
    });
}

void finish_pending_jobs() {
    std::vector<Running> taken;
    {
        std::lock_guard lock(JOBS.lock);
        taken = std::move(JOBS.list);
        JOBS.list.clear();
    }
    for (auto& r : taken) {
        r.thread.join();
        if (r.end->load() == End::threw)
            QW_LOG_ERROR("quirewell::print", "the print worker stopped unexpectedly during shutdown");
    }
}

}  // namespace quirewell::host::print
