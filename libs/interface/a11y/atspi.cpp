/*
 * Serves the interface to screen readers over the accessibility bus, from a thread of its own. The
 * interface thread hands over immutable snapshots through `publish`, and the adapter thread picks
 * up the newest one, indexes its nodes by id and sends events for what differs from the snapshot
 * before. Bus calls arrive in `call`, which finds the object by its path and lets `answer` build
 * the reply from the index. The thread follows the accessibility status on the session bus,
 * joining the second bus when it turns on and leaving it when it turns off. Only `pending_` and
 * `listening_` pass between the threads; the index, the served snapshot and both connections
 * belong to the adapter thread while it runs.
 */
#include "interface/a11y/atspi.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/thread_entry.hpp"
#include "base/utf8.hpp"
#include "interface/app.hpp"

namespace quirewell::interface::a11y {

// Starts the adapter thread; `wake` asks the interface for a frame (any thread). Without a session
// bus the thread ends at once and the outlet never listens. Destroying the outlet ends the thread.
static std::shared_ptr<Outlet> start_atspi(std::function<void()> wake);
// The AT-SPI role number of a node's role.
static unsigned atspi_role(Role role);

namespace {

// Document nodes and widgets live directly below this prefix, their path ending in the node id in
// hexadecimal (`path_of`). The root is the one exception, with the word "root" in place of an id.
constexpr const char* kPathPrefix = "/org/a11y/atspi/accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
// The path that stands for "no object" in a reference. It lies outside `kPathPrefix`, so
// `object_at` finds nothing for it.
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kImage = "org.a11y.atspi.Image";
constexpr const char* kValue = "org.a11y.atspi.Value";
constexpr const char* kTable = "org.a11y.atspi.Table";
constexpr const char* kTableCell = "org.a11y.atspi.TableCell";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// AT-SPI state numbers.
enum : unsigned {
    // Bit positions in a set of 64 bits, not masks. `states` splits them over two 32-bit words, so
    // a number from 32 up lands in the second word.
    kStateChecked = 4,
    kStateEditable = 7,
    kStateEnabled = 8,
    kStateFocusable = 11,
    kStateFocused = 12,
    kStateModal = 16,
    kStateMultiLine = 17,
    kStateSelectable = 22,
    kStateSelected = 23,
    kStateSensitive = 24,
    kStateShowing = 25,
    kStateVisible = 30,
    kStateCheckable = 41,
};

// Owns one bus connection. `reset` may be called again on an empty holder, and a null `bus` is how
// the rest of the code tells that the connection is not there.
struct BusRef {
    sd_bus* bus = nullptr;
    ~BusRef() { reset(); }
    void reset() {
        // Flushing before closing sends the messages still queued, which a plain unref could drop.
        if (bus) sd_bus_flush_close_unref(bus);
        bus = nullptr;
    }
};

// The monotonic clock in microseconds, the clock and unit in which sd-bus gives its deadlines;
// `wait` subtracts one from the other, so both must stay the same.
uint64_t now_usec() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// One object the adapter serves: the application root, the document, a node of the document's
// tree or a widget.
enum class Kind : std::uint8_t { root, document, node, widget };
// `node` is null for the root and the document, which have no node in the snapshot, so code that
// reads it checks the kind or the pointer first. When `parent_is_root` is set, `parent` holds no
// usable id, because the root has none.
struct Object {
    Kind kind = Kind::node;
    // Points into the snapshot held by `served_`, so an entry must not outlive that snapshot;
    // `index` rebuilds the entries whenever the snapshot is replaced.
    const Node* node = nullptr;
    NodeId parent = 0;
    bool parent_is_root = false;
    bool parent_is_document = false;
};

// The text an object offers: its runs' characters (code points) and where each falls.
struct TextView {
    // Offsets in the bus interface count code points while this string is UTF-8, so every cut goes
    // through `byte_at`. For "aé" the offsets are 0, 1 and the end 3: the second character starts
    // at byte 1 and takes two bytes.
    std::string text;
    std::vector<std::size_t> byte_at;  // byte offset of each code point, plus the end
    // Per code point: the run node and the character (cluster) index inside it.
    std::vector<std::pair<const Node*, std::size_t>> cluster;
    // Parallel to `run_start`: entry r of both describes the same run. A run ends where the next
    // begins, or at the end of the text for the last one.
    std::vector<NodeId> run_ids;
    std::vector<std::size_t> run_start;  // the code point where each run begins
};

// The outlet and its thread in one object. `listening` and `publish` are called from outside; the
// private methods run on the adapter thread, so they use the index without a lock.
class Bridge final : public Outlet {
public:
    // The thread starts only when both event descriptors exist, since without them it could be
    // neither stopped nor told of news. If one is missing the object still works as an outlet that
    // does not listen.
    explicit Bridge(std::function<void()> wake) : wake_(std::move(wake)) {
        stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // Non-blocking matters here: `take_news` reads this descriptor after every wake-up, also
        // when a bus message caused it, and a blocking read would then stall the thread.
        news_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stop_fd_ >= 0 && news_fd_ >= 0)
            thread_ = std::thread([this] { base::thread_entry("quirewell-a11y", [this] { run(); }); });
    }
    ~Bridge() override {
        // The order is fixed: signal, join, then close. The thread polls both descriptors until it
        // ends, so closing them earlier would leave it polling closed or reused numbers.
        if (stop_fd_ >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] auto n = ::write(stop_fd_, &one, sizeof one);
        }
        if (thread_.joinable()) thread_.join();
        if (stop_fd_ >= 0) ::close(stop_fd_);
        if (news_fd_ >= 0) ::close(news_fd_);
    }
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    bool listening() const override { return listening_.load(std::memory_order_relaxed); }
    // Keeps only the newest snapshot: one that the thread has not picked up yet is simply
    // replaced. The snapshot is stored before the descriptor is written, so a thread woken by the
    // write finds it in place.
    void publish(std::shared_ptr<const Snapshot> snapshot) override {
        {
            std::lock_guard lock(mutex_);
            pending_ = std::move(snapshot);
        }
        const uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(news_fd_, &one, sizeof one);
    }

private:
    // ---- the thread ----
    void run() {
        // The connection is opened on this thread because an sd-bus connection is not meant to be
        // shared between threads. Failure ends the thread while `listening_` is still false.
        if (sd_bus_open_user(&session_.bus) < 0) return;
        // Three seconds in microseconds. The calls on this connection are synchronous, so without
        // a limit an unresponsive service could hold the thread, and with it the destructor's
        // join, for much longer.
        sd_bus_set_method_call_timeout(session_.bus, 3'000'000);
        if (sd_bus_match_signal(session_.bus, nullptr, nullptr, "/org/a11y/bus", kProperties, "PropertiesChanged",
                                &Bridge::on_status, this) < 0)
            return;
        // The signal match is installed before the first read, so a change of status between the
        // two is queued and handled later instead of being lost.
        follow_status(read_status());
        while (true) {
            // Both connections are drained before the thread sleeps, because sd-bus may hold
            // messages it has already read from the socket, which `poll` would not report.
            if (!drain(session_.bus)) return;
            // Losing the accessibility bus only takes the adapter off it; the session bus is still
            // followed, so a later status change can make it join again. The session bus comes
            // first because its handler may itself join or leave, and the pointer is tested after
            // that.
            if (a11y_.bus && !drain(a11y_.bus)) leave();
            if (!wait()) return;
            take_news();
        }
    }

    // Processes messages until none is left. sd-bus returns a positive number while there may be
    // more work, 0 when idle and a negative number when the connection failed.
    static bool drain(sd_bus* bus) {
        while (true) {
            const int r = sd_bus_process(bus, nullptr);
            if (r < 0) return false;
            if (r == 0) return true;
        }
    }

    // Sleeps until a bus, a new snapshot or the stop signal needs attention; false means the
    // thread should end. The four slots cover two buses and two event descriptors, and the
    // accessibility bus is skipped while it is not joined.
    bool wait() {
        pollfd fds[4];
        int n = 0;
        uint64_t until = UINT64_MAX;
        for (sd_bus* bus : {session_.bus, a11y_.bus}) {
            if (!bus) continue;
            fds[n++] = {sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0};
            uint64_t t = UINT64_MAX;
            // The deadline is an absolute time. The earlier of the two buses' deadlines wins, and
            // without one the value stays at the maximum, which leaves the timeout at -1 and the
            // sleep unlimited.
            if (sd_bus_get_timeout(bus, &t) >= 0) until = std::min(until, t);
        }
        // The stop descriptor's slot moves with the number of connected buses (1 with one bus, 2
        // with both), so its index is remembered for the check after `poll`.
        const int stop = n;
        fds[n++] = {stop_fd_, POLLIN, 0};
        fds[n++] = {news_fd_, POLLIN, 0};
        int timeout = -1;
        if (until != UINT64_MAX) {
            const uint64_t at = now_usec();
            // Rounds up to whole milliseconds: with 1500 µs left it waits 2 ms. Rounding down
            // would wake the thread too early and make it spin until the deadline. A deadline
            // already past gives 0, and the cap of a minute keeps the number within an int.
            timeout = until > at ? static_cast<int>(std::min<uint64_t>((until - at + 999) / 1000, 60000)) : 0;
        }
        while (true) {
            const int r = ::poll(fds, static_cast<nfds_t>(n), timeout);
            if (r < 0 && errno == EINTR) continue;
            return r >= 0 && !(fds[stop].revents & POLLIN);
        }
    }

    // Takes the newest snapshot, rebuilds the index from it and reports the differences. It also
    // runs after wake-ups that brought no news and then returns early, because the snapshot is the
    // one already served.
    void take_news() {
        uint64_t count = 0;
        // The signal is cleared before the snapshot is taken. A `publish` that falls between the
        // two leaves the descriptor readable again, so the worst outcome is one wake-up too many
        // and never a missed snapshot.
        [[maybe_unused]] auto n = ::read(news_fd_, &count, sizeof count);
        std::shared_ptr<const Snapshot> snap;
        {
            std::lock_guard lock(mutex_);
            snap = pending_;
        }
        if (!snap || snap == served_) return;
        // The old snapshot is kept alive in `before` until the comparison is done. The index has
        // to be rebuilt ahead of `announce`, which looks up nodes of the new snapshot in it.
        const std::shared_ptr<const Snapshot> before = std::exchange(served_, std::move(snap));
        index();
        if (a11y_.bus) announce(before.get());
    }

    // Tells readers what changed since `before`: the document's content and the caret.
    void announce(const Snapshot* before) {
        const Snapshot& now = *served_;
        // Changes of the content are recognised by the list of node ids and its order. A node that
        // keeps its id but changes its text does not count as a difference here.
        auto ids = [](const Snapshot* s) {
            std::vector<NodeId> out;
            if (s)
                for (const auto& [id, node] : s->tree.nodes) out.push_back(id);
            return out;
        };
        if (now.document && (!before || before->document != now.document || ids(before) != ids(&now))) {
            // One event on the document stands for the whole change, however many nodes differ. It
            // names the first top-level node, or the null object when the document is empty.
            const std::string path = path_of(*now.document);
            emit(path, "ChildrenChanged", "add", 0, true, now.tree.roots.empty() ? NodeId{0} : now.tree.roots[0]);
        }
        // Focus on a different document does not count as focus before, so a newly shown document
        // that already has the keyboard still gets its event.
        const bool focused_before = before && before->document == now.document && before->document_focused;
        if (now.document && now.document_focused != focused_before)
            emit(path_of(*now.document), "StateChanged", "focused", now.document_focused ? 1 : 0, false, 0);
        const auto focus = now.tree.selection ? std::optional<TextPoint>(now.tree.selection->focus) : std::nullopt;
        const auto was =
            before && before->tree.selection ? std::optional<TextPoint>(before->tree.selection->focus) : std::nullopt;
        // Without a caret, or with one that has not moved within the same node, there is nothing
        // to tell.
        if (!focus || focus == was) return;
        // The run, then the paragraph (or other text) around it.
        for (std::optional<NodeId> at = focus->node; at;) {
            // Climbs from the run to its ancestors and stops below the document. Each one with
            // text gets the caret in its own offsets: with the caret after 2 characters of a
            // paragraph's second run, and 5 characters in the first, the run reports 2 and the
            // paragraph 7.
            const auto it = objects_.find(*at);
            if (it == objects_.end() || it->second.kind != Kind::node) break;
            if (has_text(it->second)) {
                const int caret = caret_of(text_of(*at, it->second));
                if (caret >= 0) emit(path_of(*at), "TextCaretMoved", "", caret, false, 0);
            }
            if (it->second.parent_is_document) break;
            at = it->second.parent;
        }
    }

    // An object event: org.a11y.atspi.Event.Object with its detail, first number and, with
    // `reference`, a child reference (0: the null object) as its value, else 0.
    void emit(const std::string& path, const char* member, const char* detail, int number, bool reference,
              NodeId child) {
        // The fields go in the fixed order of such events: detail, two numbers, a variant and a
        // dictionary, empty here. Each step runs only if the one before succeeded, and a message
        // that could not be completed is dropped, since an event has no caller to tell.
        sd_bus_message* m = nullptr;
        if (sd_bus_message_new_signal(a11y_.bus, &m, path.c_str(), "org.a11y.atspi.Event.Object", member) < 0) return;
        int r = sd_bus_message_append(m, "sii", detail, number, 0);
        if (r >= 0 && reference) {
            // `ref` writes a bare (so) structure, so the variant around it has to be opened and
            // closed by hand.
            r = sd_bus_message_open_container(m, 'v', "(so)");
            if (r >= 0) r = child ? ref(m, child) : ref(m, std::nullopt);
            if (r >= 0) r = sd_bus_message_close_container(m);
        } else if (r >= 0) {
            r = sd_bus_message_append(m, "v", "i", 0);
        }
        if (r >= 0) r = sd_bus_message_append(m, "a{sv}", 0);
        if (r >= 0) sd_bus_send(a11y_.bus, m, nullptr);
        sd_bus_message_unref(m);
    }

    // Whether the status asks for accessibility: IsEnabled or ScreenReaderEnabled.
    bool read_status() {
        bool on = false;
        // Both properties are read and either is enough. One that cannot be read counts as off, so
        // a session without the service yields false. The value is an int because sd-bus stores a
        // D-Bus boolean in one.
        for (const char* name : {"IsEnabled", "ScreenReaderEnabled"}) {
            sd_bus_error error = SD_BUS_ERROR_NULL;
            int value = 0;
            if (sd_bus_get_property_trivial(session_.bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", name,
                                            &error, 'b', &value) >= 0)
                on = on || value != 0;
            sd_bus_error_free(&error);
        }
        return on;
    }

    static int on_status(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Bridge*>(userdata);
        const char* iface = nullptr;
        // Other interfaces of the same object send this signal too, and its first argument says
        // whose property changed. The status is then read afresh instead of being taken from the
        // signal's contents.
        if (sd_bus_message_read(m, "s", &iface) < 0 || !iface || std::string_view(iface) != "org.a11y.Status") return 0;
        self->follow_status(self->read_status());
        return 0;
    }

    // Acts only when the wish and the connection differ, so repeated signals with the same status
    // do nothing. A join that failed leaves `bus` null and is tried again at the next signal that
    // asks for it.
    void follow_status(bool on) {
        if (on && !a11y_.bus) join();
        if (!on && a11y_.bus) leave();
    }

    // Joins the accessibility bus and embeds the application in the desktop.
    void join() {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const char* address = nullptr;
        std::string where;
        if (sd_bus_call_method(session_.bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", &error,
                               &reply, "") >= 0 &&
            sd_bus_message_read(reply, "s", &address) >= 0 && address)
            where = address;
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        if (where.empty()) return;
        // The address names a message bus and not a single peer, hence `sd_bus_set_bus_client`,
        // which makes the connection introduce itself and get a unique name. A failure at one of
        // these steps drops the half-built connection so that `bus` is null again.
        if (sd_bus_new(&a11y_.bus) < 0 || sd_bus_set_address(a11y_.bus, where.c_str()) < 0 ||
            sd_bus_set_bus_client(a11y_.bus, 1) < 0 || sd_bus_start(a11y_.bus) < 0) {
            a11y_.reset();
            return;
        }
        sd_bus_set_method_call_timeout(a11y_.bus, 3'000'000);
        const char* unique = nullptr;
        // The fallback handler answers for each path below the prefix, which is why objects need
        // no registration when the snapshot changes. It is in place before the application is
        // embedded, so a reader that reacts at once finds it.
        if (sd_bus_get_unique_name(a11y_.bus, &unique) < 0 || !unique ||
            sd_bus_add_fallback(a11y_.bus, nullptr, kPathPrefix, &Bridge::on_call, this) < 0) {
            a11y_.reset();
            return;
        }
        // Readers ask the application's cache first; it holds nothing, so they ask each object.
        sd_bus_add_object(a11y_.bus, nullptr, "/org/a11y/atspi/cache", &Bridge::on_cache, nullptr);
        unique_ = unique;
        reply = nullptr;
        const char *desk_name = nullptr, *desk_path = nullptr;
        // Embedding tells the registry where the root is and returns the desktop object that is to
        // be its parent. If the call fails, the registry's own root is taken as the parent and the
        // adapter still goes on.
        if (sd_bus_call_method(a11y_.bus, "org.a11y.atspi.Registry", kRootPath, "org.a11y.atspi.Socket", "Embed",
                               &error, &reply, "(so)", unique_.c_str(), kRootPath) >= 0 &&
            sd_bus_message_read(reply, "(so)", &desk_name, &desk_path) >= 0 && desk_name && desk_path) {
            // The two strings belong to the reply, so they are copied before it is released below.
            desktop_ = {desk_name, desk_path};
        } else {
            desktop_ = {"org.a11y.atspi.Registry", kRootPath};
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        // Set only once the connection can answer. The wake-up follows it, because the frame it
        // asks for reads this flag at its end to decide whether to publish; until a snapshot
        // arrives the root has no children.
        listening_ = true;
        if (wake_) wake_();
    }

    // Goes off the bus and forgets what was served. The interface learns it from `listening_` at
    // the end of a frame; the index goes together with the snapshot its pointers lead into.
    void leave() {
        a11y_.reset();
        listening_ = false;
        served_.reset();
        objects_.clear();
    }

    // ---- the served objects ----
    // The window's root lists only the document and the controls: this adapter builds its own
    // objects from the snapshot, so the document's nodes hang under their proper parents alone and
    // no toolkit list of the root's children needs rewriting.
    void index() {
        // Cleared first because the old entries point into the snapshot that was just replaced.
        objects_.clear();
        if (!served_) return;
        const Snapshot& s = *served_;
        if (s.document) {
            Object doc;
            doc.kind = Kind::document;
            doc.parent_is_root = true;
            objects_[*s.document] = doc;
            for (const auto& [id, node] : s.tree.nodes) {
                Object o;
                o.node = &node;
                o.parent_is_document = true;
                o.parent = *s.document;
                // Nodes start as children of the document and `try_emplace` keeps the first owner
                // of an id, so a tree node cannot take the place of the document itself.
                objects_.try_emplace(id, o);
            }
            // Parents are set in a second pass, when all nodes have entries, because a child may
            // stand before or after its parent in the list. Nodes that no other node lists as a
            // child stay directly below the document.
            for (const auto& [id, node] : s.tree.nodes)
                for (const NodeId child : node.children)
                    if (auto it = objects_.find(child); it != objects_.end() && it->second.kind == Kind::node) {
                        it->second.parent = id;
                        it->second.parent_is_document = false;
                    }
        }
        // Widgets come after the document, so an id already in use keeps its earlier meaning. The
        // canvas is such a case if it is also noted as a control under the document's id.
        for (const auto& [id, node] : s.widgets) {
            Object o;
            o.kind = Kind::widget;
            o.node = &node;
            o.parent_is_root = true;
            objects_.try_emplace(id, o);
        }
        // A control inside a group (a dialog's buttons, the ribbon's tabs) hangs beneath it.
        for (const auto& [id, node] : s.widgets)
            for (const NodeId child : node.children)
                if (auto it = objects_.find(child); it != objects_.end() && it->second.kind == Kind::widget) {
                    it->second.parent = id;
                    it->second.parent_is_root = false;
                }
        widget_roots_.clear();
        // Done last, when the groups have claimed their children. The comparison of node addresses
        // lets only the entry that owns the id count, so an id that occurs twice is listed once.
        for (const auto& [id, node] : s.widgets)
            if (auto it = objects_.find(id); it != objects_.end() && it->second.kind == Kind::widget &&
                                             it->second.node == &node && it->second.parent_is_root)
                widget_roots_.push_back(id);
    }

    // The inverse of the parsing in `object_at` and `call`: id 255 becomes the prefix followed by
    // "/ff". A change of the number format has to be made in all three.
    static std::string path_of(NodeId id) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s/%llx", kPathPrefix, static_cast<unsigned long long>(id));
        return buf;
    }

    // The object a path names; none for an unknown one. The root has no id: `root` is set.
    const Object* object_at(std::string_view path, bool& root) const {
        // Tested before the number is parsed, as "root" is not a hexadecimal number and would be
        // refused there.
        root = path == kRootPath;
        static const Object kRoot{Kind::root};
        if (root) return &kRoot;
        const std::string_view prefix = kPathPrefix;
        // Demands a slash and at least one character after the prefix, so the bare prefix names no
        // object.
        if (!path.starts_with(prefix) || path.size() < prefix.size() + 2 || path[prefix.size()] != '/') return nullptr;
        const std::string hex(path.substr(prefix.size() + 1));
        char* end = nullptr;
        errno = 0;
        const unsigned long long id = std::strtoull(hex.c_str(), &end, 16);
        // The whole rest of the path must be one number that fits: an overflow sets `errno`, and
        // trailing characters, such as a further path level, leave `end` short of the end.
        if (errno || !end || *end) return nullptr;
        const auto it = objects_.find(static_cast<NodeId>(id));
        return it == objects_.end() ? nullptr : &it->second;
    }

    // The one place that defines the order of children, used for the count, the list, the child at
    // an index and the index in the parent, so these agree. The root shows the document first and
    // then the ungrouped controls. Before the first snapshot the list is empty.
    std::vector<NodeId> children(const Object& o) const {
        std::vector<NodeId> out;
        if (!served_) return out;
        if (o.kind == Kind::root) {
            if (served_->document) out.push_back(*served_->document);
            out.insert(out.end(), widget_roots_.begin(), widget_roots_.end());
        } else if (o.kind == Kind::document) {
            out = served_->tree.roots;
        } else if (o.node) {
            out = o.node->children;
        }
        return out;
    }

    // The root and the document are handled first because their `node` is null.
    unsigned role_of(const Object& o) const {
        if (o.kind == Kind::root) return 75;      // application
        if (o.kind == Kind::document) return 94;  // document text
        return atspi_role(o.node->role);
    }

    std::string name_of(const Object& o) const {
        if (o.kind == Kind::root) return "Velmarrow Dore";
        if (o.kind == Kind::document) return served_ ? served_->title : std::string();
        // A link is named by the text it shows, so its label is not consulted.
        if (o.node->role == Role::link) return link_text(*o.node);
        return o.node->label.value_or(std::string());
    }

    // Joins the values of the link's direct children without separators; children that have no
    // value add nothing.
    std::string link_text(const Node& link) const {
        std::string out;
        for (const NodeId c : link.children)
            if (const Node* n = node(c); n && n->value) out += *n->value;
        return out;
    }

    // Null for an unknown id and also for the document, whose entry carries no node.
    const Node* node(NodeId id) const {
        const auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : it->second.node;
    }

    // Decides both whether the text interface is listed and whether its calls are answered, so the
    // two cannot disagree. A control qualifies only while it has a value; document nodes qualify
    // by role even when their text is empty.
    bool has_text(const Object& o) const {
        if (o.kind == Kind::widget)
            return (o.node->role == Role::combo_box || o.node->role == Role::entry) && o.node->value;
        if (o.kind != Kind::node) return false;
        switch (o.node->role) {
        case Role::paragraph:
        case Role::heading:
        case Role::list_item:
        case Role::list_marker:
        case Role::text_run:
        case Role::link:
        case Role::cell:
            return true;
        default:
            return false;
        }
    }

    // Appends the text of a node and what lies below it, depth first in the order of the children.
    // Runs, list markers and typed fields are the leaves that carry text; other nodes only pass on
    // what their children hold.
    void gather_runs(NodeId id, const Node& n, TextView& view) const {
        if (n.role == Role::text_run || n.role == Role::list_marker || n.role == Role::combo_box ||
            n.role == Role::entry) {
            // A leaf without a value is not entered as a run at all, so a caret placed in it is
            // not found by `offset_of`.
            if (!n.value) return;
            view.run_ids.push_back(id);
            view.run_start.push_back(view.cluster.size());
            const std::string& v = *n.value;
            std::size_t byte = 0, index = 0;
            auto lengths = n.char_lengths;
            if (lengths.empty()) lengths.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(v.size(), 255)));
            for (const std::uint8_t len : lengths) {
                // Each length is the number of bytes of one cluster. One that reaches past the end
                // of the value is cut there, so the reads stay inside the string.
                const std::size_t end = std::min(v.size(), byte + len);
                // A cluster may hold several code points, which then share its index. An "e" with
                // a separate combining accent has length 3: it gives two entries, at bytes 0 and
                // 1, both with the same cluster.
                for (std::size_t b = byte; b < end;) {
                    const auto d = base::utf8::decode(v, b);
                    view.byte_at.push_back(view.text.size() + (b - byte));
                    view.cluster.emplace_back(&n, index);
                    // Advances by at least one byte, so a sequence the decoder reports with length
                    // 0 cannot keep the loop in place.
                    b += std::max<std::size_t>(d.len, 1);
                }
                view.text.append(v, byte, end - byte);
                byte = end;
                ++index;
            }
            return;
        }
        for (const NodeId c : n.children)
            if (const Node* child = node(c)) gather_runs(c, *child, view);
    }

    TextView text_of(NodeId id, const Object& o) const {
        TextView view;
        if (o.node) gather_runs(id, *o.node, view);
        // Closes `byte_at` with the end of the text, which makes the offset just past the last
        // character valid for slicing, also in an empty text.
        view.byte_at.push_back(view.text.size());
        return view;
    }

    // The caret's code point offset in an object's text, or -1 when the caret is elsewhere.
    int caret_of(const TextView& view) const {
        if (!served_ || !served_->tree.selection) return -1;
        return offset_of(view, served_->tree.selection->focus);
    }

    // The code point offset of a place in a run of the text, or -1 when the text lacks the run.
    static int offset_of(const TextView& view, const TextPoint& at) {
        // Turns a cluster index into an offset by taking the first code point at or after that
        // cluster. In a run that starts at offset 5 with three single characters, index 2 gives 7,
        // and index 3, the caret behind the last one, gives the run's end 8.
        for (std::size_t r = 0; r < view.run_ids.size(); ++r) {
            if (view.run_ids[r] != at.node) continue;
            const std::size_t end = r + 1 < view.run_start.size() ? view.run_start[r + 1] : view.cluster.size();
            for (std::size_t i = view.run_start[r]; i < end; ++i)
                if (view.cluster[i].second >= at.index) return static_cast<int>(i);
            return static_cast<int>(end);
        }
        return -1;
    }

    // The selected range of the text when both of its ends lie in it and it is not empty.
    std::optional<std::pair<int, int>> selection_of(const TextView& view) const {
        // A selection that starts or ends in another paragraph gives no range here, as one of its
        // ends is not found. The ends are sorted because the focus lies before the anchor when the
        // selection was made backwards.
        if (!served_ || !served_->tree.selection) return std::nullopt;
        const int a = offset_of(view, served_->tree.selection->anchor);
        const int f = offset_of(view, served_->tree.selection->focus);
        if (a < 0 || f < 0 || a == f) return std::nullopt;
        return std::make_pair(std::min(a, f), std::max(a, f));
    }

    // The offsets where units of a text begin, with 0 and the end: words (unit 1) from the runs'
    // word starts, lines (unit 2) where a run stands on another line than the one before.
    static std::vector<int> boundaries(const TextView& view, int unit) {
        // The cuts are ascending and without repeats, so neighbours enclose one unit. A run "go
        // home" with word starts 0 and 3 gives 0, 3, 7, which means the pieces 0 to 3 and 3 to 7.
        // An empty text gives the single cut 0.
        std::vector<int> cuts{0};
        const int count = static_cast<int>(view.cluster.size());
        if (unit == 1 || unit == 2) {
            const Node* before = nullptr;
            for (std::size_t i = 0; i < view.cluster.size(); ++i) {
                const auto [run, index] = view.cluster[i];
                const bool new_run = run != before;
                // Code points of one cluster share its index, so without this test a word that
                // begins with an accented cluster would be cut inside it.
                const bool same_cluster = i > 0 && view.cluster[i - 1] == view.cluster[i];
                bool cut = false;
                if (unit == 1 && !same_cluster) {
                    cut = new_run ||
                          std::find(run->word_starts.begin(), run->word_starts.end(), index) != run->word_starts.end();
                }
                // Runs with the same top edge count as one line. If either run has no bounds the
                // line cannot be compared, and the run starts a new one.
                if (unit == 2 && new_run && before)
                    cut = !(run->bounds && before->bounds && run->bounds->y0 == before->bounds->y0);
                if (cut && i > 0) cuts.push_back(static_cast<int>(i));
                before = run;
            }
        }
        if (cuts.back() != count) cuts.push_back(count);
        return cuts;
    }

    // Points on the screen (coordinate type 0) or in the window (1) as whole pixels.
    std::array<int, 4> pixels(const Bounds& b, unsigned coords) const {
        const double scale = served_ ? served_->pixel_scale : 1.0;
        const double ox = coords == 0 && served_ ? served_->window_x : 0,
                     oy = coords == 0 && served_ ? served_->window_y : 0;
        // A coordinate that is infinite or not a number becomes 0, since rounding it to an integer
        // has no defined result.
        auto px = [](double v) { return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0; };
        const int x = px(ox + b.x0 * scale), y = px(oy + b.y0 * scale);
        // Both edges are rounded and the size is their difference, so boxes that touch stay in
        // contact. At a scale of 1.5 the edges 1, 2 and 3 become 2, 3 and 5: widths of 1 and 2
        // with neither gap nor overlap. An inverted box gets size 0.
        return {x, y, std::max(px(ox + b.x1 * scale) - x, 0), std::max(px(oy + b.y1 * scale) - y, 0)};
    }

    std::optional<Bounds> bounds_of(const Object& o) const {
        if (o.kind == Kind::document) return served_ ? served_->document_bounds : std::nullopt;
        if (o.node) return o.node->bounds;
        return std::nullopt;
    }

    // The box of one code point of a text.
    Bounds char_bounds(const TextView& view, std::size_t i) const {
        // Positions are relative to the run's left edge and are kept per cluster, so the code
        // points of one cluster get the same box. The height is that of the run.
        const auto [run, index] = view.cluster[i];
        const Bounds b = run->bounds.value_or(Bounds{});
        if (index < run->char_positions.size() && index < run->char_widths.size()) {
            const double x = b.x0 + run->char_positions[index];
            return {x, b.y0, x + run->char_widths[index], b.y1};
        }
        // Without positions for this cluster the whole run's box is the best answer there is.
        return b;
    }

    // ---- replies ----
    int ref(sd_bus_message* r, std::optional<NodeId> id, bool root = false) const {
        // A reference is a bus name and a path. Served objects use this connection's own name; an
        // empty name with the null path means that there is no object, which is an ordinary answer
        // and not an error.
        if (root) return sd_bus_message_append(r, "(so)", unique_.c_str(), kRootPath);
        if (!id) return sd_bus_message_append(r, "(so)", "", kNullPath);
        return sd_bus_message_append(r, "(so)", unique_.c_str(), path_of(*id).c_str());
    }

    int parent_ref(sd_bus_message* r, const Object& o) const {
        // Above the root stands the desktop, an object of another program, so its bus name comes
        // from the embedding and not from `unique_`.
        if (o.kind == Kind::root)
            return sd_bus_message_append(r, "(so)", desktop_.first.c_str(), desktop_.second.c_str());
        if (o.parent_is_root) return ref(r, std::nullopt, true);
        return ref(r, o.parent);
    }

    // Has to match what `answer` and `property` accept, since readers choose their calls by this
    // list. The same tests of role, value and range are repeated there.
    std::vector<std::string> interfaces(const Object& o) const {
        std::vector<std::string> out{kAccessible};
        if (o.kind == Kind::root) {
            out.emplace_back(kApplication);
            return out;
        }
        out.emplace_back(kComponent);
        if (has_text(o)) out.emplace_back(kText);
        if (o.node && o.node->role == Role::image) out.emplace_back(kImage);
        if (o.node && o.node->range) out.emplace_back(kValue);
        if (o.node && o.node->role == Role::table) out.emplace_back(kTable);
        if (o.node && o.node->role == Role::cell) out.emplace_back(kTableCell);
        return out;
    }

    std::vector<std::pair<std::string, std::string>> attributes(const Object& o) const {
        // The root and the document have no node and so no attributes. For other objects a field
        // that is not set is left out, so a reader can tell an unknown value from 0.
        std::vector<std::pair<std::string, std::string>> out;
        if (!o.node) return out;
        const Node& n = *o.node;
        if (n.level) out.emplace_back("level", std::to_string(*n.level));
        if (n.row_count) out.emplace_back("rowcount", std::to_string(*n.row_count));
        if (n.column_count) out.emplace_back("colcount", std::to_string(*n.column_count));
        if (n.row_index) out.emplace_back("rowindex", std::to_string(*n.row_index));
        if (n.column_index) out.emplace_back("colindex", std::to_string(*n.column_index));
        if (n.url) out.emplace_back("href", *n.url);
        if (n.rtl) out.emplace_back("text-direction", *n.rtl ? "rtl" : "ltr");
        return out;
    }

    std::array<unsigned, 2> states(const Object& o) const {
        std::array<unsigned, 2> bits{0, 0};
        // State 41 goes to word 41 / 32 = 1 and bit 41 % 32 = 9. The shift is done on an unsigned
        // value so that bit 31 can be set too.
        auto set = [&bits](unsigned s) { bits[s / 32] |= 1u << (s % 32); };
        if (!(o.node && o.node->disabled)) {
            set(kStateEnabled);
            set(kStateSensitive);
        }
        set(kStateVisible);
        set(kStateShowing);
        if (o.kind == Kind::document) {
            if (served_ && served_->document_focused) set(kStateFocused);
            set(kStateFocusable);
            set(kStateEditable);
            set(kStateMultiLine);
        }
        // `kStateCheckable` is set further down by role even when the control is not checked,
        // which lets a reader say "not checked" instead of nothing.
        if (o.kind == Kind::widget) {
            set(kStateFocusable);
            if (o.node->checked) set(kStateChecked);
            if (o.node->role == Role::page_tab || o.node->role == Role::list_item) set(kStateSelectable);
            if (o.node->selected) set(kStateSelected);
            if (o.node->editable) set(kStateEditable);
            if (o.node->role == Role::check_box || o.node->role == Role::radio_button ||
                o.node->role == Role::check_menu_item)
                set(kStateCheckable);
            if (o.node->role == Role::dialog) set(kStateModal);
        }
        return bits;
    }

    // Appends a property's value as a variant; false for a property the object lacks.
    bool property(sd_bus_message* r, NodeId id, const Object& o, std::string_view iface, std::string_view name) const {
        // Writes the type and the value as one variant. A failed write gives the same false as an
        // unknown property, and `answer` then throws the reply away or fills in an empty string.
        auto variant = [&](const char* type, auto&&... v) { return sd_bus_message_append(r, "v", type, v...) >= 0; };
        if (iface == kAccessible) {
            if (name == "Name") return variant("s", name_of(o).c_str());
            if (name == "Description" || name == "HelpText") return variant("s", "");
            if (name == "Locale") return variant("s", "");
            if (name == "AccessibleId") return variant("s", "");
            if (name == "ChildCount") return variant("i", static_cast<int>(children(o).size()));
            if (name == "Parent") {
                if (sd_bus_message_open_container(r, 'v', "(so)") < 0 || parent_ref(r, o) < 0) return false;
                return sd_bus_message_close_container(r) >= 0;
            }
            return false;
        }
        if (iface == kApplication && o.kind == Kind::root) {
            if (name == "ToolkitName") return variant("s", "quirewell");
            if (name == "Version") return variant("s", "0.7.3");
            if (name == "AtspiVersion") return variant("s", "2.1");
            if (name == "Id") return variant("i", app_id_);
            return false;
        }
        if (iface == kText && has_text(o)) {
            // The text is gathered anew for each request, so nothing kept here can go stale when
            // the snapshot changes.
            const TextView view = text_of(id, o);
            if (name == "CharacterCount") return variant("i", static_cast<int>(view.cluster.size()));
            if (name == "CaretOffset") return variant("i", caret_of(view));
            return false;
        }
        if (iface == kTable && o.node && o.node->role == Role::table) {
            if (name == "NRows") return variant("i", static_cast<int>(o.node->row_count.value_or(0)));
            if (name == "NColumns") return variant("i", static_cast<int>(o.node->column_count.value_or(0)));
            if (name == "NSelectedRows" || name == "NSelectedColumns") return variant("i", 0);
            if (name == "Caption" || name == "Summary") {
                if (sd_bus_message_open_container(r, 'v', "(so)") < 0 || ref(r, std::nullopt) < 0) return false;
                return sd_bus_message_close_container(r) >= 0;
            }
            return false;
        }
        if (iface == kTableCell && o.node && o.node->role == Role::cell) {
            if (name == "RowSpan" || name == "ColumnSpan") return variant("i", 1);
            if (name == "Position")
                return variant("(ii)", static_cast<int>(o.node->row_index.value_or(0)),
                               static_cast<int>(o.node->column_index.value_or(0)));
            if (name == "Table") {
                // A cell's parent is its row and the row's parent is the table, so the table is
                // two steps up. If the row is not in the index the null object is given.
                const auto row = objects_.find(o.parent);
                if (sd_bus_message_open_container(r, 'v', "(so)") < 0) return false;
                if ((row != objects_.end() ? ref(r, row->second.parent) : ref(r, std::nullopt)) < 0) return false;
                return sd_bus_message_close_container(r) >= 0;
            }
            return false;
        }
        if (iface == kImage && o.node && o.node->role == Role::image) {
            if (name == "ImageDescription") return variant("s", o.node->label.value_or("").c_str());
            if (name == "ImageLocale") return variant("s", "");
            return false;
        }
        if (iface == kValue && o.node && o.node->range) {
            const Range& v = *o.node->range;
            if (name == "CurrentValue") return variant("d", v.value);
            if (name == "MinimumValue") return variant("d", v.minimum);
            if (name == "MaximumValue") return variant("d", v.maximum);
            if (name == "MinimumIncrement") return variant("d", 0.0);
            if (name == "Text") return variant("s", o.node->value.value_or("").c_str());
            return false;
        }
        return false;
    }

    // The names that `GetAll` walks through. A property added to `property` must be added here as
    // well, or readers that fetch all of them at once will not see it. An interface not known here
    // gives an empty list.
    static const std::vector<std::string_view>& property_names(std::string_view iface) {
        static const std::vector<std::string_view> acc{"Name",   "Description",  "Parent",  "ChildCount",
                                                       "Locale", "AccessibleId", "HelpText"};
        static const std::vector<std::string_view> app{"ToolkitName", "Version", "AtspiVersion", "Id"};
        static const std::vector<std::string_view> text{"CharacterCount", "CaretOffset"};
        static const std::vector<std::string_view> image{"ImageDescription", "ImageLocale"};
        static const std::vector<std::string_view> table{"NRows",   "NColumns", "NSelectedRows", "NSelectedColumns",
                                                         "Caption", "Summary"};
        static const std::vector<std::string_view> cell{"RowSpan", "ColumnSpan", "Position", "Table"};
        static const std::vector<std::string_view> value{"MinimumValue", "MaximumValue", "MinimumIncrement",
                                                         "CurrentValue", "Text"};
        static const std::vector<std::string_view> none;
        if (iface == kAccessible) return acc;
        if (iface == kApplication) return app;
        if (iface == kText) return text;
        if (iface == kImage) return image;
        if (iface == kTable) return table;
        if (iface == kTableCell) return cell;
        if (iface == kValue) return value;
        return none;
    }

    static int on_cache(sd_bus_message* m, void*, sd_bus_error*) {
        const char* member = sd_bus_message_get_member(m);
        if (!member || std::string_view(member) != "GetItems") return 0;
        sd_bus_message* r = nullptr;
        if (sd_bus_message_new_method_return(m, &r) < 0) return -ENOMEM;
        // The array is opened and closed at once, but its element type is still needed: the
        // receiver checks the signature even of an empty array.
        int ok = sd_bus_message_open_container(r, 'a', "((so)(so)(so)iiassusau)");
        if (ok >= 0) ok = sd_bus_message_close_container(r);
        if (ok >= 0) ok = sd_bus_send(nullptr, r, nullptr);
        sd_bus_message_unref(r);
        // A positive result tells sd-bus that the message is dealt with. The 0 returned above for
        // other members leaves the message to the handlers that come after this one.
        return ok < 0 ? ok : 1;
    }

    static int on_call(sd_bus_message* m, void* userdata, sd_bus_error* error) {
        return static_cast<Bridge*>(userdata)->call(m, error);
    }

    // Finds the object, prepares the reply and lets `answer` fill it. The object pointer stays
    // valid throughout, because the index changes only in `take_news` and `leave`, and neither
    // runs while a call is being answered.
    int call(sd_bus_message* m, sd_bus_error* error) {
        const char* path_c = sd_bus_message_get_path(m);
        const char* iface_c = sd_bus_message_get_interface(m);
        const char* member_c = sd_bus_message_get_member(m);
        if (!path_c || !member_c) return 0;
        bool root = false;
        const Object* o = object_at(path_c, root);
        if (!o) return sd_bus_error_set(error, "org.freedesktop.DBus.Error.UnknownObject", "no such object");
        NodeId id = 0;
        // `object_at` returns the object but not its id, so the number is read again from a path
        // already known to be well formed. The root keeps id 0, which is not looked up.
        if (!root) {
            const std::string_view p(path_c);
            id = static_cast<NodeId>(
                std::strtoull(std::string(p.substr(std::string_view(kPathPrefix).size() + 1)).c_str(), nullptr, 16));
        }
        const std::string_view iface = iface_c ? iface_c : "", member = member_c;
        sd_bus_message* r = nullptr;
        if (sd_bus_message_new_method_return(m, &r) < 0) return -ENOMEM;
        const int done = answer(m, r, id, *o, iface, member, error);
        // A reply that may be half written is released without being sent. Returning the negative
        // result makes sd-bus send the error instead, so the caller is not left waiting for its
        // timeout.
        if (done <= 0) {
            sd_bus_message_unref(r);
            if (done == 0 && !sd_bus_error_is_set(error))
                return sd_bus_error_setf(error, "org.freedesktop.DBus.Error.UnknownMethod", "no method %s.%s",
                                         iface_c ? iface_c : "", member_c);
            return done < 0 ? done : -EINVAL;
        }
        const int sent = sd_bus_send(nullptr, r, nullptr);
        sd_bus_message_unref(r);
        return sent < 0 ? sent : 1;
    }

    // Fills the reply; 1 answered, 0 unknown, negative on failure.
    int answer(sd_bus_message* m, sd_bus_message* r, NodeId id, const Object& o, std::string_view iface,
               std::string_view member, sd_bus_error* error) {
        // The append functions may return 0 on success, which here would read as "unknown method",
        // so each non-negative result becomes 1.
        auto ok = [](int v) { return v < 0 ? v : 1; };
        if (iface == kProperties) {
            const char *pi = nullptr, *pn = nullptr;
            if (member == "Get") {
                if (sd_bus_message_read(m, "ss", &pi, &pn) < 0) return -EINVAL;
                if (!property(r, id, o, pi, pn))
                    return sd_bus_error_setf(error, "org.freedesktop.DBus.Error.UnknownProperty", "no property %s", pn);
                return 1;
            }
            if (member == "GetAll") {
                if (sd_bus_message_read(m, "s", &pi) < 0) return -EINVAL;
                if (sd_bus_message_open_container(r, 'a', "{sv}") < 0) return -ENOMEM;
                for (const std::string_view name : property_names(pi)) {
                    if (sd_bus_message_open_container(r, 'e', "sv") < 0) return -ENOMEM;
                    if (sd_bus_message_append(r, "s", std::string(name).c_str()) < 0) return -ENOMEM;
                    // An entry of the dictionary needs a value once its key is written. A property
                    // that the object lacks therefore gets an empty string, and the reply stays
                    // well formed.
                    if (!property(r, id, o, pi, name) && sd_bus_message_append(r, "v", "s", "") < 0) return -ENOMEM;
                    if (sd_bus_message_close_container(r) < 0) return -ENOMEM;
                }
                return ok(sd_bus_message_close_container(r));
            }
            if (member == "Set") {
                // `Id` is the property that gets stored: the registry numbers the applications by
                // writing it, and `property` gives the number back.
                if (sd_bus_message_read(m, "ss", &pi, &pn) >= 0 && std::string_view(pn) == "Id") {
                    int v = 0;
                    if (sd_bus_message_read(m, "v", "i", &v) >= 0) app_id_ = v;
                }
                return 1;
            }
            return 0;
        }
        // D-Bus allows a call without an interface name. Such a call is looked up among the
        // members of the accessible interface.
        if (iface == kAccessible || iface.empty()) {
            if (member == "GetChildren") {
                if (sd_bus_message_open_container(r, 'a', "(so)") < 0) return -ENOMEM;
                for (const NodeId c : children(o))
                    if (ref(r, c) < 0) return -ENOMEM;
                return ok(sd_bus_message_close_container(r));
            }
            if (member == "GetChildAtIndex") {
                int i = 0;
                if (sd_bus_message_read(m, "i", &i) < 0) return -EINVAL;
                const auto list = children(o);
                // An index outside the list, negative ones included, gives the null object and not
                // an error. The sign is tested before the conversion, which would turn -1 into a
                // huge number.
                return ok(i >= 0 && static_cast<std::size_t>(i) < list.size() ? ref(r, list[std::size_t(i)])
                                                                              : ref(r, std::nullopt));
            }
            if (member == "GetIndexInParent") {
                int index = -1;
                if (o.kind != Kind::root) {
                    Object parent;
                    parent.kind = o.parent_is_root ? Kind::root : (o.parent_is_document ? Kind::document : Kind::node);
                    if (parent.kind == Kind::node) parent.node = node(o.parent);
                    const auto list = children(parent);
                    for (std::size_t i = 0; i < list.size(); ++i)
                        if (list[i] == id) index = static_cast<int>(i);
                }
                return ok(sd_bus_message_append(r, "i", index));
            }
            if (member == "GetRelationSet") {
                if (sd_bus_message_open_container(r, 'a', "(ua(so))") < 0) return -ENOMEM;
                return ok(sd_bus_message_close_container(r));
            }
            if (member == "GetRole") return ok(sd_bus_message_append(r, "u", role_of(o)));
            if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
                const std::string name = o.kind == Kind::root       ? "application"
                                         : o.kind == Kind::document ? "document text"
                                                                    : std::string(role_name(o.node->role));
                return ok(sd_bus_message_append(r, "s", name.c_str()));
            }
            if (member == "GetState") {
                const auto bits = states(o);
                return ok(sd_bus_message_append(r, "au", 2, bits[0], bits[1]));
            }
            if (member == "GetAttributes") {
                if (sd_bus_message_open_container(r, 'a', "{ss}") < 0) return -ENOMEM;
                for (const auto& [k, v] : attributes(o))
                    if (sd_bus_message_append(r, "{ss}", k.c_str(), v.c_str()) < 0) return -ENOMEM;
                return ok(sd_bus_message_close_container(r));
            }
            if (member == "GetApplication") return ok(ref(r, std::nullopt, true));
            if (member == "GetInterfaces") {
                if (sd_bus_message_open_container(r, 'a', "s") < 0) return -ENOMEM;
                for (const auto& name : interfaces(o))
                    if (sd_bus_message_append(r, "s", name.c_str()) < 0) return -ENOMEM;
                return ok(sd_bus_message_close_container(r));
            }
            if (!iface.empty()) return 0;
        }
        if (iface == kApplication) {
            if (member == "GetLocale") return ok(sd_bus_message_append(r, "s", ""));
            if (member == "GetApplicationBusAddress") return ok(sd_bus_message_append(r, "s", ""));
            return 0;
        }
        if (iface == kComponent && o.kind != Kind::root) {
            // An object without bounds is treated as an empty box at the origin, so the geometry
            // calls still get a reply of the right shape.
            const auto b = bounds_of(o).value_or(Bounds{});
            if (member == "GetExtents") {
                unsigned coords = 0;
                if (sd_bus_message_read(m, "u", &coords) < 0) return -EINVAL;
                const auto p = pixels(b, coords);
                return ok(sd_bus_message_append(r, "(iiii)", p[0], p[1], p[2], p[3]));
            }
            if (member == "GetPosition" || member == "GetSize") {
                unsigned coords = 0;
                // Only the position takes a coordinate type as its argument. Reading one for
                // `GetSize` would fail, as that message has no body.
                if (member == "GetPosition" && sd_bus_message_read(m, "u", &coords) < 0) return -EINVAL;
                const auto p = pixels(b, coords);
                return ok(member == "GetPosition" ? sd_bus_message_append(r, "ii", p[0], p[1])
                                                  : sd_bus_message_append(r, "ii", p[2], p[3]));
            }
            if (member == "Contains") {
                int x = 0, y = 0;
                unsigned coords = 0;
                if (sd_bus_message_read(m, "iiu", &x, &y, &coords) < 0) return -EINVAL;
                const auto p = pixels(b, coords);
                // The right and bottom edges do not belong to the box: with x 10 and width 5 the
                // pixels 10 to 14 are inside. A point on the border between two neighbours thus
                // lies in one of them only, and an empty box contains nothing.
                const bool in = x >= p[0] && x < p[0] + p[2] && y >= p[1] && y < p[1] + p[3];
                return ok(sd_bus_message_append(r, "b", in));
            }
            if (member == "GetAccessibleAtPoint") return ok(ref(r, std::nullopt));
            if (member == "GetLayer") return ok(sd_bus_message_append(r, "u", 3u));  // widget layer
            if (member == "GetMDIZOrder") return ok(sd_bus_message_append(r, "n", int16_t{0}));
            // These requests are answered with false, which tells the reader that nothing was
            // moved, focused or scrolled.
            if (member == "GrabFocus" || member == "SetExtents" || member == "SetPosition" || member == "SetSize" ||
                member == "ScrollTo" || member == "ScrollToPoint")
                return ok(sd_bus_message_append(r, "b", false));
            if (member == "GetAlpha") return ok(sd_bus_message_append(r, "d", 1.0));
            return 0;
        }
        if (iface == kText && has_text(o)) return text_call(m, r, id, o, member);
        if (iface == kTable && o.node && o.node->role == Role::table) return table_call(m, r, *o.node, member);
        if (iface == kImage && o.node && o.node->role == Role::image) {
            const auto b = bounds_of(o).value_or(Bounds{});
            unsigned coords = 0;
            if (member == "GetImageExtents") {
                if (sd_bus_message_read(m, "u", &coords) < 0) return -EINVAL;
                const auto p = pixels(b, coords);
                return ok(sd_bus_message_append(r, "(iiii)", p[0], p[1], p[2], p[3]));
            }
            if (member == "GetImagePosition") {
                if (sd_bus_message_read(m, "u", &coords) < 0) return -EINVAL;
                const auto p = pixels(b, coords);
                return ok(sd_bus_message_append(r, "ii", p[0], p[1]));
            }
            if (member == "GetImageSize") {
                const auto p = pixels(b, 1);
                return ok(sd_bus_message_append(r, "ii", p[2], p[3]));
            }
            return 0;
        }
        return 0;
    }

    // The cell node at a row and a grid column of a table; none when the window does not hold it.
    std::optional<NodeId> cell_at(const Node& table, int row, int column) const {
        // The rows are searched by the index they carry and not by their place in the list,
        // because a table that runs over many pages may have only some of its rows in the tree. A
        // row or cell without an index does not match.
        for (const NodeId r : table.children) {
            const Node* rn = node(r);
            if (!rn || rn->row_index != std::optional<unsigned>(unsigned(row))) continue;
            for (const NodeId c : rn->children)
                if (const Node* cn = node(c); cn && cn->column_index == std::optional<unsigned>(unsigned(column)))
                    return c;
        }
        return std::nullopt;
    }

    int table_call(sd_bus_message* m, sd_bus_message* r, const Node& table, std::string_view member) const {
        auto ok = [](int v) { return v < 0 ? v : 1; };
        // At least one column, because the column count is used as a divisor below.
        const int columns = std::max(1, static_cast<int>(table.column_count.value_or(1)));
        int a = 0, b = 0;
        if (member == "GetAccessibleAt" || member == "GetIndexAt" || member == "GetRowExtentAt" ||
            member == "GetColumnExtentAt") {
            if (sd_bus_message_read(m, "ii", &a, &b) < 0) return -EINVAL;
            if (member == "GetAccessibleAt")
                return ok(a >= 0 && b >= 0 ? ref(r, cell_at(table, a, b)) : ref(r, std::nullopt));
            // Cells are numbered row by row. With 4 columns the cell at row 2, column 3 has index
            // 2 * 4 + 3 = 11, and the calls below lead back from it: 11 / 4 = 2 and 11 % 4 = 3.
            if (member == "GetIndexAt") return ok(sd_bus_message_append(r, "i", a * columns + b));
            return ok(sd_bus_message_append(r, "i", 1));
        }
        if (member == "GetRowAtIndex" || member == "GetColumnAtIndex") {
            if (sd_bus_message_read(m, "i", &a) < 0) return -EINVAL;
            const int v = a < 0 ? -1 : member == "GetRowAtIndex" ? a / columns : a % columns;
            return ok(sd_bus_message_append(r, "i", v));
        }
        if (member == "GetSelectedRows" || member == "GetSelectedColumns") {
            if (sd_bus_message_open_container(r, 'a', "i") < 0) return -ENOMEM;
            return ok(sd_bus_message_close_container(r));
        }
        return 0;
    }

    // Answers the text calls from one view of the text gathered at the start, so the offsets and
    // the pieces within a reply fit together. Requests to change the caret or the selection are
    // answered with false.
    int text_call(sd_bus_message* m, sd_bus_message* r, NodeId id, const Object& o, std::string_view member) const {
        auto ok = [](int v) { return v < 0 ? v : 1; };
        const TextView view = text_of(id, o);
        const int count = static_cast<int>(view.cluster.size());
        auto clamp = [count](int i) { return std::clamp(i, 0, count); };
        auto slice = [&](int a, int b) {
            a = clamp(a);
            // A negative end means the end of the text, so 0 and -1 ask for all of it. Other
            // offsets are brought into the range, and ends given in reverse are swapped, which
            // keeps the length passed to `substr` from wrapping around.
            b = b < 0 ? count : clamp(b);
            if (b < a) std::swap(a, b);
            return view.text.substr(view.byte_at[std::size_t(a)],
                                    view.byte_at[std::size_t(b)] - view.byte_at[std::size_t(a)]);
        };
        if (member == "GetText") {
            int a = 0, b = 0;
            if (sd_bus_message_read(m, "ii", &a, &b) < 0) return -EINVAL;
            return ok(sd_bus_message_append(r, "s", slice(a, b).c_str()));
        }
        if (member == "GetCharacterAtOffset") {
            int a = 0;
            if (sd_bus_message_read(m, "i", &a) < 0) return -EINVAL;
            // The offset is tested against `count` and not against `byte_at`, whose last entry is
            // the end of the text, where there is nothing to decode. Outside the text the answer
            // is 0.
            const int cp = a >= 0 && a < count
                               ? static_cast<int>(base::utf8::decode(view.text, view.byte_at[std::size_t(a)]).cp)
                               : 0;
            return ok(sd_bus_message_append(r, "i", cp));
        }
        if (member == "GetCharacterExtents") {
            int a = 0;
            unsigned coords = 0;
            if (sd_bus_message_read(m, "iu", &a, &coords) < 0) return -EINVAL;
            const Bounds b = a >= 0 && a < count ? char_bounds(view, std::size_t(a)) : Bounds{};
            const auto p = pixels(b, coords);
            return ok(sd_bus_message_append(r, "iiii", p[0], p[1], p[2], p[3]));
        }
        if (member == "GetRangeExtents") {
            int a = 0, b = 0;
            unsigned coords = 0;
            if (sd_bus_message_read(m, "iiu", &a, &b, &coords) < 0) return -EINVAL;
            std::optional<Bounds> all;
            // The box grows to enclose every character of the range, so one that spans two lines
            // covers both. The ends may come in either order, and the parts outside the text are
            // ignored.
            for (int i = clamp(std::min(a, b)); i < clamp(std::max(a, b)); ++i) {
                const Bounds c = char_bounds(view, std::size_t(i));
                all = all ? Bounds{std::min(all->x0, c.x0), std::min(all->y0, c.y0), std::max(all->x1, c.x1),
                                   std::max(all->y1, c.y1)}
                          : c;
            }
            const auto p = pixels(all.value_or(Bounds{}), coords);
            return ok(sd_bus_message_append(r, "iiii", p[0], p[1], p[2], p[3]));
        }
        if (member == "GetOffsetAtPoint") {
            int x = 0, y = 0;
            unsigned coords = 0;
            if (sd_bus_message_read(m, "iiu", &x, &y, &coords) < 0) return -EINVAL;
            int found = -1;
            for (int i = 0; i < count && found < 0; ++i) {
                const auto p = pixels(char_bounds(view, std::size_t(i)), coords);
                // A character counts as at least one pixel wide and high, so one without a width
                // of its own can still be hit. The first match wins, and -1 means that no
                // character is there.
                if (x >= p[0] && x < p[0] + std::max(p[2], 1) && y >= p[1] && y < p[1] + std::max(p[3], 1)) found = i;
            }
            return ok(sd_bus_message_append(r, "i", found));
        }
        if (member == "GetTextAtOffset" || member == "GetTextBeforeOffset" || member == "GetTextAfterOffset" ||
            member == "GetStringAtOffset") {
            int a = 0;
            unsigned kind = 0;
            if (sd_bus_message_read(m, "iu", &a, &kind) < 0) return -EINVAL;
            // The unit: characters, words (from the runs' word starts), lines (runs side by side) or
            // the whole text. Boundary kinds 1-2 and granularity 1 are words, 5-6 and 3 lines.
            const bool string = member == "GetStringAtOffset";
            const int unit = string ? (kind == 0   ? 0
                                       : kind == 1 ? 1
                                       : kind == 3 ? 2
                                                   : 3)
                                    : (kind == 0                ? 0
                                       : kind <= 2              ? 1
                                       : kind == 5 || kind == 6 ? 2
                                                                : 3);
            // Single characters need no cuts; `piece` works them out directly, without a walk over
            // the text.
            const std::vector<int> cuts = unit == 0 ? std::vector<int>{} : boundaries(view, unit);
            auto piece = [&](int at) -> std::pair<int, int> {
                if (unit == 0) return {clamp(at), clamp(at + 1)};
                at = clamp(at);
                // The second condition gives the offset at the very end of the text to the last
                // piece, so a caret behind the last word still reads that word. With the cuts 0,
                // 3, 7 both 4 and 7 give the piece 3 to 7.
                for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
                    if (at < cuts[k + 1] || k + 2 == cuts.size()) return {cuts[k], cuts[k + 1]};
                return {0, count};
            };
            auto [from, to] = piece(a);
            // The neighbour is the piece around the offset just before this one starts. With the
            // cuts 0, 3, 7 and offset 4, the piece begins at 3, so offset 2 is looked up and gives
            // 0 to 3. At the start of the text the result is empty.
            if (member == "GetTextBeforeOffset") std::tie(from, to) = from > 0 ? piece(from - 1) : std::pair{0, 0};
            // The mirror case: the end of a piece is the first offset of the next one. Behind the
            // last piece the result is empty and placed at the end of the text.
            if (member == "GetTextAfterOffset") std::tie(from, to) = to < count ? piece(to) : std::pair{count, count};
            return ok(sd_bus_message_append(r, "sii", slice(from, to).c_str(), from, to));
        }
        if (member == "GetNSelections") return ok(sd_bus_message_append(r, "i", selection_of(view) ? 1 : 0));
        if (member == "GetSelection") {
            int which = 0;
            if (sd_bus_message_read(m, "i", &which) < 0) return -EINVAL;
            // There is at most one selection, so only number 0 can have a range; other numbers get
            // 0 and 0, the same as with no selection.
            const auto range = which == 0 ? selection_of(view) : std::nullopt;
            return ok(sd_bus_message_append(r, "ii", range ? range->first : 0, range ? range->second : 0));
        }
        if (member == "GetAttributes" || member == "GetAttributeRun") {
            int a = 0;
            if (sd_bus_message_read(m, "i", &a) < 0) return -EINVAL;
            // An empty set of attributes, said to hold from 0 to the end, makes the whole text one
            // run, so a reader that steps from run to run finishes after a single call.
            if (sd_bus_message_open_container(r, 'a', "{ss}") < 0 || sd_bus_message_close_container(r) < 0)
                return -ENOMEM;
            return ok(sd_bus_message_append(r, "ii", 0, count));
        }
        if (member == "GetDefaultAttributes" || member == "GetDefaultAttributeSet") {
            if (sd_bus_message_open_container(r, 'a', "{ss}") < 0) return -ENOMEM;
            return ok(sd_bus_message_close_container(r));
        }
        if (member == "GetAttributeValue") return ok(sd_bus_message_append(r, "s", ""));
        if (member == "SetCaretOffset" || member == "AddSelection" || member == "RemoveSelection" ||
            member == "SetSelection" || member == "ScrollSubstringTo" || member == "ScrollSubstringToPoint")
            return ok(sd_bus_message_append(r, "b", false));
        return 0;
    }

    std::function<void()> wake_;
    // Written by the adapter thread and read by the others. It guards no further data, as
    // snapshots travel under `mutex_`, so relaxed reads are enough.
    std::atomic<bool> listening_{false};
    std::mutex mutex_;
    std::shared_ptr<const Snapshot> pending_;  // under mutex_
    int stop_fd_ = -1, news_fd_ = -1;
    std::thread thread_;
    // The thread's own.
    BusRef session_, a11y_;
    // This connection's name on the accessibility bus, assigned anew with each join. It is part of
    // every reference to a served object.
    std::string unique_;
    // Bus name and path of the root's parent.
    std::pair<std::string, std::string> desktop_;
    int app_id_ = 0;
    // The snapshot that replies are built from. It owns the nodes to which `objects_` points, so
    // the two are replaced together.
    std::shared_ptr<const Snapshot> served_;
    std::unordered_map<NodeId, Object> objects_;
    std::vector<NodeId> widget_roots_;  // the controls in no group, in drawing order
};

}  // namespace

// The numbers are fixed by the protocol and independent of the order of `Role`. The switch has no
// default, so a compiler that warns about missing cases points out a role added later; a value
// outside the enumeration gives 0, the invalid role.
static unsigned atspi_role(Role role) {
    switch (role) {
    case Role::document:
        return 94;
    case Role::paragraph:
        return 73;
    case Role::heading:
        return 83;
    case Role::list:
        return 31;
    case Role::list_item:
        return 32;
    case Role::list_marker:
        return 116;  // static text
    case Role::text_run:
        return 116;
    case Role::link:
        return 88;
    case Role::image:
        return 27;
    case Role::table:
        return 55;
    case Role::row:
        return 90;
    case Role::cell:
        return 56;
    case Role::button:
        return 43;
    case Role::toggle_button:
        return 62;
    case Role::dialog:
        return 16;
    case Role::page_tab_list:
        return 38;
    case Role::page_tab:
        return 37;
    case Role::combo_box:
        return 11;
    case Role::check_box:
        return 7;
    case Role::radio_button:
        return 44;
    case Role::entry:
        return 79;
    case Role::password_text:
        return 40;
    case Role::menu:
        return 33;
    case Role::menu_item:
        return 35;
    case Role::check_menu_item:
        return 8;
    case Role::panel:
        return 39;
    case Role::status_bar:
        return 54;
    case Role::tool_bar:
        return 63;
    case Role::label:
        return 29;
    case Role::slider:
        return 51;
    case Role::unknown:
        return 67;
    }
    return 0;
}

static std::shared_ptr<Outlet> start_atspi(std::function<void()> wake) {
    return std::make_shared<Bridge>(std::move(wake));
}

// The state is created once and kept by later calls, while the outlet is replaced. Dropping the
// last reference to an earlier outlet stops its thread and waits for it. `wake` is called on the
// adapter thread, so it must be fit for that.
void listen(ZuvaApp& app, std::function<void()> wake) {
    if (!app.a11y) app.a11y = std::make_shared<State>();
    app.a11y->outlet = start_atspi(std::move(wake));
}

}  // namespace quirewell::interface::a11y
