#pragma once
// Reading aloud: the sentences of a stretch of a story (`sentences`), and the controller that
// speaks them one after another on a "read-aloud" worker thread through the system's speech
// program (`ReadAloud`). Commands drive the controller; the interface reads it every frame.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/forward.hpp"
#include "doc/model/position.hpp"

namespace quirewell::engine::speech {

struct Utterance {
    std::string text;  // the cleaned sentence that is spoken
    doc::Pos start;    // its first character
    doc::Pos end;      // just after its last character (same paragraph)
    nlohmann::json to_json() const;
    bool operator==(const Utterance&) const = default;
};

// Whether a field instruction is a citation or bibliography.
bool is_citation_code(std::string_view instr);
// The sentences from `from` up to `to` (the end of `from`'s story when none), in reading
// order; citations left out when `skip_citations`. Empty when nothing readable is there.
std::vector<Utterance> sentences(const doc::Document& doc, const doc::Pos& from, const std::optional<doc::Pos>& to,
                                 bool skip_citations);

enum class PlayState : std::uint8_t { stopped, playing, paused };

// The state the controller and its worker share, under one mutex.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Utterance> utterances;
    std::optional<std::string> error;
    std::size_t index = 0;
    std::uint64_t generation = 0;
    float rate = 1.0f;
    bool worker_running = false;
    PlayState state = PlayState::stopped;
};

class ReadAloud {
public:
    // Silent when QUIREWELL_SPEECH is exactly "off"; the speech programs are tried in order.
    ReadAloud();
    ~ReadAloud();
    ReadAloud(const ReadAloud&) = delete;
    ReadAloud& operator=(const ReadAloud&) = delete;

    bool skip_citations = true;
    bool open = false;  // a reading session is open: from start to stop

    void start(std::vector<Utterance> utterances);
    void play_pause();
    void skip(long step);
    void stop();
    void set_rate(float rate);

    float rate() const;
    PlayState state() const;
    std::pair<std::size_t, std::size_t> progress() const;  // current index, count
    std::optional<Utterance> current() const;
    std::optional<std::string> error() const;
    // {"count", "current", "error", "index", "open", "rate", "skipCitations", "state"}
    nlohmann::json status() const;

private:
    // Each speech program is its argument vector up to its rate option, which the words per
    // minute follow; it reads the text on its standard input.
    ReadAloud(bool silent, std::vector<std::vector<std::string>> programs);
    friend struct Testing;  // the tests' way to given programs and to the silent switch

    void ensure_worker();
    void wake_locked();

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    bool silent_ = false;
    std::shared_ptr<const std::vector<std::vector<std::string>>> programs_;
    std::thread worker_;  // the reading thread while it runs (or until the next one starts)
};

}  // namespace quirewell::engine::speech
