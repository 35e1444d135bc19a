// The document: pages, document information and XMP metadata, bookmarks, link annotations,
// the structure tree, fonts written at the end, the cross-reference table and the trailer.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "base/siphash.hpp"
#include "base/thread_entry.hpp"
#include "pdf/writer/font_embed.hpp"
#include "pdf/writer/state.hpp"
#include "pdf/writer/syntax.hpp"

namespace quirewell::pdf::writer {

using syntax::num;

void side_by_side(std::size_t count, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    auto take = [&] {
        for (std::size_t i = next++; i < count; i = next++) job(i);
    };
    const unsigned processors = std::thread::hardware_concurrency();
    const std::size_t helpers = std::min<std::size_t>(count, processors > 2 ? std::min(processors - 2, 4u) : 0);
    base::HelperFailure failure;
    std::vector<std::jthread> pool;
    for (std::size_t w = 1; w < helpers; ++w) pool.emplace_back([&] { failure.run(take); });
    failure.run(take);
    pool.clear();
    failure.rethrow();
}

namespace {

std::string ref(int n) { return std::to_string(n) + " 0 R"; }

void append_int(std::string& out, int n) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end);
}

// `ref(n)` appended.
void append_ref(std::string& out, int n) {
    append_int(out, n);
    out += " 0 R";
}

float page_side(float v) { return std::isfinite(v) ? std::clamp(v, 3.0f, 14400.0f) : 612.0f; }

std::string resources_dict(const Resources& r) {
    std::string res = "<<";
    auto section = [&](const char* key, const std::map<std::string, int>& m) {
        if (m.empty()) return;
        res += std::string(" /") + key + " <<";
        for (const auto& [n, obj] : m) res += " /" + n + " " + ref(obj);
        res += " >>";
    };
    section("Font", r.font);
    section("XObject", r.xobject);
    section("ExtGState", r.extgstate);
    section("Pattern", r.pattern);
    res += " >>";
    return res;
}

// The date and time in UTC as "D:YYYYMMDDHHmmSS+00'00'" (document information) or ISO 8601 (XMP).
std::string date_text(const DateTime& d, bool iso) {
    char buf[64];
    std::snprintf(buf, sizeof buf, iso ? "%04d-%02d-%02dT%02d:%02d:%02d+00:00" : "D:%04d%02d%02d%02d%02d%02d+00'00'",
                  std::clamp(d.year, 0, 9999), std::clamp(d.month, 1, 12), std::clamp(d.day, 1, 31),
                  std::clamp(d.hour, 0, 23), std::clamp(d.minute, 0, 59), std::clamp(d.second, 0, 59));
    return buf;
}

std::string join(const std::vector<std::string>& v, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? std::string(sep) : std::string()) + v[i];
    return out;
}

std::string xmp(const Metadata& m) {
    using syntax::xml;
    std::string x =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "<dc:format>application/pdf</dc:format>\n";
    auto alt = [&](const char* el, const std::string& v) {
        x += std::string("<") + el + "><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml(v) + "</rdf:li></rdf:Alt></" +
             el + ">\n";
    };
    if (m.title) alt("dc:title", *m.title);
    if (!m.authors.empty()) {
        x += "<dc:creator><rdf:Seq>";
        for (const auto& a : m.authors) x += "<rdf:li>" + xml(a) + "</rdf:li>";
        x += "</rdf:Seq></dc:creator>\n";
    }
    if (m.subject) alt("dc:description", *m.subject);
    if (!m.keywords.empty()) {
        x += "<dc:subject><rdf:Bag>";
        for (const auto& k : m.keywords) x += "<rdf:li>" + xml(k) + "</rdf:li>";
        x += "</rdf:Bag></dc:subject>\n";
        x += "<pdf:Keywords>" + xml(join(m.keywords, ", ")) + "</pdf:Keywords>\n";
    }
    if (m.language) x += "<dc:language><rdf:Bag><rdf:li>" + xml(*m.language) + "</rdf:li></rdf:Bag></dc:language>\n";
    if (m.producer) x += "<pdf:Producer>" + xml(*m.producer) + "</pdf:Producer>\n";
    if (m.creator) x += "<xmp:CreatorTool>" + xml(*m.creator) + "</xmp:CreatorTool>\n";
    if (m.created) x += "<xmp:CreateDate>" + date_text(*m.created, true) + "</xmp:CreateDate>\n";
    x += "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

}  // namespace

namespace {

// The body is made at its size: it is kept until the file is put together.
std::string stream_body(std::string_view dict, std::string_view data, bool compress) {
    std::string packed;
    bool filtered = false;
    if (compress) {
        packed = syntax::deflate(data);
        if (!packed.empty() || data.empty()) {
            filtered = true;
            data = packed;
        }
    }
    constexpr std::string_view kFilter = "/Filter /FlateDecode ", kStream = " >>\nstream\n", kEnd = "\nendstream";
    const std::string length = std::to_string(data.size());
    std::string body;
    body.reserve(3 + (dict.empty() ? 0 : dict.size() + 1) + (filtered ? kFilter.size() : 0) + 8 + length.size() +
                 kStream.size() + data.size() + kEnd.size());
    body += "<< ";
    if (!dict.empty()) {
        body += dict;
        body += ' ';
    }
    if (filtered) body += kFilter;
    body += "/Length ";
    body += length;
    body += kStream;
    body += data;
    body += kEnd;
    return body;
}

// The structure elements of a tagged document, numbered in the order of the tree (an element
// before the elements below it) from `first`, with their bodies made from the tree when asked
// for.
class TagBodies {
public:
    TagBodies(const DocState& s, int first) : s_(s), first_(first) {}

    // Whether object `index` (0-based) is one of the elements.
    bool holds(std::size_t index) const {
        return s_.tags && index + 1 >= std::size_t(first_) &&
               index + 1 - std::size_t(first_) < s_.tags->elements.size();
    }

    // The body of the element that is object `index`; `top` is the Document element.
    std::string body(std::size_t index, int top) const {
        const FlatTagTree& t = *s_.tags;
        const std::size_t k = index + 1 - std::size_t(first_);
        const FlatTagTree::Element& e = t.elements[k];
        const std::span<const Mcid> marks(t.marks.data() + e.marks, e.marks_end - e.marks);
        // The element's page is that of its first marked content: content there is named by its
        // number alone, content on other pages by a reference that names its page.
        std::optional<std::size_t> page;
        for (const Mcid& m : marks)
            if (m.page < s_.pages.size()) {
                page = m.page;
                break;
            }
        // Made in one string: a long document has tens of thousands of elements, each made twice
        // (for the file's identifier and for the file).
        std::string body = "<< /Type /StructElem /S /";
        body.reserve(96 + 16 * marks.size());
        switch (e.kind) {
        case TagElement::Kind::P:
            body += 'P';
            break;
        case TagElement::Kind::H:
            body += 'H';
            append_int(body, std::clamp(int(e.level), 1, 6));
            break;
        case TagElement::Kind::Div:
            body += "Div";
            break;
        case TagElement::Kind::Figure:
            body += "Figure";
            break;
        case TagElement::Kind::Document:
            body += "Document";
            break;
        }
        const int parent = e.parent == FlatTagTree::kTop ? top : first_ + int(e.parent);
        body += " /P ";
        append_ref(body, parent);
        if (page) {
            body += " /Pg ";
            append_ref(body, s_.pages[*page].ref);
        }
        body += " /K [";
        for (const Mcid& m : marks) {
            if (m.page >= s_.pages.size()) continue;
            if (m.page == page) {
                append_int(body, m.id);
                body += ' ';
            } else {
                body += "<< /Type /MCR /Pg ";
                append_ref(body, s_.pages[m.page].ref);
                body += " /MCID ";
                append_int(body, m.id);
                body += " >> ";
            }
        }
        // The elements below it follow it directly; those right below it name it.
        for (std::size_t j = k + 1; j < t.elements.size() && below(j, k); ++j)
            if (t.elements[j].parent == k) {
                append_ref(body, first_ + int(j));
                body += ' ';
            }
        body += ']';
        if (const std::string* title = t.title(k)) body += " /T " + syntax::text(*title);
        if (const std::string* alt = t.alt(k)) body += " /Alt " + syntax::text(*alt);
        body += " >>";
        return body;
    }

private:
    // Whether element j stands below element k (k < j).
    bool below(std::size_t j, std::size_t k) const {
        std::uint32_t p = s_.tags->elements[j].parent;
        while (p != FlatTagTree::kTop && p > k) p = s_.tags->elements[p].parent;
        return p == k;
    }
    const DocState& s_;
    int first_ = 0;
};

}  // namespace

void DocState::stream(int r, std::string_view dict, std::string_view data, bool compress) {
    set(r, stream_body(dict, data, compress));
}

void DocState::stream_later(int r, std::string dict, std::string data, bool compress) {
    const bool big = compress && data.size() >= kBigStream;
    later.add(
        r, [dict = std::move(dict), data = std::move(data), compress] { return stream_body(dict, data, compress); },
        big);
}

Spill::~Spill() {
    if (fd_ >= 0) ::close(fd_);
}

bool Spill::open() {
    if (off_ || folder_.empty()) return false;
    if (fd_ < 0) {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        off_ = fd_ < 0;
    }
    return fd_ >= 0;
}

bool Spill::keep(int ref, std::string& body) {
    if (body.size() > UINT32_MAX || !open()) return false;
    if (!kept_.empty() && kept_.back().ref > ref) sorted_ = false;
    kept_.push_back(
        {ref, body.find("\nstream\n") != std::string::npos, std::uint32_t(body.size()), written_ + waiting_.size()});
    waiting_ += body;
    std::string().swap(body);
    if (waiting_.size() >= kWriteAt) write_waiting();
    return true;
}

void Spill::write_waiting() {
    std::size_t done = 0;
    while (!off_ && done < waiting_.size()) {
        const ssize_t n = ::pwrite(fd_, waiting_.data() + done, waiting_.size() - done, off_t(written_ + done));
        if (n > 0)
            done += std::size_t(n);
        else if (n == 0 || errno != EINTR)
            off_ = true;  // what waits stays in memory, and so do the bodies after it
    }
    if (off_) return;
    written_ += waiting_.size();
    waiting_.clear();
}

const Spill::Kept* Spill::find(int ref) const {
    if (kept_.empty()) return nullptr;
    if (!sorted_) {
        std::stable_sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.ref < b.ref; });
        sorted_ = true;
    }
    auto it = std::lower_bound(kept_.begin(), kept_.end(), ref, [](const Kept& k, int r) { return k.ref < r; });
    return it != kept_.end() && it->ref == ref ? &*it : nullptr;
}

bool Spill::holds_stream(int ref) const {
    const Kept* k = find(ref);
    return k && k->stream;
}

bool Spill::read(int ref, std::string& into) const {
    const Kept* k = find(ref);
    if (!k) return false;
    if (k->at >= written_) {
        into.assign(waiting_, std::size_t(k->at - written_), k->size);
        return true;
    }
    into.resize(k->size);
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, off_t(k->at + done));
        if (n > 0)
            done += std::size_t(n);
        else if (n == 0 || errno != EINTR)
            return false;
    }
    return true;
}

Document::Document(Settings settings) : s_(std::make_unique<DocState>()), surface_(*this) {
    s_->settings = settings;
    s_->catalog = s_->alloc();
    s_->pages_ref = s_->alloc();
}

Document::~Document() = default;

void Document::spill_to(std::string folder) {
    if (folder.empty()) return;
    s_->spill.use(std::move(folder));
    s_->later.keep_with([&spill = s_->spill](int ref, std::string& body) { return spill.keep(ref, body); });
}

void Document::set_metadata(Metadata metadata) { s_->metadata = std::move(metadata); }
void Document::set_outline(std::vector<OutlineNode> outline) { s_->outline = std::move(outline); }
void Document::set_tag_tree(TagTree tree) {
    if (!s_->settings.tagged) return;
    FlatTagTree flat;
    flat.language = std::move(tree.language);
    std::function<void(TagElement&, std::uint32_t)> add = [&](TagElement& e, std::uint32_t parent) {
        const auto me = std::uint32_t(flat.elements.size());
        FlatTagTree::Element& f = flat.elements.emplace_back();
        f.kind = e.kind;
        f.level = std::uint8_t(std::clamp(e.level, 0, 7));
        f.parent = parent;
        if (e.title) flat.titles.push_back({me, *e.title});
        if (e.alt) flat.alts.push_back({me, *e.alt});
        f.marks = std::uint32_t(flat.marks.size());
        for (const auto& n : e.children)
            if (const Mcid* m = std::get_if<Mcid>(&n)) flat.marks.push_back(*m);
        f.marks_end = std::uint32_t(flat.marks.size());
        for (auto& n : e.children)
            if (auto* child = std::get_if<TagElement>(&n)) add(*child, me);
    };
    for (auto& n : tree.children)
        if (auto* e = std::get_if<TagElement>(&n)) add(*e, FlatTagTree::kTop);
    s_->tags = std::move(flat);
}

void Document::set_tag_tree(FlatTagTree tree) {
    if (!s_->settings.tagged) return;
    // An element above one that comes before it, and marks beyond the list, are not taken.
    const auto marks = std::uint32_t(std::min<std::size_t>(tree.marks.size(), UINT32_MAX));
    for (std::size_t k = 0; k < tree.elements.size(); ++k) {
        FlatTagTree::Element& e = tree.elements[k];
        if (e.parent != FlatTagTree::kTop && e.parent >= k) e.parent = FlatTagTree::kTop;
        e.marks_end = std::min(e.marks_end, marks);
        e.marks = std::min(e.marks, e.marks_end);
    }
    // Texts in the order of their elements (the first given for an element stands), none for an
    // element the tree does not have.
    for (auto* texts : {&tree.titles, &tree.alts}) {
        std::stable_sort(texts->begin(), texts->end(),
                         [](const auto& a, const auto& b) { return a.element < b.element; });
        auto end = std::unique(texts->begin(), texts->end(),
                               [](const auto& a, const auto& b) { return a.element == b.element; });
        end = std::find_if(texts->begin(), end, [&](const auto& t) { return t.element >= tree.elements.size(); });
        texts->erase(end, texts->end());
    }
    s_->tags = std::move(tree);
}

Surface& Document::start_page(float w, float h) {
    if (s_->page_open) finish_page();
    PageRec p;
    p.ref = s_->alloc();
    p.w = page_side(w);
    p.h = page_side(h);
    s_->pages.push_back(std::move(p));
    s_->page_open = true;
    s_->layers.assign(1, Layer{});
    s_->layers[0].ops = "1 0 0 -1 0 " + num(s_->pages.back().h) + " cm\n";
    s_->frames.clear();
    s_->ctm = {1, 0, 0, 1, 0, 0};
    s_->fill.reset();
    s_->stroke.reset();
    s_->tagged.clear();
    return surface_;
}

void Document::add_link(Link link) {
    if (!s_->pages.empty()) s_->links.push_back({s_->pages.size() - 1, std::move(link)});
}

void Document::finish_streams() {
    s_->later.finish([&s = *s_](int r, std::string body) { s.set(r, std::move(body)); });
    syntax::let_go_compressor();
}

void Document::finish_page() {
    DocState& s = *s_;
    if (!s.page_open) return;
    while (!s.tagged.empty()) surface_.end_tagged();
    while (!s.frames.empty()) surface_.pop();
    s.end_text();
    PageRec& p = s.pages.back();
    p.contents = s.alloc();
    s.stream_later(p.contents, "", std::move(s.layers[0].ops), s.settings.compress);
    p.resources = s.alloc();
    s.set(p.resources, resources_dict(s.layers[0].res));
    s.layers.clear();
    s.page_open = false;
}

namespace {

// An object stream: its objects, its number, where its bodies start after their numbers and
// offsets, and what it holds (compressed, once packed).
struct ObjStm {
    std::size_t n = 0, number = 0, first = 0;
    std::string data;
};

// Object streams compressed one after another, in the order they are added, on one helper thread
// (on the calling thread when there is none), while the caller gathers the next; at most kAhead
// wait uncompressed. Each stream compressed is handed back, in order, on the calling thread.
class Packer {
public:
    explicit Packer(bool helper) {
        if (helper) helper_ = std::jthread([this] { base::thread_entry("pdf packing", [this] { work(); }); });
    }
    ~Packer() { stop(); }
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    template <class Done>
    void add(ObjStm os, Done&& done) {
        if (!helper_.joinable()) {
            os.data = syntax::deflate(os.data);
            done(os);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(os));
            ++given_;
        }
        wake_.notify_all();
        hand_back(done, kAhead);
    }
    // Waits for every stream; rethrows what the helper threw.
    template <class Done>
    void finish(Done&& done) {
        if (!helper_.joinable()) return;
        hand_back(done, 0);
        stop();
        failure_.rethrow();
    }

private:
    static constexpr std::size_t kAhead = 2;
    // Hands back the streams packed, waiting until at most `ahead` are still to come.
    template <class Done>
    void hand_back(Done& done, std::size_t ahead) {
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !packed_.empty() || given_ - returned_ <= ahead || stopped_; });
            if (packed_.empty()) return;
            ObjStm os = std::move(packed_.front());
            packed_.pop_front();
            ++returned_;
            lock.unlock();
            done(os);
        }
    }
    void work() {
        failure_.run([this] {
            for (;;) {
                ObjStm os;
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [&] { return !waiting_.empty() || closing_; });
                    if (waiting_.empty()) return;
                    os = std::move(waiting_.front());
                    waiting_.pop_front();
                }
                os.data = syntax::deflate(os.data);
                {
                    std::lock_guard lock(mutex_);
                    packed_.push_back(std::move(os));
                }
                wake_.notify_all();
            }
        });
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        if (helper_.joinable()) helper_.join();
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ObjStm> waiting_, packed_;
    std::size_t given_ = 0, returned_ = 0;
    bool closing_ = false, stopped_ = false;
    base::HelperFailure failure_;
    std::jthread helper_;
};

}  // namespace

// The file as it is put together: held whole, or handed on in pieces of at most kPiece bytes,
// the room of one piece set aside once (a body that large goes on at once, without a copy).
class FileOut {
public:
    explicit FileOut(const Document::Put* put) : put_(put) {}
    std::size_t size() const { return sent_ + held_.size(); }
    bool ok() const { return ok_; }
    bool handed_on() const { return put_ != nullptr; }
    void reserve(std::size_t n) { held_.reserve(n); }
    FileOut& operator+=(std::string_view bytes) {
        if (!put_) {
            held_ += bytes;
            return *this;
        }
        if (held_.size() + bytes.size() > kPiece) send();
        if (bytes.size() >= kPiece) {
            pass(bytes);
            return *this;
        }
        if (held_.capacity() < kPiece) held_.reserve(kPiece);
        held_ += bytes;
        return *this;
    }
    // What is still held: the whole file when nothing is handed on.
    std::string take() { return std::move(held_); }
    bool send() {
        pass(held_);
        held_.clear();
        return ok_;
    }

private:
    void pass(std::string_view bytes) {
        sent_ += bytes.size();
        if (ok_ && !bytes.empty()) ok_ = (*put_)(bytes);
    }
    static constexpr std::size_t kPiece = std::size_t{256} << 10;
    const Document::Put* put_;
    std::string held_;
    std::size_t sent_ = 0;
    bool ok_ = true;
};

std::expected<std::string, Error> Document::finish() {
    FileOut out(nullptr);
    if (auto done = finish_into(out); !done) return std::unexpected(std::move(done.error()));
    return out.take();
}

std::expected<void, Error> Document::finish(const Put& put) {
    FileOut out(&put);
    if (auto done = finish_into(out); !done) return done;
    if (!out.send()) return std::unexpected(Error{"the file could not be written", nullptr});
    return {};
}

std::expected<void, Error> Document::finish_into(FileOut& out) {
    DocState& s = *s_;
    finish_page();
    if (auto done = write_fonts(s); !done) return std::unexpected(std::move(done.error()));
    // The streams still being compressed are waited for here, before the objects made below are
    // held: the workers and their compressors are gone by then.
    s.later.finish([&](int r, std::string body) { s.set(r, std::move(body)); });
    syntax::let_go_compressor();
    auto dest = [&](const Destination& d) -> std::string {
        if (d.page >= s.pages.size()) return {};
        const PageRec& p = s.pages[d.page];
        return "[" + ref(p.ref) + " /XYZ " + num(d.x) + " " + num(p.h - d.y) + " null]";
    };

    // Structure tree: elements, their marked content and the parent tree. The elements are
    // numbered here, in the order of the tree, but their bodies are made only where the file
    // takes them (its identifier, its object streams): a tagged document has one element for
    // each paragraph, and their bodies held all at once beside the tree they come from would be
    // as large again as the tree.
    int struct_root = 0;
    int top = 0, first_element = 0, parent_tree = 0;
    // The two long bodies, the Document element's list of the elements of the top level and the
    // parent tree, are made where the file takes them too, at their size.
    std::vector<std::size_t> page_at;  // the first marked content of each page, in one count
    std::size_t top_size = 0, tree_size = 0;
    auto ref_size = [](int n) { return std::to_string(n).size() + 5; };  // "n 0 R "
    // The element of each marked content, page after page (0: none).
    auto parents = [&] {
        const FlatTagTree& t = *s.tags;
        std::vector<int> parent_of(page_at.back(), 0);
        for (std::size_t k = 0; k < t.elements.size(); ++k) {
            const FlatTagTree::Element& e = t.elements[k];
            for (std::uint32_t i = e.marks; i < e.marks_end; ++i) {
                const Mcid& m = t.marks[i];
                if (m.page < s.pages.size() && m.id >= 0 && std::size_t(m.id) < page_at[m.page + 1] - page_at[m.page])
                    parent_of[page_at[m.page] + std::size_t(m.id)] = first_element + int(k);
            }
        }
        return parent_of;
    };
    auto top_head = [&] {
        return "<< /Type /StructElem /S /Document /P " + ref(struct_root) +
               (s.tags->language ? " /Lang " + syntax::text(*s.tags->language) : std::string()) + " /K [";
    };
    auto top_body = [&] {
        const FlatTagTree& t = *s.tags;
        std::string body;
        body.reserve(top_size);
        body += top_head();
        for (std::size_t k = 0; k < t.elements.size(); ++k)
            if (t.elements[k].parent == FlatTagTree::kTop) {
                body += std::to_string(first_element + int(k));
                body += " 0 R ";
            }
        body += "] >>";
        return body;
    };
    auto tree_body = [&] {
        const std::vector<int> parent_of = parents();
        std::string body;
        body.reserve(tree_size);
        body += "<< /Nums [";
        for (std::size_t p = 0; p < s.pages.size(); ++p) {
            if (s.pages[p].mcids == 0) continue;
            body += std::to_string(p);
            body += " [";
            for (std::size_t i = page_at[p]; i < page_at[p + 1]; ++i) {
                if (parent_of[i] == 0) {
                    body += "null ";
                } else {
                    body += std::to_string(parent_of[i]);
                    body += " 0 R ";
                }
            }
            body += "] ";
        }
        body += "] >>";
        return body;
    };

    if (s.settings.tagged && s.tags) {
        struct_root = s.alloc();
        top = s.alloc();
        const FlatTagTree& t = *s.tags;
        first_element = s.alloc_unheld(t.elements.size());
        page_at.assign(s.pages.size() + 1, 0);
        for (std::size_t p = 0; p < s.pages.size(); ++p)
            page_at[p + 1] = page_at[p] + std::size_t(std::max(s.pages[p].mcids, 0));
        top_size = top_head().size() + 4;
        for (std::size_t k = 0; k < t.elements.size(); ++k)
            if (t.elements[k].parent == FlatTagTree::kTop) top_size += ref_size(first_element + int(k));
        const std::vector<int> parent_of = parents();
        tree_size = 14;
        for (std::size_t p = 0; p < s.pages.size(); ++p) {
            if (s.pages[p].mcids == 0) continue;
            tree_size += std::to_string(p).size() + 4;  // "p [" … "] "
            for (std::size_t i = page_at[p]; i < page_at[p + 1]; ++i)
                tree_size += parent_of[i] == 0 ? 5 : ref_size(parent_of[i]);
        }
        parent_tree = s.alloc();
        s.set(struct_root, "<< /Type /StructTreeRoot /K " + ref(top) + " /ParentTree " + ref(parent_tree) +
                               " /ParentTreeNextKey " + std::to_string(s.pages.size()) + " >>");
    }

    // Pages and their link annotations.
    std::string kids;
    std::size_t next_link = 0;
    for (std::size_t i = 0; i < s.pages.size(); ++i) {
        PageRec& p = s.pages[i];
        std::string annots;
        for (; next_link < s.links.size() && s.links[next_link].page == i; ++next_link) {
            const Link& l = s.links[next_link].link;
            float v[4] = {l.x0, p.h - l.y1, l.x1, p.h - l.y0};
            bool ok = true;
            for (float f : v) ok = ok && std::isfinite(f);
            if (!ok) continue;
            std::string action;
            if (const auto* d = std::get_if<Destination>(&l.target)) {
                std::string dd = dest(*d);
                if (dd.empty()) continue;
                action = "/Dest " + dd;
            } else {
                action = "/A << /S /URI /URI " + syntax::literal(syntax::uri(std::get<std::string>(l.target))) + " >>";
            }
            int a = s.alloc();
            std::string body = "<< /Type /Annot /Subtype /Link /Rect [" + num(v[0]) + " " + num(v[1]) + " " +
                               num(v[2]) + " " + num(v[3]) + "] /Border [0 0 0] /P " + ref(p.ref) + " " + action;
            if (!l.alt.empty()) body += " /Contents " + syntax::text(l.alt);
            s.set(a, body + " >>");
            annots += ref(a) + " ";
        }
        std::string page = "<< /Type /Page /Parent " + ref(s.pages_ref) + " /MediaBox [0 0 " + num(p.w) + " " +
                           num(p.h) + "] /Resources " + ref(p.resources) + " /Contents " + ref(p.contents);
        if (!annots.empty()) page += " /Annots [" + annots + "]";
        if (struct_root && p.mcids > 0) page += " /StructParents " + std::to_string(i);
        if (struct_root) page += " /Tabs /S";
        s.set(p.ref, page + " >>");
        kids += ref(p.ref) + " ";
    }
    s.set(s.pages_ref, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(s.pages.size()) + " >>");

    // Bookmarks.
    int outlines = 0;
    if (!s.outline.empty()) {
        outlines = s.alloc();
        std::function<int(const std::vector<OutlineNode>&, int, int&, int&)> level =
            [&](const std::vector<OutlineNode>& nodes, int parent, int& first, int& last) {
                std::vector<int> refs;
                for (std::size_t i = 0; i < nodes.size(); ++i) refs.push_back(s.alloc());
                int count = 0;
                for (std::size_t i = 0; i < nodes.size(); ++i) {
                    const OutlineNode& n = nodes[i];
                    std::string body = "<< /Title " + syntax::text(n.title) + " /Parent " + ref(parent);
                    if (i > 0) body += " /Prev " + ref(refs[i - 1]);
                    if (i + 1 < nodes.size()) body += " /Next " + ref(refs[i + 1]);
                    if (!n.children.empty()) {
                        int f = 0, l = 0;
                        int c = level(n.children, refs[i], f, l);
                        body += " /First " + ref(f) + " /Last " + ref(l) + " /Count " + std::to_string(c);
                        count += c;
                    }
                    std::string d = dest(n.dest);
                    if (!d.empty()) body += " /Dest " + d;
                    s.set(refs[i], body + " >>");
                    ++count;
                }
                first = refs.front();
                last = refs.back();
                return count;
            };
        int f = 0, l = 0;
        int count = level(s.outline, outlines, f, l);
        s.set(outlines,
              "<< /Type /Outlines /First " + ref(f) + " /Last " + ref(l) + " /Count " + std::to_string(count) + " >>");
    }

    // Document information and XMP metadata.
    int info = 0, metadata = 0;
    Metadata m = s.metadata.value_or(Metadata{});
    {
        std::string d;
        if (m.title) d += " /Title " + syntax::text(*m.title);
        if (!m.authors.empty()) d += " /Author " + syntax::text(join(m.authors, ", "));
        if (m.subject) d += " /Subject " + syntax::text(*m.subject);
        if (!m.keywords.empty()) d += " /Keywords " + syntax::text(join(m.keywords, ", "));
        if (m.creator) d += " /Creator " + syntax::text(*m.creator);
        if (m.producer) d += " /Producer " + syntax::text(*m.producer);
        if (m.created) d += " /CreationDate " + syntax::literal(date_text(*m.created, false));
        info = s.alloc();
        s.set(info, "<<" + d + " >>");
        metadata = s.alloc();
        s.stream(metadata, "/Type /Metadata /Subtype /XML", xmp(m), false);
    }

    std::string catalog = "<< /Type /Catalog /Pages " + ref(s.pages_ref) + " /Metadata " + ref(metadata);
    if (outlines) catalog += " /Outlines " + ref(outlines) + " /PageMode /UseOutlines";
    if (m.language) catalog += " /Lang " + syntax::text(*m.language);
    if (m.title) catalog += " /ViewerPreferences << /DisplayDocTitle true >>";
    if (struct_root) catalog += " /MarkInfo << /Marked true >> /StructTreeRoot " + ref(struct_root);
    s.set(s.catalog, catalog + " >>");

    // The file: streams as they are, every other object packed into compressed object streams
    // (when compressing), and a cross-reference stream. `with_body` gives an object's body, made
    // for the moment when it is a structure element.
    const TagBodies elements(s, first_element);
    std::string read_back;  // a body the spill held
    bool unread = false;    // one that could not be read back
    auto spilled = [&](std::size_t i) { return s.body(int(i + 1)).empty() && s.spill.holds(int(i + 1)); };
    auto with_body = [&](std::size_t i, auto&& use) {
        if (elements.holds(i)) {
            use(std::string_view(elements.body(i, top)));
        } else if (top && int(i + 1) == top) {
            use(std::string_view(top_body()));
        } else if (parent_tree && int(i + 1) == parent_tree) {
            use(std::string_view(tree_body()));
        } else if (spilled(i)) {
            if (!s.spill.read(int(i + 1), read_back)) unread = true;
            use(std::string_view(read_back));
        } else {
            use(s.body(int(i + 1)));
        }
    };
    base::SipHasher13 h1({0x1d2c3b4a59687786ull, 0x0f1e2d3c4b5a6978ull}),
        h2({0x7766554433221100ull, 0x8899aabbccddeeffull});
    const std::size_t plain_count = s.count();
    std::size_t total = 4096 + 14 * plain_count;
    for (std::size_t i = 0; i < plain_count; ++i)
        with_body(i, [&](std::string_view o) {
            h1.write(o);
            h2.write(o);
            total += o.size() + 32;
        });
    char idbuf[40];
    std::snprintf(idbuf, sizeof idbuf, "%016llx%016llx", static_cast<unsigned long long>(h1.finish()),
                  static_cast<unsigned long long>(h2.finish()));
    const std::string id = std::string("<") + idbuf + ">";

    // Where each object goes: into an object stream (`in_stream`: the k-th of those is object
    // k % kPerStream of stream k / kPerStream, the streams numbered after every object) or into the
    // file itself. The cross-reference rows are made from that at the end, with the offsets in
    // the file of the others (`direct`, in order) and of the object streams (`stream_at`).
    constexpr std::size_t kPerStream = 200;
    std::vector<bool> in_stream(plain_count, false);
    std::size_t packed_count = 0;
    for (std::size_t i = 0; i < plain_count && s.settings.compress; ++i) {
        // An element's body has no stream (its texts are written with their line ends escaped).
        const bool stream =
            !elements.holds(i) && (spilled(i) ? s.spill.holds_stream(int(i + 1))
                                              : s.body(int(i + 1)).find("\nstream\n") != std::string::npos);
        if (!stream) in_stream[i] = true, ++packed_count;
    }
    const std::size_t stream_count = (packed_count + kPerStream - 1) / kPerStream;
    std::vector<std::uint32_t> direct, stream_at;
    direct.reserve(plain_count - packed_count);
    stream_at.reserve(stream_count);
    // Each object is let go once it is in the file or in its object stream, so that the file is
    // not held twice; the file's room is set aside at once (what it leaves unused is never
    // touched), as growing it would copy it.
    // The file's room is a mapping of its own, which the heap that drawing the pages let go of
    // cannot serve: that goes back to the system first. A file handed on in pieces needs room for
    // one piece only.
    ::malloc_trim(0);
    if (!out.handed_on()) out.reserve(total);
    out += "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    auto emit = [&](std::size_t number, std::string_view body) {
        out += std::to_string(number) + " 0 obj\n";
        out += body.empty() ? std::string_view("null") : body;
        out += "\nendobj\n";
    };
    for (std::size_t i = 0; i < plain_count && out.ok(); ++i)
        if (!in_stream[i]) {
            direct.push_back(std::uint32_t(out.size()));
            with_body(i, [&](std::string_view o) { emit(i + 1, o); });
            if (!elements.holds(i)) s.let_go(int(i + 1));
        }
    // The object streams, in order: each is compressed on a helper thread while this one gathers
    // the next, so that one compressor is at work and only a few streams wait uncompressed.
    {
        Packer packer(std::thread::hardware_concurrency() > 2);
        auto write_packed = [&](const ObjStm& done) {
            stream_at.push_back(std::uint32_t(out.size()));
            emit(done.number, "<< /Type /ObjStm /N " + std::to_string(done.n) + " /First " +
                                  std::to_string(done.first) + " /Filter /FlateDecode /Length " +
                                  std::to_string(done.data.size()) + " >>\nstream\n" + done.data + "\nendstream");
        };
        std::size_t next = 0;  // where the next object to pack is looked for
        for (std::size_t first = 0; first < packed_count && out.ok(); first += kPerStream) {
            ObjStm os;
            os.n = std::min(kPerStream, packed_count - first);
            os.number = plain_count + 1 + first / kPerStream;
            // The bodies go into the stream's room after the numbers and offsets, which are put
            // before them at the end, within the room set aside: a stream that takes a long body
            // (the parent tree, the Document element's list) is not held twice.
            std::size_t room = 16 * os.n;
            for (std::size_t k = 0, i = next; k < os.n; ++k, ++i) {
                while (!in_stream[i]) ++i;
                room += elements.holds(i)                          ? 96
                        : top && int(i + 1) == top                 ? top_size + 1
                        : parent_tree && int(i + 1) == parent_tree ? tree_size + 1
                                                                   : s.body(int(i + 1)).size() + 1;
            }
            std::string head, &bodies = os.data;
            bodies.reserve(room);
            for (std::size_t k = 0; k < os.n; ++k) {
                while (!in_stream[next]) ++next;
                const std::size_t i = next++;
                head += std::to_string(i + 1) + " " + std::to_string(bodies.size()) + " ";
                with_body(i, [&](std::string_view o) { bodies += o.empty() ? std::string_view("null") : o; });
                bodies += "\n";
                if (!elements.holds(i)) s.let_go(int(i + 1));
            }
            os.first = head.size();
            bodies.insert(0, head);
            packer.add(std::move(os), write_packed);
        }
        packer.finish(write_packed);
    }
    // The rows as the file has them: the type, a field of 4 bytes (offset, or the object stream's
    // number) and one of 2 (the index in the object stream).
    const std::size_t xref_number = plain_count + 1 + stream_count, xref_at = out.size();
    std::string rows;
    rows.reserve(7 * (xref_number + 1));
    auto row = [&](std::uint8_t type, std::uint32_t a, std::uint16_t b) {
        rows += char(type);
        for (int k = 3; k >= 0; --k) rows += char((a >> (8 * k)) & 0xFF);
        rows += char((b >> 8) & 0xFF);
        rows += char(b & 0xFF);
    };
    row(0, 0, 65535);
    for (std::size_t i = 0, k = 0, d = 0; i < plain_count; ++i) {
        if (in_stream[i]) {
            row(2, std::uint32_t(plain_count + 1 + k / kPerStream), std::uint16_t(k % kPerStream));
            ++k;
        } else {
            row(1, d < direct.size() ? direct[d] : 0, 0);
            ++d;
        }
    }
    for (std::size_t j = 0; j < stream_count; ++j) row(1, j < stream_at.size() ? stream_at[j] : 0, 0);
    row(1, std::uint32_t(xref_at), 0);
    std::string z = syntax::deflate(rows);
    const std::size_t xref = xref_at;
    out += std::to_string(xref_number) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(xref_number + 1) +
           " /W [1 4 2] /Root " + ref(s.catalog) + " /Info " + ref(info) + " /ID [" + id + " " + id +
           "] /Filter /FlateDecode /Length " + std::to_string(z.size()) + " >>\nstream\n" + z +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    if (unread) return std::unexpected(Error{"the file's finished streams could not be read back", nullptr});
    return {};
}

}  // namespace quirewell::pdf::writer
