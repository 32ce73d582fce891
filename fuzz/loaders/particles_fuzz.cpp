// Feeds a particle definition (a property list, maybe with an embedded picture) to the
// particle system, runs it for a few frames and draws it.
#include <cstddef>
#include <cstdint>

#include "engine/director.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/software_canvas.h"
#include "engine/texture.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool rooted = (fuzzfiles::writeTree({}), true);  // no named textures: a plain round particle
    (void)rooted;
    engine::TextureCache::instance().clear();
    try {
        engine::Value v = engine::parsePlist(std::vector<unsigned char>(data, data + size), "fx.plist");
        if (engine::ParticleSystemQuad* ps =
                engine::ParticleSystemQuad::createWithDictionary(v.asValueMap(), "fx.plist")) {
            engine::SoftwareCanvas canvas(32, 32, engine::Rect(0, 0, 320, 320));
            for (int i = 0; i < 8; ++i) ps->update(1.0f / 60);
            ps->visit(canvas, engine::Affine());
        }
    } catch (const engine::AssetError&) {
    }
    engine::Director::getInstance()->reset();
    return 0;
}
