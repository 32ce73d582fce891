// The map node and its tile layers, built from a cached TmxDocument.

#include "engine/tmx_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace engine {

namespace {

// Tiles of one grid tileset that get a look: a million 1-pixel tiles of a 1024 x 1024
// picture, far beyond any real tileset, and 32 MB of looks at most.
constexpr size_t kMaxTileLooks = size_t{1} << 20;

const Texture* loadImage(const TmxDocument& doc, const tmx::Tileset& ts, const std::string& image,
                         tmx::TileLookTable& table) {
    try {
        table.textures.push_back(TextureCache::instance().get(image));
        return table.textures.back().get();
    } catch (const AssetError& e) {
        throw AssetError(doc.file,
                         "image '" + image + "' of tileset '" + ts.name + "' cannot be loaded (" + e.reason() + ")");
    }
}

// Looks of every tile of the tilesets that the layers use; loads their images.
std::shared_ptr<tmx::TileLookTable> buildLooks(const TmxDocument& doc) {
    auto table = std::make_shared<tmx::TileLookTable>();
    table->perTileset.resize(doc.tilesets.size());
    for (size_t i = 0; i < doc.tilesets.size(); ++i) {
        const tmx::Tileset& ts = doc.tilesets[i];
        if (!ts.usedByLayers) continue;
        std::vector<tmx::TileLook>& looks = table->perTileset[i];
        if (!ts.image.empty()) {
            const Texture* tex = loadImage(doc, ts, ts.image, *table);
            // Tiles that fit in the image as it really is (its declared size may be stale).
            int cols = ts.tileWidth + ts.spacing > 0
                           ? (tex->width() - 2 * ts.margin + ts.spacing) / (ts.tileWidth + ts.spacing)
                           : 0;
            int rows = ts.tileHeight + ts.spacing > 0
                           ? (tex->height() - 2 * ts.margin + ts.spacing) / (ts.tileHeight + ts.spacing)
                           : 0;
            int columns = ts.columns > 0 ? std::min(ts.columns, std::max(cols, 0)) : std::max(cols, 0);
            size_t count = static_cast<size_t>(std::max(columns, 0)) * static_cast<size_t>(std::max(rows, 0));
            if (ts.tileCount > 0) count = std::min(count, static_cast<size_t>(ts.tileCount));
            if (count > kMaxTileLooks) {
                throw AssetError(doc.file, "tileset '" + ts.name + "' cuts its image into " + std::to_string(count) +
                                               " tiles (at most " + std::to_string(kMaxTileLooks) + ")");
            }
            looks.resize(count);
            tmx::Tileset grid = ts;
            grid.columns = columns;
            for (size_t id = 0; id < count; ++id) {
                looks[id] = {tex, grid.gridRect(static_cast<uint32_t>(id)), ts.tileOffset};
            }
        }
        for (const auto& [id, ti] : ts.tileImages) {
            if (id >= kMaxTileLooks) {
                throw AssetError(doc.file, "tile " + std::to_string(id) + " of tileset '" + ts.name +
                                               "' has an id above " + std::to_string(kMaxTileLooks - 1));
            }
            const Texture* tex = loadImage(doc, ts, ti.image, *table);
            Rect r = ti.rect;
            if (r.size.width <= 0 || r.size.height <= 0)
                r = Rect(r.origin.x, r.origin.y, tex->size().width - r.origin.x, tex->size().height - r.origin.y);
            if (r.origin.x < 0 || r.origin.y < 0 || r.getMaxX() > tex->size().width ||
                r.getMaxY() > tex->size().height) {
                throw AssetError(doc.file, "tile " + std::to_string(id) + " of tileset '" + ts.name +
                                               "' lies outside its image '" + ti.image + "'");
            }
            if (id >= looks.size()) looks.resize(static_cast<size_t>(id) + 1);
            looks[id] = {tex, r, ts.tileOffset};
        }
    }
    // Every tile a layer shows must have a picture. The ids each tileset shows were gathered
    // when the map was read; the layers are walked again only to name the first tile missing.
    bool allShown = true;
    for (size_t i = 0; i < doc.tilesets.size() && allShown; ++i) {
        const std::vector<tmx::TileLook>& looks = table->perTileset[i];
        for (uint32_t local : doc.tilesets[i].usedIds) {
            if (local >= looks.size() || !looks[local].texture) {
                allShown = false;
                break;
            }
        }
    }
    if (allShown) return table;
    for (const tmx::Layer& layer : doc.layers) {
        for (uint32_t gid : layer.gids) {
            uint32_t id = gid & ~tmx::kFlagMask;
            if (!id) continue;
            const tmx::Tileset* ts = doc.tilesetFor(id);
            const auto& looks = table->perTileset[static_cast<size_t>(ts - doc.tilesets.data())];
            uint32_t local = id - ts->firstGid;
            if (local >= looks.size() || !looks[local].texture) {
                throw AssetError(doc.file, "layer '" + layer.name + "' uses tile " + std::to_string(local) +
                                               " of tileset '" + ts->name + "', which has no such tile");
            }
        }
    }
    return table;
}

// The document's looks, set up again when the picture cache no longer holds one of their
// pictures (cleared, or the picture replaced), so a map never shows a picture the cache forgot.
std::shared_ptr<const tmx::TileLookTable> looksOf(const TmxDocument& doc) {
    if (doc.looks) {
        bool current = true;
        for (const auto& t : doc.looks->textures) current = current && TextureCache::instance().find(t->name()) == t;
        if (current) return doc.looks;
    }
    doc.looks = buildLooks(doc);
    return doc.looks;
}

}  // namespace

Value TMXObjectGroup::getObject(const std::string& name) const {
    static const Value kEmpty{ValueMap{}};
    auto it = group_->byName.find(name);
    return it == group_->byName.end() ? kEmpty : group_->objects[it->second];
}

Value TMXObjectGroup::getProperty(const std::string& name) const {
    auto it = group_->properties.find(name);
    return it == group_->properties.end() ? Value() : it->second;
}

TMXLayer::TMXLayer(std::shared_ptr<const TmxDocument> doc, const tmx::Layer* layer,
                   std::shared_ptr<const tmx::TileLookTable> looks)
    : doc_(std::move(doc)), layer_(layer), looks_(std::move(looks)) {}

bool TMXLayer::init() {
    setName(layer_->name);
    setAnchorPoint({0, 0});
    // Both factors may be 65536: the product is taken in float, where it cannot overflow.
    setContentSize({static_cast<float>(layer_->width) * static_cast<float>(doc_->tileWidth),
                    static_cast<float>(layer_->height) * static_cast<float>(doc_->tileHeight)});
    setPosition(layer_->offset);
    setVisible(layer_->visible);
    setOpacity(static_cast<uint8_t>(std::lround(layer_->opacity * 255)));
    for (const auto& looks : looks_->perTileset) {
        for (const tmx::TileLook& l : looks) {
            maxTileWidth_ = std::max(maxTileWidth_, l.uv.size.width);
            maxTileHeight_ = std::max(maxTileHeight_, l.uv.size.height);
        }
    }
    return true;
}

uint32_t TMXLayer::getTileGIDAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= layer_->width || row >= layer_->height) return 0;
    return layer_->gids[static_cast<size_t>(row) * static_cast<size_t>(layer_->width) + static_cast<size_t>(column)];
}

const tmx::TileLook* TMXLayer::look(uint32_t gid) const {
    const tmx::Tileset* ts = doc_->tilesetFor(gid);
    if (!ts) return nullptr;
    const auto& looks = looks_->perTileset[static_cast<size_t>(ts - doc_->tilesets.data())];
    uint32_t local = (gid & ~tmx::kFlagMask) - ts->firstGid;
    return local < looks.size() && looks[local].texture ? &looks[local] : nullptr;
}

void TMXLayer::setEdgeReach(float left, float below) {
    reachLeft_ = std::isfinite(left) ? std::max(0.0f, left) : 0.0f;
    reachBelow_ = std::isfinite(below) ? std::max(0.0f, below) : 0.0f;
}

void TMXLayer::draw(Canvas& canvas, const Affine& toWorld) const {
    lastDrawn_ = 0;
    const float tw = static_cast<float>(doc_->tileWidth), th = static_cast<float>(doc_->tileHeight);
    const int w = layer_->width, h = layer_->height;
    // The visible area in this layer's own space; tiles taller or wider than a cell reach up
    // and to the right of their cell, so the range grows by that overhang.
    Rect view = toWorld.inverse().applyToRect(canvas.visibleArea());
    float overX = std::max(0.0f, maxTileWidth_ - tw), overY = std::max(0.0f, maxTileHeight_ - th);
    // A cell is drawn when it overlaps the view by more than an edge. Indices are clamped
    // as floats first, so a huge or degenerate view never overflows an int.
    auto index = [](float v, int hi) {
        return std::isnan(v) ? -1 : static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(hi) + 1));
    };
    int colMin = index(std::floor((view.getMinX() - overX) / tw), w);
    int colMax = index(std::ceil(view.getMaxX() / tw), w) - 1;
    // Row 0 is the top row: row r spans y from (h - 1 - r) * th to (h - r) * th.
    int rowMin = index(std::floor(static_cast<float>(h) - view.getMaxY() / th), h);
    int rowMax = index(std::ceil(static_cast<float>(h) - (view.getMinY() - overY) / th), h) - 1;
    colMin = std::max(colMin, 0), rowMin = std::max(rowMin, 0);
    colMax = std::min(colMax, w - 1), rowMax = std::min(rowMax, h - 1);
    const bool cellsInView = colMin <= colMax && rowMin <= rowMax;
    // Past the left and bottom edges: the first column's tiles repeated, the last row's stretched.
    const bool leftInView = reachLeft_ > 0 && view.getMinX() < 0 && view.getMaxX() > -reachLeft_ && rowMin <= rowMax;
    const bool belowInView = reachBelow_ > 0 && view.getMinY() < 0 && view.getMaxY() > -reachBelow_ && colMin <= colMax;
    if (!cellsInView && !leftInView && !belowInView) return;

    Color3B c = getColor();
    Color4B color{c.r, c.g, c.b, getOpacity()};
    scratch_.clear();
    const Texture* current = nullptr;
    // Which part of a tile a quad shows: all of it, its outermost line of texels at the bottom
    // (as it is shown, flips applied) or its bottom-left texel, stretched over the quad.
    enum class Part { Whole, BottomLine, Corner };
    auto addTile = [&](uint32_t gid, const tmx::TileLook& l, Rect box, Part part) {
        if (l.texture != current && !scratch_.empty()) {
            canvas.drawQuads(current, scratch_.data(), scratch_.size(), BlendFunc::ALPHA);
            scratch_.clear();
        }
        current = l.texture;
        bool flipD = gid & tmx::kFlipDiagonal, flipH = gid & tmx::kFlipHorizontal, flipV = gid & tmx::kFlipVertical;
        float qw = flipD ? l.uv.size.height : l.uv.size.width;
        float qh = flipD ? l.uv.size.width : l.uv.size.height;
        Quad q;
        q.color = color;
        const float x0 = box.getMinX(), x1 = box.getMaxX(), y0 = box.getMinY(), y1 = box.getMaxY();
        const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        // Each corner's place in the tile (s right, t down), then undo the flips to find
        // the texture point it shows: vertical, horizontal, then the diagonal (applied first).
        // A line part samples the middle of that outermost texel line.
        const float st[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        for (int k = 0; k < 4; ++k) {
            float s = st[k][0], t = st[k][1];
            if (part == Part::Corner) s = 0.5f / std::max(qw, 1.0f);
            if (part == Part::BottomLine || part == Part::Corner) t = 1 - 0.5f / std::max(qh, 1.0f);
            if (flipV) t = 1 - t;
            if (flipH) s = 1 - s;
            if (flipD) std::swap(s, t);
            q.pos[k] = toWorld.apply(corners[k]);
            q.uv[k] = {l.uv.origin.x + s * l.uv.size.width, l.uv.origin.y + t * l.uv.size.height};
        }
        scratch_.push_back(q);
        ++lastDrawn_;
    };
    auto shownSize = [](uint32_t gid, const tmx::TileLook& l) {
        return gid & tmx::kFlipDiagonal ? Size(l.uv.size.height, l.uv.size.width) : l.uv.size;
    };

    for (int row = rowMin; cellsInView && row <= rowMax; ++row) {
        const uint32_t* cells = &layer_->gids[static_cast<size_t>(row) * static_cast<size_t>(w)];
        float y0 = static_cast<float>(h - 1 - row) * th;
        for (int col = colMin; col <= colMax; ++col) {
            uint32_t gid = cells[col];
            if ((gid & ~tmx::kFlagMask) == 0) continue;
            const tmx::TileLook* l = look(gid);
            if (!l) continue;
            const Size q = shownSize(gid, *l);
            float x0 = static_cast<float>(col) * tw + l->offset.x, yb = y0 + l->offset.y;
            // Only tiles that overhang their cells may be out of view here.
            if (x0 >= view.getMaxX() || x0 + q.width <= view.getMinX() || yb >= view.getMaxY() ||
                yb + q.height <= view.getMinY())
                continue;
            addTile(gid, *l, {x0, yb, q.width, q.height}, Part::Whole);
        }
    }
    auto tileAt = [&](int col, int row) -> std::pair<uint32_t, const tmx::TileLook*> {
        uint32_t gid = layer_->gids[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
        if ((gid & ~tmx::kFlagMask) == 0) return {gid, nullptr};
        return {gid, look(gid)};
    };
    if (leftInView) {
        // Whole copies, one a cell, the nearest first: a floor's stones and edging go on as
        // they are, where a stretched line would show stripes. Only the copies in view.
        const int copies = static_cast<int>(std::ceil(reachLeft_ / tw));
        const int nearest = std::max(1, index(std::floor(-view.getMaxX() / tw), copies));
        const int farthest = std::min(copies, index(std::ceil(-(view.getMinX() - overX) / tw), copies));
        for (int row = rowMin; row <= rowMax; ++row) {
            auto [gid, l] = tileAt(0, row);
            if (!l) continue;
            const Size q = shownSize(gid, *l);
            const float yb = static_cast<float>(h - 1 - row) * th + l->offset.y;
            if (yb >= view.getMaxY() || yb + q.height <= view.getMinY()) continue;
            for (int k = nearest; k <= farthest; ++k) {
                const float x0 = l->offset.x - static_cast<float>(k) * tw;
                if (x0 >= view.getMaxX() || x0 + q.width <= view.getMinX()) continue;
                addTile(gid, *l, {x0, yb, q.width, q.height}, Part::Whole);
            }
        }
    }
    if (belowInView) {
        for (int col = colMin; col <= colMax; ++col) {
            auto [gid, l] = tileAt(col, h - 1);
            if (!l) continue;
            const Size q = shownSize(gid, *l);
            const float x0 = static_cast<float>(col) * tw + l->offset.x, yb = l->offset.y;
            if (x0 >= view.getMaxX() || x0 + q.width <= view.getMinX()) continue;
            addTile(gid, *l, {x0, yb - reachBelow_, q.width, reachBelow_}, Part::BottomLine);
        }
    }
    if (leftInView && belowInView && view.getMinY() < 0) {
        auto [gid, l] = tileAt(0, h - 1);
        if (l)
            addTile(gid, *l, {l->offset.x - reachLeft_, l->offset.y - reachBelow_, reachLeft_, reachBelow_},
                    Part::Corner);
    }
    if (!scratch_.empty()) canvas.drawQuads(current, scratch_.data(), scratch_.size(), BlendFunc::ALPHA);
}

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    TMXTiledMap* map = makeNode<TMXTiledMap>(TmxDocument::load(tmxFile));
    if (!map) throw AssetError(tmxFile, "map node could not be built");
    // With --log a run shows which maps (the level chunks) it went through.
    log("map: %s loaded, %d x %d tiles", tmxFile.c_str(), map->doc_->width, map->doc_->height);
    return map;
}

TMXTiledMap::TMXTiledMap(std::shared_ptr<const TmxDocument> doc) : doc_(std::move(doc)) {}

bool TMXTiledMap::init() {
    setAnchorPoint({0, 0});
    setContentSize({doc_->pixelWidth(), doc_->pixelHeight()});
    setName(doc_->file);
    std::shared_ptr<const tmx::TileLookTable> looks = looksOf(*doc_);
    int z = 0;
    for (const tmx::Layer& layer : doc_->layers) {
        TMXLayer* node = makeNode<TMXLayer>(doc_, &layer, looks);
        if (!node) return false;
        addChild(node, z++);
        layers_.push_back(node);
    }
    groups_.reserve(doc_->groups.size());
    for (const tmx::ObjectGroup& g : doc_->groups) groups_.push_back(std::make_unique<TMXObjectGroup>(&g));
    return true;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const {
    for (const auto& g : groups_) {
        if (g->getGroupName() == name) return g.get();
    }
    return nullptr;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    for (TMXLayer* l : layers_) {
        if (l->getLayerName() == name) return l;
    }
    return nullptr;
}

Size TMXTiledMap::getMapSize() const {
    return {static_cast<float>(doc_->width), static_cast<float>(doc_->height)};
}
Size TMXTiledMap::getTileSize() const {
    return {static_cast<float>(doc_->tileWidth), static_cast<float>(doc_->tileHeight)};
}

Value TMXTiledMap::getProperty(const std::string& name) const {
    auto it = doc_->properties.find(name);
    return it == doc_->properties.end() ? Value() : it->second;
}

}  // namespace engine
