// Feeds a sprite sheet's property list (and, after a "@@ NAME" line, other files such as its
// texture) to the frame cache. A frame that loads must lie inside its texture: drawing reads
// those pixels.
#include <cstddef>
#include <cstdint>

#include "engine/plist.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto files = fuzzfiles::unpack({reinterpret_cast<const char*>(data), size}, "sheet.plist");
    fuzzfiles::writeTree(files);
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    cache.clear();
    engine::TextureCache::instance().clear();
    engine::TextureCache::instance().add("sheet.png", engine::Image(64, 64));  // the default texture
    try {
        cache.addSpriteFramesWithFile("sheet.plist");
    } catch (const engine::AssetError&) {
        return 0;
    }
    const engine::Value root = engine::parsePlist(files[0].second, "sheet.plist");
    for (const auto& [name, value] : root["frames"].asValueMap()) {
        engine::SpriteFramePtr f = cache.getSpriteFrameByName(name);
        if (!f || !f->texture) __builtin_trap();  // a loaded sheet has every frame it lists
        float w = f->rotated ? f->rect.size.height : f->rect.size.width;
        float h = f->rotated ? f->rect.size.width : f->rect.size.height;
        if (!(f->rect.origin.x >= 0 && f->rect.origin.y >= 0 && f->rect.origin.x + w <= f->texture->size().width &&
              f->rect.origin.y + h <= f->texture->size().height))
            __builtin_trap();
    }
    return 0;
}
