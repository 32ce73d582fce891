// Feeds a map, with the tilesets, templates and pictures it names, to the map loader and
// builds and draws the map node. A bad file must be an AssetError; anything else (another
// exception, a crash, a sanitizer report, an allocation beyond the limits) is a finding.
#include <cstddef>
#include <cstdint>

#include "engine/director.h"
#include "engine/software_canvas.h"
#include "engine/texture.h"
#include "engine/tmx_map.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzfiles::writeTree(fuzzfiles::unpack({reinterpret_cast<const char*>(data), size}, "map.tmx"));
    engine::TmxDocument::clearCache();
    engine::TextureCache::instance().clear();
    try {
        auto doc = engine::TmxDocument::load("map.tmx");
        if (engine::TMXTiledMap* map = engine::makeNode<engine::TMXTiledMap>(doc)) {
            engine::SoftwareCanvas canvas(64, 48, engine::Rect(0, 0, 640, 480));
            map->visit(canvas, engine::Affine());
            for (const auto& group : map->getObjectGroups())
                for (const engine::Value& object : group->getObjects()) (void)object["x"].asDouble();
            for (const engine::tmx::Layer& l : doc->layers)
                if (engine::TMXLayer* layer = map->getLayer(l.name))
                    (void)layer->getTileGIDAt(l.width - 1, l.height - 1);
        }
    } catch (const engine::AssetError&) {
    }
    engine::Director::getInstance()->reset();  // frees the nodes made for this input
    return 0;
}
