#include "engine/texture.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/assets.h"
#include "engine/backends.h"
#include "engine/decode.h"
#include "engine/file_read.h"
#include "engine/file_write.h"
#include "engine/worker_pool.h"
#include "engine/worker_threads.h"
#include "png_reader.h"
#include "png_writer.h"

namespace engine {

Image::Image(int w, int h, Color4B fill) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r, rgba[i + 1] = fill.g, rgba[i + 2] = fill.b, rgba[i + 3] = fill.a;
    }
}

Image Image::decode(const std::vector<unsigned char>& bytes, const std::string& nameForErrors) {
    if (bytes.empty()) throw AssetError(nameForErrors, "empty picture file");
    // The declared size is checked before the decoder allocates anything for it.
    const std::string type = decode::checkPictureHeader(bytes, nameForErrors);
    if (type == "PNG") return readPng(bytes, nameForErrors);
    // TIFF, JPEG and BMP go to the backend's decoder, told the format the header showed.
    const PictureDecoder decoder = pictureDecoder();
    if (!decoder) throw AssetError(nameForErrors, type + " pictures need a decoder this build does not have");
    return decoder(bytes, type, nameForErrors);
}

void Image::forceOpaque() {
    // Two pixels a 64-bit word: the compiler turns the loop into vector ORs where it has
    // vectors, and a build without them (WebAssembly without SIMD128) still sets two alphas an
    // instruction. The alpha byte is the last of each pixel in memory.
    constexpr uint32_t alpha = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;
    constexpr uint64_t alphas = uint64_t{alpha} << 32 | alpha;
    uint8_t* p = rgba.data();
    const size_t n = rgba.size() / 4;
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        uint64_t v;
        std::memcpy(&v, p + 4 * i, 8);
        v |= alphas;
        std::memcpy(p + 4 * i, &v, 8);
    }
    if (i < n) p[4 * i + 3] = 255;
}

Image Image::loadFile(const std::string& path) {
    FileRead file = readWholeFile(path, Assets::kMaxFileSize);
    if (file.status != FileReadStatus::Ok) throw AssetError(path, file.reason);
    return decode(file.bytes, path);
}

void Image::savePng(const std::string& path) const {
    writePng(*this, path);
}

namespace {
std::atomic<uint64_t> nextTextureId{1};
}

Texture::Texture(std::string name, Image image)
    : name_(std::move(name)),
      image_(std::move(image)),
      width_(image_.width),
      height_(image_.height),
      id_(nextTextureId++) {}

Texture::Texture(std::string name, int width, int height, std::future<Image> pixels)
    : name_(std::move(name)), pending_(std::move(pixels)), width_(width), height_(height), id_(nextTextureId++) {}

namespace {
std::atomic<uint64_t> gPixelWaits{0};
}

uint64_t Texture::pixelWaits() {
    return gPixelWaits.load(std::memory_order_relaxed);
}

const Image& Texture::image() const {
    if (pending_.valid()) {
        if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            gPixelWaits.fetch_add(1, std::memory_order_relaxed);
        try {
            image_ = pending_.get();
            // The size was promised from the file's header; the pixels must keep to it.
            if (image_.width != width_ || image_.height != height_) {
                image_ = Image();
                throw AssetError(name_, "picture has another size than its header declares");
            }
        } catch (...) {
            failed_ = std::current_exception();
        }
    }
    if (failed_) std::rethrow_exception(failed_);
    return image_;
}

bool Texture::decoded() const {
    return !failed_ && (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
}

void Texture::replaceImage(Image image) {
    image_ = std::move(image);
    pending_ = {};
    failed_ = nullptr;
    width_ = image_.width;
    height_ = image_.height;
    ++version_;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

// The pool's threads start here, when the first picture is loaded (a program's set-up), not
// in the frame of the first prefetch; made first, the pool also outlives the cache.
TextureCache::TextureCache() {
    (void)WorkerPool::instance();
}

TextureCache::~TextureCache() {
    for (auto& w : workers_) w.wait();  // decoders still running at exit
}

std::shared_ptr<Texture> TextureCache::get(const std::string& assetName) {
    if (auto t = find(assetName)) return t;
    if (auto it = decoding_.find(assetName); it != decoding_.end()) {
        std::future<Image> pending = std::move(it->second);
        decoding_.erase(it);
        if (pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // Only the size now, from the header; the pixels when they are first drawn.
            const decode::PictureHeader header = decode::readPictureHeader(Assets::readBytes(assetName), assetName);
            if (std::string(header.format) == "PNG") {
                auto texture = std::make_shared<Texture>(assetName, static_cast<int>(header.width),
                                                         static_cast<int>(header.height), std::move(pending));
                textures_[assetName] = texture;
                return texture;
            }
        }
        return add(assetName, pending.get());  // rethrows the decoder's AssetError
    }
    Image image = Image::decode(Assets::readBytes(assetName), assetName);
    return add(assetName, std::move(image));
}

namespace {
// The picture `name` read from `path` (in the assets folder `folder`) and decoded.
Image decodeFile(const std::string& name, const std::string& path, const std::string& folder) {
    FileRead file = readWholeFile(path, Assets::kMaxFileSize);
    if (file.status == FileReadStatus::Missing) throw AssetError(name, "file not found (looked in " + folder + ")");
    if (file.status != FileReadStatus::Ok) throw AssetError(name, file.reason);
    return Image::decode(file.bytes, name);
}
}  // namespace

void TextureCache::prefetch(const std::vector<std::string>& assetNames, int workers, Need need) {
    // Each worker reads and decodes its share of the files one after the other.
    struct Job {
        std::string name, path, folder;
        std::promise<Image> done;
    };
    if (workers <= 0) workers = static_cast<int>(std::clamp<size_t>(assetNames.size(), 1, usableCores()));
    std::vector<std::vector<std::shared_ptr<Job>>> shares(static_cast<size_t>(workers));
    size_t next = 0;
    for (const std::string& name : assetNames) {
        if (textures_.count(name) || decoding_.count(name)) continue;
        auto job = std::make_shared<Job>();
        job->name = name;
        // Here, where the assets folder is known; a name that leaves it is left to get(),
        // which reports it. Whether the file is there is the worker's to find out: a look at
        // the disk for each of a few dozen names is too slow for the frame that asks.
        try {
            job->path = Assets::resolve(name);
        } catch (const AssetError&) {
            continue;
        }
        job->folder = Assets::root();
        if (need == Need::WhenDrawn) {
            decoding_[name] =
                std::async(std::launch::deferred, [job] { return decodeFile(job->name, job->path, job->folder); });
            continue;
        }
        decoding_[name] = job->done.get_future();
        shares[next++ % shares.size()].push_back(std::move(job));
    }
    // Workers done with an earlier share need no waiting for.
    std::erase_if(workers_, [](const std::future<void>& w) {
        return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    for (auto& share : shares) {
        if (share.empty()) continue;
        const auto urgency = need == Need::Later ? WorkerPool::Urgency::Later : WorkerPool::Urgency::Now;
        workers_.push_back(WorkerPool::instance().post(
            [share = std::move(share)] {
                for (const auto& job : share) {
                    try {
                        job->done.set_value(decodeFile(job->name, job->path, job->folder));
                    } catch (...) {
                        job->done.set_exception(std::current_exception());
                    }
                }
            },
            urgency));
    }
}

std::shared_ptr<Texture> TextureCache::add(const std::string& key, Image image) {
    auto& slot = textures_[key];
    if (slot) {
        slot->replaceImage(std::move(image));
    } else {
        slot = std::make_shared<Texture>(key, std::move(image));
    }
    return slot;
}

std::shared_ptr<Texture> TextureCache::find(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::clear() {
    for (auto& w : workers_) w.wait();  // the decoders still running
    workers_.clear();
    decoding_.clear();
    textures_.clear();
}

}  // namespace engine
