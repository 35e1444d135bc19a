#include "platform/print_jobs.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "base/log.hpp"

namespace quirewell::host::print {

namespace {

struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

std::mutex jobs_mutex;
std::vector<Running>& jobs() {
    static std::vector<Running> list;
    return list;
}

}  // namespace

tolvane::print::Job job_for(const Settings& settings, bool collate) {
    tolvane::print::Job job;
    job.title = kJobTitle;
    if (!settings.printer.empty()) job.printer = settings.printer;
    job.copies = std::clamp<uint32_t>(settings.copies, 1, 999);
    job.collate = collate;
    job.scale_to_fit = true;
    job.grayscale = settings.grayscale;
    if (settings.duplex) {
        using tolvane::print::Sides;
        using tolvane::ui::printing::Duplex;
        job.sides = *settings.duplex == Duplex::Off        ? Sides::one_sided
                    : *settings.duplex == Duplex::LongEdge ? Sides::long_edge
                                                           : Sides::short_edge;
    }
    return job;
}

std::shared_ptr<OutcomeChannel> submit(std::string pdf, Settings settings, bool collate) {
    auto channel = std::make_shared<OutcomeChannel>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread t([channel, done, pdf = std::move(pdf), job = job_for(settings, collate)] {
            ::pthread_setname_np(::pthread_self(), "print-submit");
            channel->send(tolvane::print::submit_with_progress(pdf, job));
            channel->close();
            done->store(true);
        });
        std::lock_guard lock(jobs_mutex);
        auto& list = jobs();
        std::erase_if(list, [](Running& r) {
            if (!r.done->load()) return false;
            r.thread.join();
            return true;
        });
        list.push_back({std::move(t), done});
    } catch (const std::system_error&) {
        channel->close();  // the receiver reads as closed without a message
    }
    return channel;
}

std::shared_ptr<PrinterChannel> discover() {
    auto channel = std::make_shared<PrinterChannel>();
    try {
        std::thread([channel] {
            ::pthread_setname_np(::pthread_self(), "print-discovery");
            tolvane::ui::printing::PrinterList list;
            for (auto& p : tolvane::print::printers()) list.push_back({std::move(p.name), p.is_default});
            channel->send(std::move(list));
            channel->close();
        }).detach();
    } catch (const std::system_error&) {
        channel->close();
    }
    return channel;
}

void finish_pending_jobs() {
    std::vector<Running> taken;
    {
        std::lock_guard lock(jobs_mutex);
        taken = std::move(jobs());
        jobs().clear();
    }
    for (auto& r : taken) r.thread.join();
}

}  // namespace quirewell::host::print
