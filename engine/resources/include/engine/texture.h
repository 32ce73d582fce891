#pragma once
// Pictures: decoded RGBA pixels (known without a window, so sizes are the same headless and
// on screen) and the cache that loads each picture file once.

#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/types.h"

namespace engine {

// Straight (not premultiplied) RGBA, 8 bits a channel, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h, Color4B fill = {0, 0, 0, 0});
    // Decodes PNG, TIFF, JPEG or BMP; throws AssetError naming `nameForErrors` when the bytes
    // are not such a picture or declare a size over the limits of engine/decode.h.
    static Image decode(const std::vector<unsigned char>& bytes, const std::string& nameForErrors);
    static Image loadFile(const std::string& path);
    // Writes a PNG; throws AssetError on failure.
    void savePng(const std::string& path) const;

    // Sets every pixel's alpha to 255.
    void forceOpaque();

    Color4B pixel(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void setPixel(int x, int y, Color4B c) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
};

class Texture {
public:
    Texture(std::string name, Image image);
    // A picture whose pixels are still being decoded: `width` x `height` as its file declares,
    // the pixels taken from `pixels` when first asked for.
    Texture(std::string name, int width, int height, std::future<Image> pixels);
    const std::string& name() const { return name_; }
    // The pixels; waits for them if they are still being decoded, and throws the decoder's
    // AssetError (every time) if the picture could not be decoded.
    const Image& image() const;
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Whether the pixels are here (false while image() would still wait for them).
    bool decoded() const;
    // How many times, in this process, image() had to wait for pixels still being decoded
    // (a frame held up by a picture prefetched too late).
    static uint64_t pixelWaits();
    // A number no other texture of this process has; drawing backends key their own copies
    // of the pixels (GPU textures) by it.
    uint64_t id() const { return id_; }
    // Called when the pixels change (a label re-rendered), so backends refresh their copy.
    void replaceImage(Image image);
    uint64_t version() const { return version_; }

private:
    std::string name_;
    mutable Image image_;
    mutable std::future<Image> pending_;  // the pixels on their way, until image() takes them
    mutable std::exception_ptr failed_;   // why they never came
    int width_, height_;
    uint64_t id_;
    uint64_t version_ = 0;
};

// Loads each picture file (by asset name) once and keeps it until clear(). Textures are shared:
// whoever draws one (a sprite frame, a label, a particle system, a tile layer) holds it too, so
// a clear() never frees pixels that are still drawn; it only makes the next get() load afresh.
class TextureCache {
public:
    static TextureCache& instance();
    // Throws AssetError when the file is missing or not a picture.
    std::shared_ptr<Texture> get(const std::string& assetName);
    // How soon prefetched pictures are needed: for the frame about to be drawn, later (their
    // workers run below the game's thread, in the time its frames leave), or only if they are
    // ever drawn (nothing is read now: the drawing that first needs the pixels decodes them,
    // on its own thread; for pictures that a screen of one shape never shows).
    enum class Need { Now, Later, WhenDrawn };
    // Starts reading and decoding these picture files (those not loaded or on their way already)
    // in `workers` shares (0: as many as the cores the program may use, at most one a
    // picture), each taken in order by a thread of the engine's worker pool (worker_pool.h:
    // its threads are kept from the cache's set-up on, so no frame that asks starts one). A later get() of one that is
    // still on its way reads only its size from the file (and reports a file that is no picture then); the texture
    // waits for its pixels when they are first needed, to be drawn, and reports the decoder's errors then. One worker
    // suits pictures needed later, without haste.
    void prefetch(const std::vector<std::string>& assetNames, int workers = 0, Need need = Need::Now);
    // Registers a picture made in memory (embedded particle textures, labels) under a key.
    std::shared_ptr<Texture> add(const std::string& key, Image image);
    std::shared_ptr<Texture> find(const std::string& key) const;
    void clear();
    ~TextureCache();

private:
    TextureCache();
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::unordered_map<std::string, std::future<Image>> decoding_;  // prefetched, not yet asked for
    std::vector<std::future<void>> workers_;
};

}  // namespace engine
