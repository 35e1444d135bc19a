#include "xml/tree.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "xml/limits.hpp"
#include "xml/reader.hpp"

namespace quirewell::xml {

namespace {

using namespace limits;

template <class Table>
std::optional<std::string_view> search(const Table& table, std::string_view uri) {
    for (const auto& [prefix, ns] : table)
        if (ns == uri) return prefix;
    return std::nullopt;
}

std::optional<std::string_view> fixed_prefix(std::string_view uri) {
    if (auto p = search(names::body_namespaces, uri)) return p;
    if (auto p = search(names::package_namespaces, uri)) return p;
    if (auto p = search(names::strict_namespaces, uri)) return p;
    return search(names::alias_namespaces, uri);
}

std::string qualify(std::string_view prefix, std::string_view local) {
    std::string out;
    out.reserve(prefix.size() + 1 + local.size());
    out.append(prefix).push_back(':');
    out.append(local);
    return out;
}

// The name of an element or attribute given how its prefix resolved.
// The canonical prefixes of the namespaces one parse has met, most recent first: a document
// names a handful of namespaces many thousand times.
class PrefixCache {
public:
    std::string_view prefix(std::string_view uri, const Bindings& extra) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == uri) {
                if (i > 0) std::swap(entries_[i], entries_[0]);
                return entries_[0].second;
            }
        auto found = canonical_prefix(uri, extra);
        std::string_view p = found ? *found : std::string_view("?");
        if (entries_.size() < kSize) entries_.emplace_back();
        std::rotate(entries_.begin(), entries_.end() - 1, entries_.end());
        entries_[0] = {std::string(uri), p};
        return p;
    }

private:
    static constexpr std::size_t kSize = 8;
    std::vector<std::pair<std::string, std::string_view>> entries_;
};

// Prefixes of namespaces no table knows, kept below extension elements: the document's own
// prefix unless a table or another such namespace has it, else "ns1", "ns2", ...
class ForeignPrefixes {
public:
    ForeignPrefixes() { given_.reserve(kMax); }

    std::string_view prefix(std::string_view uri, std::string_view wanted, const Bindings& extra) {
        for (const auto& [u, p] : given_)
            if (u == uri) return p;
        if (given_.size() >= kMax) return "?";
        // Namespaces that markup-compatibility requirements name have their own prefixes.
        if (auto known = search(names::requirement_namespaces, uri)) wanted = *known;
        std::string p = taken(wanted, extra, uri) ? std::string() : std::string(wanted);
        for (std::size_t n = 1; p.empty(); ++n)
            if (std::string c = "ns" + std::to_string(n); !taken(c, extra, uri)) p = std::move(c);
        given_.emplace_back(std::string(uri), std::move(p));
        return given_.back().second;
    }

private:
    static constexpr std::size_t kMax = 64;

    static bool valid_name(std::string_view p) {
        auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
        if (p.empty() || p.size() > 32 || !letter(p[0])) return false;
        return std::all_of(p.begin(), p.end(),
                           [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; });
    }
    // Whether `p` cannot name `uri`: not a plain name, or a table's or another namespace's prefix.
    bool taken(std::string_view p, const Bindings& extra, std::string_view uri) const {
        if (!valid_name(p) || p == "xml" || p == "xmlns") return true;
        auto in = [&](const auto& table) {
            return std::any_of(table.begin(), table.end(),
                               [&](const auto& b) { return b.first == p && b.second != uri; });
        };
        if (in(extra) || in(names::body_namespaces) || in(names::package_namespaces) || in(names::strict_namespaces) ||
            in(names::alias_namespaces) || in(names::requirement_namespaces))
            return true;
        return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.second == p; });
    }

    // (uri, prefix); reserved once, so that the prefixes handed out stay where they are.
    std::vector<std::pair<std::string, std::string>> given_;
};

// How names of unknown namespaces are given: dropped ("?"), or kept with their declarations.
struct Foreign {
    ForeignPrefixes* prefixes = nullptr;                                         // null: dropped
    std::vector<std::pair<std::string_view, std::string_view>>* used = nullptr;  // (prefix, uri) to declare
};

std::string canonical_name(std::string_view raw, const Resolved& ns, const Bindings& extra, PrefixCache& cache,
                           const Foreign& foreign = {}) {
    std::size_t colon = raw.find(':');
    std::string_view local_raw = colon == std::string_view::npos ? raw : raw.substr(colon + 1);
    std::string local = utf8_lossy(local_raw);
    if (ns.state != NsState::Bound) return local;
    std::string_view p = cache.prefix(ns.uri, extra);
    if (p == "?" && foreign.prefixes) {
        std::string_view wanted = colon == std::string_view::npos ? std::string_view() : raw.substr(0, colon);
        p = foreign.prefixes->prefix(ns.uri, wanted, extra);
        if (p != "?") {
            auto& used = *foreign.used;
            if (std::none_of(used.begin(), used.end(), [&](const auto& u) { return u.first == p; }))
                used.emplace_back(p, ns.uri);
        }
    }
    return qualify(p, local);
}

// Splits at Unicode white space into non-empty tokens.
std::vector<std::string_view> split_unicode_space(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < s.size();) {
        auto d = base::utf8::decode(s, i);
        bool space = base::is_white_space(d.cp);
        if (space && start != std::string_view::npos) {
            out.push_back(s.substr(start, i - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = i;
        }
        i += d.len;
    }
    if (start != std::string_view::npos) out.push_back(s.substr(start));
    return out;
}

std::string rewrite_requires(std::string_view value, const Reader& reader) {
    auto tokens = split_unicode_space(value);
    if (tokens.size() > kMaxRequirementTokens) return "?";
    for (auto t : tokens)
        if (t.size() > kMaxRequirementToken) return "?";
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::string_view prefix = tokens[i].substr(0, tokens[i].find(':'));
        auto r = reader.resolve_prefix(prefix);
        if (i) out.push_back(' ');
        out.append(r.state == NsState::Bound ? requirement_prefix(r.uri) : std::string_view("?"));
    }
    return out;
}

void deep_text_into(const El& e, std::string& out, int depth) {
    for (const Node& n : e.nodes) {
        if (const auto* t = n.text()) {
            out += *t;
        } else if (depth < kMaxTreeDepth) {
            deep_text_into(*n.el(), out, depth + 1);
        }
    }
}

const El* find_in(const El& e, std::string_view name, int depth) {
    // `depth` is the level of e's children below the starting element.
    if (depth > kMaxTreeDepth + 1) return nullptr;
    for (const Node& n : e.nodes) {
        const El* c = n.el();
        if (!c) continue;
        if (c->name == name) return c;
        if (const El* f = find_in(*c, name, depth + 1)) return f;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string_view> canonical_prefix(std::string_view uri, const Bindings& extra) {
    if (auto p = search(extra, uri)) return p;
    return fixed_prefix(uri);
}

std::string_view requirement_prefix(std::string_view uri) {
    if (auto p = fixed_prefix(uri)) return *p;
    if (auto p = search(names::requirement_namespaces, uri)) return *p;
    return "?";
}

Attrs body_ns() {
    Attrs out;
    out.reserve(names::body_namespaces.size() + 1);
    for (const auto& [prefix, uri] : names::body_namespaces)
        out.emplace_back(qualify("xmlns", prefix), std::string(uri));
    out.emplace_back("mc:Ignorable", std::string(names::body_ignorable));
    return out;
}

std::optional<std::string> utf16_to_utf8(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool little;
    if (b(0) == 0xFF && b(1) == 0xFE)
        little = true;
    else if (b(0) == 0xFE && b(1) == 0xFF)
        little = false;
    else
        return std::nullopt;
    std::size_t units = (bytes.size() - 2) / 2;
    auto unit = [&](std::size_t k) -> char32_t {
        std::size_t i = 2 + 2 * k;
        return little ? (char32_t(b(i + 1)) << 8 | b(i)) : (char32_t(b(i)) << 8 | b(i + 1));
    };
    std::string out;
    out.reserve(units * 2);
    for (std::size_t k = 0; k < units; ++k) {
        char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            char32_t lo = unit(k + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                base::utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++k;
                continue;
            }
        }
        base::utf8::append(out, (u >= 0xD800 && u <= 0xDFFF) ? char32_t(0xFFFD) : u);
    }
    return out;
}

namespace {

// Canonical names of raw names met in one namespace scope: a document spells a few hundred names
// many thousand times. Entries of an older scope are never returned.
class NameCache {
public:
    const std::string* find(std::string_view raw) const {
        const Slot& s = slots_[slot(raw)];
        return s.scope == scope_ && std::string_view(s.raw) == raw ? &s.name : nullptr;
    }
    const std::string& put(std::string_view raw, std::string name) {
        Slot& s = slots_[slot(raw)];
        s.scope = scope_;
        s.raw.assign(raw);  // a copy: comparing with the name's first place in the text would miss the cache
        s.name = std::move(name);
        return s.name;
    }
    // The namespace bindings changed: forget every entry.
    void new_scope() { ++scope_; }

private:
    struct Slot {
        std::uint64_t scope = 0;
        std::string raw;
        std::string name;
    };
    static constexpr std::size_t kSlots = 512;
    // From the length and the first and last eight bytes: names of one vocabulary differ there.
    static std::size_t slot(std::string_view raw) {
        std::uint64_t head = 0, tail = 0;
        const std::size_t n = raw.size();
        std::memcpy(&head, raw.data(), n < 8 ? n : 8);
        if (n > 8) std::memcpy(&tail, raw.data() + n - 8, 8);
        std::uint64_t h = (head * 0x9E3779B97F4A7C15u) ^ (tail * 0xC2B2AE3D27D4EB4Fu) ^ n;
        return static_cast<std::size_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9u >> 55) % kSlots;
    }
    std::uint64_t scope_ = 1;
    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

// Whether an attribute value stands as written: ASCII without references, tabs or line ends.
bool plain_value(std::string_view raw) {
    for (char ch : raw)
        if (static_cast<unsigned char>(ch) >= 0x80 || ch == '&' || ch == '\t' || ch == '\n' || ch == '\r') return false;
    return true;
}

// Emptied attribute and child lists kept for new elements, by their capacity: a document read a
// block at a time makes and drops the same small lists many thousand times.
class Spares {
public:
    template <class List>
    List take(std::size_t n) {
        auto& bucket = buckets<List>(n);
        List out;
        if (n <= kMaxCapacity && !bucket.empty()) {
            out = std::move(bucket.back());
            bucket.pop_back();
        } else {
            out.reserve(n);
        }
        return out;
    }
    template <class List>
    void keep(List&& list) {
        const std::size_t cap = list.capacity();
        if (cap == 0 || cap > kMaxCapacity) return;
        auto& bucket = buckets<List>(cap);
        if (bucket.size() >= kMaxKept) return;
        list.clear();
        bucket.push_back(std::move(list));
    }

private:
    static constexpr std::size_t kMaxCapacity = 16;
    static constexpr std::size_t kMaxKept = 4096;
    template <class List>
    std::vector<List>& buckets(std::size_t cap) {
        auto& all = [&]() -> auto& {
            if constexpr (std::is_same_v<List, Attrs>)
                return attrs_;
            else
                return nodes_;
        }
        ();
        return all[cap <= kMaxCapacity ? cap : 0];
    }
    std::array<std::vector<Attrs>, kMaxCapacity + 1> attrs_;
    std::array<std::vector<std::vector<Node>>, kMaxCapacity + 1> nodes_;
};

bool declares_namespace(std::string_view attr_name) { return attr_name == "xmlns" || attr_name.starts_with("xmlns:"); }

}  // namespace

// Builds elements from the events of one document. Its first `floor` open elements are entered:
// they keep no children; each child of the innermost one is handed out when complete.
class TreeBuilder {
public:
    TreeBuilder(std::string_view bytes, const Bindings& extra, std::string_view keep_foreign_below)
        : extra_(extra), keep_foreign_below_(keep_foreign_below), reader_(decoded(bytes)) {}

    // Reads on to the start of the next child of the innermost entered element (at the start of
    // the document: the root) and gives it with its attributes; null when that element ends
    // (it is then closed) or the document ends.
    XmlResult<El*> start() {
        while (true) {
            if (empty_pending_) {
                empty_pending_ = false;
                leave();
                return nullptr;
            }
            if (ended_) return nullptr;
            auto ev = QW_TRY(reader_.next());
            switch (ev.kind) {
            case EventKind::Start:
            case EventKind::Empty:
                QW_TRY(open(ev));
                return &stack_.back();
            case EventKind::End:
                if (!stack_.empty()) {
                    leave();
                    return nullptr;
                }
                break;
            case EventKind::Text:
            case EventKind::Ref:
                // Character data directly in an entered element is not kept, but must decode.
                if (auto fault = utf8_fault(ev.content); fault && !stack_.empty())
                    return std::unexpected(XmlError::malformed("cannot decode input using UTF-8: " + *fault));
                break;
            case EventKind::Eof:
                if (stack_.empty()) {
                    if (!root_seen_) return std::unexpected(XmlError::malformed("no root element"));
                    ended_ = true;
                    return nullptr;
                }
                at_eof_ = true;
                leave();
                return nullptr;
            default:
                break;
            }
        }
    }

    // The element `start` gave, completed with everything below it.
    XmlResult<El> finish() {
        if (empty_pending_) {
            empty_pending_ = false;
            close_scope(stack_.size());
            return pop();
        }
        const std::size_t level = stack_.size();
        while (true) {
            if (at_eof_) {
                while (stack_.size() > level) attach(pop());
                return pop();
            }
            auto ev = QW_TRY(reader_.next());
            switch (ev.kind) {
            case EventKind::Start:
            case EventKind::Empty:
                QW_TRY(open(ev));
                if (empty_pending_) {
                    empty_pending_ = false;
                    close_scope(stack_.size());
                    attach(pop());
                }
                break;
            case EventKind::End:
                close_scope(stack_.size());
                if (stack_.size() == level) return pop();
                attach(pop());
                break;
            case EventKind::Text:
                if (auto fault = utf8_fault(ev.content))
                    return std::unexpected(XmlError::malformed("cannot decode input using UTF-8: " + *fault));
                push_text(ev.content);
                break;
            case EventKind::CData:
                push_text(utf8_lossy(ev.content));
                break;
            case EventKind::Ref: {
                if (auto fault = utf8_fault(ev.content))
                    return std::unexpected(XmlError::malformed("cannot decode input using UTF-8: " + *fault));
                if (auto c = predefined_entity(ev.content)) {
                    push_text(std::string_view(&*c, 1));
                } else if (auto cp = char_ref(ev.content)) {
                    push_text(base::utf8::encode(*cp));
                }
                break;
            }
            case EventKind::Eof:
                at_eof_ = true;
                break;
            default:
                break;
            }
        }
    }

    // The element `start` gave becomes the innermost entered element.
    void enter() { ++floor_; }

    // Takes back an element once read: the lists of its elements serve those parsed next.
    void recycle(El&& done) { harvest(done, 0); }

    // Whether the document has ended (every element closed).
    bool ended() const { return ended_; }

private:
    static constexpr std::size_t kNone = std::size_t(-1);

    std::string_view decoded(std::string_view bytes) {
        if (auto t = utf16_to_utf8(bytes)) {
            transcoded_ = std::move(*t);
            return transcoded_;
        }
        if (bytes.size() >= 3 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        return bytes;
    }

    // The innermost entered element ends.
    void leave() {
        close_scope(stack_.size());
        (void)pop();
        --floor_;
        if (stack_.empty()) ended_ = true;
    }

    // A start or empty-element tag: its element pushed.
    XmlResult<void> open(const Event& ev) {
        if (++count_ > kMaxElements) return std::unexpected(XmlError::limit("too many XML elements"));
        root_seen_ = true;
        El e = make_element(ev.content);
        if (ev.kind == EventKind::Start) {
            if (stack_.size() >= kMaxOpenElements) return std::unexpected(XmlError::limit("XML nesting too deep"));
            if (keep_from_ == kNone && !keep_foreign_below_.empty() && e.name == keep_foreign_below_)
                keep_from_ = stack_.size();
        } else {
            empty_pending_ = true;
        }
        stack_.push_back(std::move(e));
        starts_.push_back(children_.size());
        return {};
    }

    // The innermost open element, closed: its children moved into it at their final size.
    El pop() {
        El done = std::move(stack_.back());
        stack_.pop_back();
        std::size_t from = starts_.back();
        starts_.pop_back();
        if (children_.size() > from) {
            done.nodes = spares_.take<std::vector<Node>>(children_.size() - from);
            std::move(children_.begin() + std::ptrdiff_t(from), children_.end(), std::back_inserter(done.nodes));
            children_.erase(children_.begin() + std::ptrdiff_t(from), children_.end());
        }
        if (stack_.size() == keep_from_) keep_from_ = kNone;
        return done;
    }
    void attach(El e) { children_.emplace_back(std::move(e)); }
    void push_text(std::string_view t) {
        if (children_.size() > starts_.back())
            if (auto* s = std::get_if<std::string>(&children_.back().value)) {
                s->append(t);
                return;
            }
        children_.emplace_back(std::string(t));
    }

    // The scope of the element at `depth` (1 for the root) ends: names resolve as before it.
    void close_scope(std::size_t depth) {
        if (!declaring_.empty() && declaring_.back() == depth) {
            declaring_.pop_back();
            names_.new_scope();
            attr_names_.new_scope();
        }
    }

    template <class Resolve>
    const std::string& cached(NameCache& cache, std::string_view raw, const Resolve& resolve) {
        if (const std::string* hit = cache.find(raw)) return *hit;
        return cache.put(raw, canonical_name(raw, resolve(), extra_, prefixes_));
    }

    El make_element(std::string_view raw) {
        // Namespace declarations of this element apply to its own names.
        const bool declaring = reader_.declares();
        if (declaring) {
            declaring_.push_back(stack_.size() + 1);
            names_.new_scope();
            attr_names_.new_scope();
        }
        declare_.clear();
        Foreign foreign;
        if (keep_from_ != kNone) foreign = {&foreign_prefixes_, &declare_};
        auto element_ns = [&] { return reader_.element_ns(); };
        El e(foreign.prefixes ? canonical_name(raw, element_ns(), extra_, prefixes_, foreign)
                              : cached(names_, raw, element_ns));
        if (!keep_foreign_below_.empty() && keep_from_ == kNone && e.name == keep_foreign_below_)
            foreign = {&foreign_prefixes_, &declare_};
        if (!reader_.attrs().empty()) e.attrs = spares_.take<Attrs>(reader_.attrs().size());
        const bool choice = e.name == "mc:Choice";
        for (const auto& a : reader_.attrs()) {
            if (declaring && declares_namespace(a.name)) continue;
            auto resolve = [&] {
                std::size_t colon = a.name.find(':');
                return colon == std::string_view::npos ? Resolved{} : reader_.resolve_prefix(a.name.substr(0, colon));
            };
            std::string name = foreign.prefixes ? canonical_name(a.name, resolve(), extra_, prefixes_, foreign)
                                                : cached(attr_names_, a.name, resolve);
            if (plain_value(a.value) && !(choice && name == "Requires")) {
                e.attrs.emplace_back(std::move(name), a.value);
                continue;
            }
            auto value = normalize_attr_value(a.value);
            std::string v = value ? std::move(*value) : utf8_lossy(a.value);
            if (choice && name == "Requires") v = rewrite_requires(v, reader_);
            e.attrs.emplace_back(std::move(name), std::move(v));
        }
        for (const auto& [p, uri] : declare_) e.attrs.emplace_back(qualify("xmlns", p), std::string(uri));
        return e;
    }

    const Bindings& extra_;
    std::string_view keep_foreign_below_;
    std::string transcoded_;
    Reader reader_;
    std::vector<El> stack_;               // open elements
    std::vector<std::size_t> starts_;     // per open element: where its children begin in children_
    std::vector<Node> children_;          // children of the open elements, innermost last
    std::vector<std::size_t> declaring_;  // depths of open elements that declare namespaces
    std::size_t floor_ = 0;
    std::size_t count_ = 0;
    bool empty_pending_ = false;  // the top of the stack came from an empty-element tag
    bool root_seen_ = false;
    bool at_eof_ = false;
    bool ended_ = false;
    PrefixCache prefixes_;
    NameCache names_, attr_names_;
    // Below the first open element named `keep_foreign_below` (its index in the stack), unknown
    // namespaces keep their prefixes.
    std::size_t keep_from_ = kNone;
    ForeignPrefixes foreign_prefixes_;
    Spares spares_;

    void harvest(El& e, std::size_t depth) {
        if (depth < kMaxOpenElements)
            for (Node& n : e.nodes)
                if (El* c = n.el()) harvest(*c, depth + 1);
        spares_.keep(std::move(e.nodes));
        spares_.keep(std::move(e.attrs));
    }
    std::vector<std::pair<std::string_view, std::string_view>> declare_;
};

XmlResult<El> parse_ns(std::string_view bytes, const Bindings& extra, std::string_view keep_foreign_below) {
    TreeBuilder builder(bytes, extra, keep_foreign_below);
    El* root = QW_TRY(builder.start());
    if (!root) return std::unexpected(XmlError::malformed("no root element"));
    return builder.finish();
}

struct ElementStream::State {
    Bindings extra;
    TreeBuilder builder;
    State(std::string_view bytes, Bindings e, std::string_view keep)
        : extra(std::move(e)), builder(bytes, extra, keep) {}
};

ElementStream::ElementStream(std::string_view bytes, Bindings extra, std::string_view keep_foreign_below)
    : state_(std::make_unique<State>(bytes, std::move(extra), keep_foreign_below)) {}
ElementStream::~ElementStream() = default;
ElementStream::ElementStream(ElementStream&&) noexcept = default;

XmlResult<const El*> ElementStream::start() {
    El* e = QW_TRY(state_->builder.start());
    return e;
}
XmlResult<El> ElementStream::finish() { return state_->builder.finish(); }
void ElementStream::recycle(El&& done) { state_->builder.recycle(std::move(done)); }
void ElementStream::enter() { state_->builder.enter(); }

bool operator==(const El& a, const El& b) { return a.name == b.name && a.attrs == b.attrs && a.nodes == b.nodes; }

El& El::push(El child) {
    nodes.emplace_back(std::move(child));
    return *nodes.back().el();
}

void El::push_text(std::string_view t) {
    if (!nodes.empty()) {
        if (auto* s = std::get_if<std::string>(&nodes.back().value)) {
            s->append(t);
            return;
        }
    }
    nodes.emplace_back(std::string(t));
}

std::optional<std::string_view> El::attr(std::string_view n) const {
    // One pass: the first of the whole name wins, else the first whose name is what follows the
    // whole name's last colon (such a name holds no colon itself).
    const std::string* fallback = nullptr;
    for (const auto& [k, v] : attrs) {
        if (k.size() == n.size()) {
            if (k == n) return std::string_view(v);
        } else if (!fallback && k.size() < n.size() && n[n.size() - k.size() - 1] == ':' && n.ends_with(k) &&
                   k.find(':') == std::string::npos) {
            fallback = &v;
        }
    }
    if (fallback) return std::string_view(*fallback);
    return std::nullopt;
}

std::string El::text() const {
    std::string out;
    for (const Node& n : nodes)
        if (const auto* t = n.text()) out += *t;
    return out;
}

std::string El::deep_text() const {
    std::string out;
    deep_text_into(*this, out, 0);
    return out;
}

const El* El::child(std::string_view n) const {
    for (const Node& node : nodes)
        if (const El* e = node.el(); e && e->name == n) return e;
    return nullptr;
}

std::optional<std::string_view> El::child_val(std::string_view n) const {
    const El* c = child(n);
    return c ? c->attr("w:val") : std::nullopt;
}

std::vector<const El*> El::children(std::string_view n) const {
    std::vector<const El*> out;
    for (const Node& node : nodes)
        if (const El* e = node.el(); e && e->name == n) out.push_back(e);
    return out;
}

std::vector<const El*> El::els() const {
    std::vector<const El*> out;
    for (const Node& node : nodes)
        if (const El* e = node.el()) out.push_back(e);
    return out;
}

const El* El::find(std::string_view n) const { return find_in(*this, n, 1); }

std::string_view El::local() const {
    std::size_t c = name.rfind(':');
    return c == std::string::npos ? std::string_view(name) : std::string_view(name).substr(c + 1);
}

}  // namespace quirewell::xml
