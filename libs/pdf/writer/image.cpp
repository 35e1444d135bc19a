// Images: JPEG files passed through as DCT streams; RGBA pixels written as Flate streams, grey
// when every pixel is grey, with a soft mask when any pixel is not opaque. Pixel rows go through
// PNG's row filters before compression (the reader undoes them: /Predictor 15), which shrinks
// photographs and gradients to about what a PNG file of them takes. The rows are compressed as
// they come, in bands on worker threads: each band's rows are a raw deflate stream ended on a
// byte boundary (all but the last with a sync flush), so that the bands one after another are one
// zlib stream whose checksum is the bands' checksums combined.
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "base/thread_entry.hpp"
#include "pdf/writer/image_embed.hpp"
#include "pdf/writer/syntax.hpp"

namespace quirewell::pdf::writer {

// One band of a plane's rows, filtered and deflated: a piece of the plane's stream.
struct ImagePiece {
    std::string deflated;
    uLong adler = 1;  // of the filtered rows
    std::size_t raw = 0;
};

namespace {

using Piece = ImagePiece;

struct JpegHeader {
    uint32_t w = 0, h = 0;
    int components = 0;
    int precision = 0;
};

// The first start-of-frame segment of a JPEG file.
std::optional<JpegHeader> jpeg_header(std::span<const uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t p = 2;
    while (p + 4 <= b.size()) {
        if (b[p] != 0xFF) return std::nullopt;
        uint8_t m = b[p + 1];
        if (m == 0xFF) {
            ++p;
            continue;
        }
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            p += 2;
            continue;
        }
        std::size_t len = std::size_t(b[p + 2]) << 8 | b[p + 3];
        if (len < 2 || p + 2 + len > b.size()) return std::nullopt;
        bool sof = (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            if (len < 8) return std::nullopt;
            // Baseline and progressive Huffman frames only (no lossless, no arithmetic coding).
            if (m != 0xC0 && m != 0xC1 && m != 0xC2) return std::nullopt;
            JpegHeader hd;
            hd.precision = b[p + 4];
            hd.h = uint32_t(b[p + 5]) << 8 | b[p + 6];
            hd.w = uint32_t(b[p + 7]) << 8 | b[p + 8];
            hd.components = b[p + 9];
            return hd;
        }
        if (m == 0xD9 || m == 0xDA) return std::nullopt;
        p += 2 + len;
    }
    return std::nullopt;
}

// The five PNG filters of one row of `n` bytes with `bpp` bytes a pixel, against the row above
// (zeros for the first row); the filter whose output has the smallest sum of magnitudes (bytes
// read as signed) is written after its type byte.
void filter_row(const uint8_t* row, const uint8_t* up, std::size_t n, std::size_t bpp, std::vector<uint8_t>& best,
                std::vector<uint8_t>& trial) {
    auto paeth = [](int a, int b, int c) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    };
    uint64_t best_cost = UINT64_MAX;
    trial.resize(n + 1);
    for (uint8_t type = 0; type <= 4; ++type) {
        trial[0] = type;
        uint64_t cost = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
            int pred = 0;
            switch (type) {
            case 1:
                pred = a;
                break;
            case 2:
                pred = b;
                break;
            case 3:
                pred = (a + b) / 2;
                break;
            case 4:
                pred = paeth(a, b, c);
                break;
            default:
                break;
            }
            const uint8_t v = uint8_t(row[i] - pred);
            trial[i + 1] = v;
            cost += uint64_t(std::abs(int(int8_t(v))));
        }
        if (cost < best_cost) {
            best_cost = cost;
            best.swap(trial);
            trial.resize(n + 1);
        }
    }
}

// The plane's bytes of one RGBA row of `w` pixels.
void plane_row(const uint8_t* px, uint32_t w, Plane plane, uint8_t* out) {
    for (uint32_t x = 0; x < w; ++x, px += 4) {
        switch (plane) {
        case Plane::rgb:
            std::copy(px, px + 3, &out[x * 3]);
            break;
        case Plane::grey:
            out[x] = px[0];
            break;
        case Plane::alpha:
            out[x] = px[3];
            break;
        }
    }
}

// `rows` rows of the plane, each from row(k, into) (n bytes written into `into`, which gives
// them), below `above` (n bytes; none above the first row of the picture), filtered and
// deflated; `last` ends the stream.
template <class Row>
Piece deflate_rows(std::size_t n, std::size_t bpp, uint32_t rows, const uint8_t* above, Row&& row, bool last) {
    std::vector<uint8_t> cur(n), up(n, 0), best, trial;
    if (above) std::copy(above, above + n, up.begin());
    z_stream z{};
    Piece out;
    if (deflateInit2(&z, 3, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    char buf[1 << 15];
    auto pump = [&](const uint8_t* data, std::size_t size, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = uInt(size);
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            ::deflate(&z, flush);
            out.deflated.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in > 0);
    };
    for (uint32_t k = 0; k < rows; ++k) {
        row(k, cur.data());
        filter_row(cur.data(), up.data(), n, bpp, best, trial);
        out.adler = adler32(out.adler, best.data(), uInt(best.size()));
        out.raw += best.size();
        pump(best.data(), best.size(), Z_NO_FLUSH);
        cur.swap(up);
    }
    pump(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&z);
    return out;
}

// A zlib stream of the pieces in order.
std::string joined(const std::vector<const Piece*>& pieces) {
    std::size_t size = 6;
    for (const Piece* p : pieces) size += p->deflated.size();
    std::string out;
    out.reserve(size);
    out += "\x78\x5E";
    uLong adler = 1;
    for (const Piece* p : pieces) {
        out += p->deflated;
        adler = adler32_combine(adler, p->adler, z_off_t(p->raw));
    }
    for (int shift = 24; shift >= 0; shift -= 8) out += char(adler >> shift & 0xFF);
    return out;
}

}  // namespace

std::string predictor_parms(uint32_t w, Plane plane) {
    return "/DecodeParms << /Predictor 15 /Colors " + std::to_string(plane == Plane::rgb ? 3 : 1) +
           " /BitsPerComponent 8 /Columns " + std::to_string(w) + " >>";
}

// The bands made so far and those being made. The rows of the band being filled wait in `rows`;
// a full band goes to the workers (or is made at once where there are none) with the row above
// it, and a band is made whatever its neighbours hold: its colour, its grey when every pixel of
// it is grey, its alpha when one is not opaque. The grey of the picture is used when every band
// has one, and an opaque band's alpha (rows of 255 below the row above) is made at the end only
// when another band's is not opaque.
struct ImageRows::State {
    struct Band {
        uint32_t first = 0, rows = 0;
        bool grey = true, opaque = true;
        Piece rgb, grey_plane, alpha;
        std::vector<uint8_t> above_alpha;  // the alpha of the row above; empty above the first band
    };
    uint32_t w = 0, h = 0, band_rows = 1, given = 0;
    std::vector<uint8_t> rows, above;  // the band being filled; the last row of the band before it
    std::deque<Band> bands;            // each stays where it is while workers fill it in

    // The workers, and the jobs that wait for them; the giving thread waits while too many do.
    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<std::function<void()>> jobs;
    std::size_t running = 0;
    std::vector<std::jthread> pool;
    base::HelperFailure failure;
    bool stopping = false;
    unsigned workers = 0;

    ~State() { stop(); }
    bool last(const Band& b) const { return b.first + b.rows == h; }
    void make(Band& b, std::vector<uint8_t> px, std::vector<uint8_t> up) {
        const std::size_t n = std::size_t(w) * 4;
        for (std::size_t i = 0; i < px.size() && (b.grey || b.opaque); i += 4) {
            b.grey = b.grey && px[i] == px[i + 1] && px[i + 1] == px[i + 2];
            b.opaque = b.opaque && px[i + 3] == 255;
        }
        const uint8_t* top = up.empty() ? nullptr : up.data();
        auto plane = [&](Plane which, std::size_t bpp) {
            std::vector<uint8_t> above_plane;
            if (top) {
                above_plane.resize(std::size_t(w) * bpp);
                plane_row(top, w, which, above_plane.data());
            }
            return deflate_rows(
                std::size_t(w) * bpp, bpp, b.rows, top ? above_plane.data() : nullptr,
                [&](uint32_t k, uint8_t* into) { plane_row(px.data() + k * n, w, which, into); }, last(b));
        };
        b.rgb = plane(Plane::rgb, 3);
        if (b.grey) b.grey_plane = plane(Plane::grey, 1);
        if (!b.opaque) {
            b.alpha = plane(Plane::alpha, 1);
        } else if (top) {
            b.above_alpha.resize(w);
            plane_row(top, w, Plane::alpha, b.above_alpha.data());
        }
    }
    // Alpha 255 throughout the band.
    void make_opaque_alpha(Band& b) {
        b.alpha = deflate_rows(
            w, 1, b.rows, b.above_alpha.empty() ? nullptr : b.above_alpha.data(),
            [&](uint32_t, uint8_t* into) { std::fill_n(into, w, uint8_t(255)); }, last(b));
        std::vector<uint8_t>().swap(b.above_alpha);
    }

    void add(std::function<void()> job) {
        if (workers == 0) return job();
        std::unique_lock lock(mutex);
        if (pool.empty())
            for (unsigned i = 0; i < workers; ++i)
                pool.emplace_back([this] { base::thread_entry("pdf pictures", [this] { work(); }); });
        // A few bands wait for each worker, no more: the rows given are not held beyond them.
        done.wait(lock, [&] { return jobs.size() < 2 * std::size_t(workers); });
        jobs.push_back(std::move(job));
        wake.notify_one();
    }
    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            ++running;
            done.notify_all();
            lock.unlock();
            failure.run(job);
            job = nullptr;
            lock.lock();
            --running;
            done.notify_all();
        }
    }
    // Every job done; rethrows what one threw.
    void wait_all() {
        {
            std::unique_lock lock(mutex);
            done.wait(lock, [&] { return jobs.empty() && running == 0; });
        }
        stop();
        failure.rethrow();
    }
    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        pool.clear();
        stopping = false;
    }
    // The rows gathered as a band, made where the workers take it.
    void send() {
        Band& b = bands.emplace_back();
        b.first = given - uint32_t(rows.size() / (std::size_t(w) * 4));
        b.rows = given - b.first;
        std::vector<uint8_t> up = above;
        above.assign(rows.end() - std::ptrdiff_t(w) * 4, rows.end());
        add([this, &b, px = std::move(rows), up = std::move(up)]() mutable { make(b, std::move(px), std::move(up)); });
        rows = {};
        rows.reserve(std::size_t(band_rows) * w * 4);
    }
};

ImageRows::ImageRows(uint32_t w, uint32_t h) : s_(std::make_unique<State>()) {
    s_->w = w;
    s_->h = h;
    constexpr std::size_t kBandBytes = 1 << 20;
    s_->band_rows = uint32_t(std::clamp<std::size_t>(kBandBytes / (std::max<std::size_t>(w, 1) * 4), 1, 1 << 16));
    // Bands of more than one picture's rows go to workers: the calling thread decodes meanwhile.
    const unsigned processors = std::thread::hardware_concurrency();
    if (h > s_->band_rows) s_->workers = processors > 1 ? std::min(processors - 1, 4u) : 0;
    s_->rows.reserve(std::size_t(std::min(s_->band_rows, std::max(h, 1u))) * w * 4);
}

ImageRows::~ImageRows() = default;

void ImageRows::row(const uint8_t* rgba) {
    State& s = *s_;
    if (s.w == 0 || s.given >= s.h) return;
    s.rows.insert(s.rows.end(), rgba, rgba + std::size_t(s.w) * 4);
    ++s.given;
    if (s.given == s.h || s.rows.size() >= std::size_t(s.band_rows) * s.w * 4) s.send();
}

std::shared_ptr<Image> ImageRows::finish() {
    State& s = *s_;
    if (s.w == 0 || s.h == 0 || s.given < s.h) return nullptr;
    s.wait_all();
    bool grey = true, opaque = true;
    for (const auto& b : s.bands) grey = grey && b.grey, opaque = opaque && b.opaque;
    if (!opaque) {
        s.workers = std::min<unsigned>(s.workers, unsigned(s.bands.size()));
        for (auto& b : s.bands)
            if (b.opaque) s.add([&s, &b] { s.make_opaque_alpha(b); });
        s.wait_all();
    }
    std::vector<const Piece*> colour, alpha;
    for (const auto& b : s.bands) {
        colour.push_back(grey ? &b.grey_plane : &b.rgb);
        alpha.push_back(&b.alpha);
    }
    auto d = std::make_unique<ImageData>();
    d->w = s.w;
    d->h = s.h;
    d->grey = grey;
    d->colour = joined(colour);
    if (!opaque) d->alpha = joined(alpha);
    s.bands.clear();
    return std::shared_ptr<Image>(new Image(std::move(d)));
}

Image::Image(std::unique_ptr<ImageData> d) : d_(std::move(d)) {}
Image::~Image() = default;
uint32_t Image::width() const { return d_->w; }
uint32_t Image::height() const { return d_->h; }

std::shared_ptr<Image> Image::from_jpeg(base::Shared<std::vector<uint8_t>> bytes, bool interpolate) {
    auto hd = jpeg_header(*bytes);
    if (!hd || hd->precision != 8 || (hd->components != 1 && hd->components != 3) || hd->w == 0 || hd->h == 0)
        return nullptr;
    auto d = std::make_unique<ImageData>();
    d->w = hd->w;
    d->h = hd->h;
    d->jpeg = true;
    d->interpolate = interpolate;
    d->components = hd->components;
    d->jpeg_bytes = std::move(bytes);
    return std::shared_ptr<Image>(new Image(std::move(d)));
}

std::shared_ptr<Image> Image::from_rgba(uint32_t w, uint32_t h, std::vector<uint8_t> rgba) {
    if (w == 0 || h == 0 || rgba.size() != std::size_t(w) * h * 4) return nullptr;
    ImageRows rows(w, h);
    for (uint32_t y = 0; y < h; ++y) rows.row(rgba.data() + std::size_t(y) * w * 4);
    return rows.finish();
}

void write_image(DocState& s, const std::shared_ptr<Image>& image, int ref) {
    const ImageData& d = image->data();
    std::string size = "/Width " + std::to_string(d.w) + " /Height " + std::to_string(d.h);
    if (d.jpeg) {
        const auto& b = *d.jpeg_bytes;
        std::string dict = "/Type /XObject /Subtype /Image " + size + " /ColorSpace " +
                           (d.components == 1 ? "/DeviceGray" : "/DeviceRGB") +
                           " /BitsPerComponent 8 /Filter /DCTDecode" + (d.interpolate ? " /Interpolate true" : "");
        s.set(ref, "<< " + dict + " /Length " + std::to_string(b.size()) + " >>\nstream\n" +
                       std::string(reinterpret_cast<const char*>(b.data()), b.size()) + "\nendstream");
        return;
    }
    // The streams go into the file as the document's other bodies made on worker threads do
    // (the body is made there from what the image holds, which it then lets go).
    auto plane_stream = [image, size](Plane plane, std::string entries) {
        return [image, size, plane, entries = std::move(entries)] {
            ImageData& d = image->data();
            const std::string data = std::exchange(plane == Plane::alpha ? d.alpha : d.colour, std::string());
            return "<< /Type /XObject /Subtype /Image " + size + entries + " /Filter /FlateDecode " +
                   predictor_parms(d.w, plane) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                   "\nendstream";
        };
    };
    std::string mask;
    if (!d.alpha.empty()) {
        int m = s.alloc();
        s.later.add(m, plane_stream(Plane::alpha, " /ColorSpace /DeviceGray /BitsPerComponent 8"));
        mask = " /SMask " + std::to_string(m) + " 0 R";
    }
    s.later.add(ref, plane_stream(d.grey ? Plane::grey : Plane::rgb,
                                  std::string(" /ColorSpace ") + (d.grey ? "/DeviceGray" : "/DeviceRGB") +
                                      " /BitsPerComponent 8 /Interpolate true" + mask));
}

}  // namespace quirewell::pdf::writer
