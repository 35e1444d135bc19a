// quirewell: the Velmarrow Dore desktop word processor.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/heap_retention.hpp"
#include "base/log.hpp"
#include "cli.hpp"
#include "control_key/control_key.hpp"
#include "fonts/fontdb.hpp"
#include "host.hpp"
#include "logging.hpp"
#include "stop_signals.hpp"
#include "updater.hpp"

namespace {

constexpr const char* kTarget = "quirewell";

void write_all(std::FILE* f, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime of this compiler (GCC 12) takes a dynamic TLS block that starts 16 bytes
// past a page boundary for one of glibc 2.19's and reads the block's range from the 16 bytes
// before it, which here are the allocator's own chunk header: the leak check at exit then scans
// a range at a small bogus address and its tracer dies of SIGSEGV ("Tracer caught signal 11"),
// for one program run in a few hundred. Dynamic TLS blocks are ordinary allocations that the
// threads' TLS reaches anyway, so the leak check loses nothing without that interception. The
// environment's ASAN_OPTIONS still win over this default.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

int main(int argc, char** argv) {
    using namespace quirewell;
    // A stop signal that comes during start-up waits until the program can quit for it.
    host::hold_stop_signals();
    // Before any thread: what the heap holds follows what the program uses.
    base::bound_heap_retention(std::thread::hardware_concurrency());
    // The updater looks for a newer version beside us, once per run (still before any thread).
    app::start_updater();
    host::catch_stop_signals();
    logging::set_thread_name("main");
    logging::AppLogger* logger = logging::install();
    logging::install_panic_hook();

    std::vector<std::string> args(argv + 1, argv + argc);
    app::CommandLine cl = app::parse_command_line(args, std::getenv("QUIREWELL_CONTROL_PORT"));
    if (cl.exit) {
        write_all(stdout, cl.out);
        write_all(stderr, cl.err);
        return cl.status;
    }

    const bool no_prefs = std::getenv("QUIREWELL_NO_PREFS") != nullptr;
    const auto settings = control_key::settings_dir();
    if (logger) {
        if (!settings || no_prefs) {
            logger->no_file();
        } else if (auto path = logger->attach_dir(*settings / "logs")) {
            QW_LOG_INFO(kTarget, "{} {} ({}), log file {}", app::kAppName, app::kVersion, app::build_id(),
                        path->string());
        } else {
            QW_LOG_WARN(kTarget, "no log file: {}", path.error().message());
        }
    }

    // The fonts the user added, from the settings folder's `fonts` folder.
    if (settings && !no_prefs) {
        const auto dir = *settings / "fonts";
        auto [loaded, skipped] = fonts::FontDb::global().load_user_fonts(dir);
        if (!loaded.empty() || !skipped.empty())
            QW_LOG_INFO(kTarget, "user fonts: {} loaded, {} skipped from {}", loaded.size(), skipped.size(),
                        dir.string());
    }

    return host::run(std::move(cl.options), settings, no_prefs);
}
