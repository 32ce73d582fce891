#pragma once
// Tiled maps (TMX files of the Tiled editor), orthogonal only. Two parts:
//   - TmxDocument: the parsed file (tilesets, tile layers, object groups), read once per file
//     and kept in a cache, so building the same map again costs only the node tree;
//   - TMXTiledMap: the node (anchor (0, 0), content size = map size in pixels) whose tile
//     layers are children that draw only the tiles inside the visible area.
//
// Objects are dictionaries of Value: "x", "y" (bottom-left origin, y up: a rectangle reports
// its bottom-left corner, a tile object or a point the point itself), "width", "height",
// "name", "type", "id", "rotation" and the object's custom properties. Reads of a missing
// object or key give a null Value, which reads as 0.
//
// Paths inside a map (tilesets, images, templates) are relative to the file that names them
// and must stay inside the assets folder; a bad file throws AssetError naming it and the reason.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/node.h"
#include "engine/value.h"

namespace engine {

namespace tmx {

// Flag bits of a gid.
inline constexpr uint32_t kFlipHorizontal = 0x80000000u;
inline constexpr uint32_t kFlipVertical = 0x40000000u;
inline constexpr uint32_t kFlipDiagonal = 0x20000000u;
inline constexpr uint32_t kRotateHex120 = 0x10000000u;
inline constexpr uint32_t kFlagMask = kFlipHorizontal | kFlipVertical | kFlipDiagonal | kRotateHex120;

struct Tileset {
    uint32_t firstGid = 1;
    std::string name;
    std::string source;  // asset name of the .tsx file; empty when embedded
    int tileWidth = 0, tileHeight = 0;
    int spacing = 0, margin = 0;
    int tileCount = 0, columns = 0;
    Vec2 tileOffset;  // pixels, y up
    // One image cut in a grid: the asset name and size; empty for an image collection.
    std::string image;
    int imageWidth = 0, imageHeight = 0;
    // Image collection: per tile id, its own image and the part of it that shows
    // (pixels from the image's top left). `rect` has size 0 when the image size is unknown
    // until the image is loaded.
    struct TileImage {
        std::string image;
        Rect rect;
    };
    std::unordered_map<uint32_t, TileImage> tileImages;
    std::unordered_map<uint32_t, ValueMap> tileProperties;
    bool usedByLayers = false;      // some tile layer shows one of its tiles
    std::vector<uint32_t> usedIds;  // the local ids the tile layers show, ascending, once each

    // Pixels of local tile `id` in the grid image (from its top left).
    Rect gridRect(uint32_t id) const;
};

struct Layer {
    std::string name;
    int width = 0, height = 0;  // tiles
    bool visible = true;
    float opacity = 1;
    Vec2 offset;  // pixels, y up
    ValueMap properties;
    // Row by row from the top, flag bits kept; 0 is empty.
    std::vector<uint32_t> gids;
};

struct ObjectGroup {
    std::string name;
    bool visible = true;
    float opacity = 1;
    ValueMap properties;
    ValueVector objects;                             // each a Value holding a ValueMap
    std::unordered_map<std::string, size_t> byName;  // first object of each name
};

// How a tile is drawn: set up when a map node is built (textures loaded).
struct TileLook {
    const Texture* texture = nullptr;  // null: the tile id has no picture; kept by the table
    Rect uv;                           // texture pixels from the top left
    Vec2 offset;                       // tileset offset, pixels, y up
};
struct TileLookTable {
    // Per tileset (same index as TmxDocument::tilesets), the looks of its tiles by local id.
    std::vector<std::vector<TileLook>> perTileset;
    // The textures the looks show, held for as long as any layer draws them.
    std::vector<std::shared_ptr<const Texture>> textures;
};

}  // namespace tmx

struct TmxDocument {
    std::string file;           // asset name
    int width = 0, height = 0;  // tiles
    int tileWidth = 0, tileHeight = 0;
    ValueMap properties;
    std::vector<tmx::Tileset> tilesets;  // ascending firstGid
    std::vector<tmx::Layer> layers;      // drawing order
    std::vector<tmx::ObjectGroup> groups;
    // The tile looks that the first map node built from this document set up, kept for the
    // next ones (a level chunk built again skips every tile); set up afresh once a picture they
    // show is no longer the picture cache's. Map nodes are built on the main thread only.
    mutable std::shared_ptr<const tmx::TileLookTable> looks;

    float pixelWidth() const { return static_cast<float>(width) * static_cast<float>(tileWidth); }
    float pixelHeight() const { return static_cast<float>(height) * static_cast<float>(tileHeight); }
    // The tileset of a gid (flag bits are ignored); null for 0 or a gid below every tileset.
    const tmx::Tileset* tilesetFor(uint32_t gid) const;

    // Reads the map through the cache (by resolved path): a second call returns the same
    // document without reading the file. Throws AssetError.
    static std::shared_ptr<const TmxDocument> load(const std::string& assetName);
    // Starts parsing these maps (those not cached or on their way already) on worker
    // threads, one a map, so that a later load() finds them parsed or waits only for the rest
    // of that one parse; a file's errors come with its load(). Safe to call from any thread.
    // `whenParsed`, if given, runs on the worker with each document it parsed, before any
    // load() can return that document: a place to work out what a game reads from a map
    // ahead of the frame that builds it. It must only read the document; what it throws is
    // dropped (the document is delivered all the same).
    static void prefetch(const std::vector<std::string>& assetNames,
                         std::function<void(const std::shared_ptr<const TmxDocument>&)> whenParsed = {});
    // Parses `bytes` as the contents of `assetName` (paths in it resolve beside that name);
    // no cache.
    static std::shared_ptr<const TmxDocument> parse(const std::vector<unsigned char>& bytes,
                                                    const std::string& assetName);
    // Forgets every document; waits for the parses prefetch() started.
    static void clearCache();
    // Waits for the parses prefetch() started, keeping what they parsed. They read the assets
    // folder: call this before the folder changes.
    static void waitForPrefetches();
};

class TMXObjectGroup {
public:
    explicit TMXObjectGroup(const tmx::ObjectGroup* group) : group_(group) {}
    const std::string& getGroupName() const { return group_->name; }
    // Each entry holds a ValueMap (Value::asValueMap()).
    const ValueVector& getObjects() const { return group_->objects; }
    // The first object of that name, as a Value holding its map (an empty map when there is
    // none). It shares the map with the document, so it is cheap to pass around; reads such
    // as getObject("3")["x"].asInt() give 0 for a missing object or key, and
    // `ValueMap m = getObject("3");` copies the map.
    Value getObject(const std::string& name) const;
    const ValueMap& getProperties() const { return group_->properties; }
    Value getProperty(const std::string& name) const;

private:
    const tmx::ObjectGroup* group_;  // owned by the map's document
};

// One tile layer; a child of its map, drawing the tiles inside the visible area.
class TMXLayer : public Node {
public:
    TMXLayer(std::shared_ptr<const TmxDocument> doc, const tmx::Layer* layer,
             std::shared_ptr<const tmx::TileLookTable> looks);
    bool init() override;
    const std::string& getLayerName() const { return layer_->name; }
    Size getLayerSize() const { return {static_cast<float>(layer_->width), static_cast<float>(layer_->height)}; }
    // gid at a tile coordinate (column, row from the top), flag bits included; 0 outside.
    uint32_t getTileGIDAt(int column, int row) const;
    const ValueMap& getProperties() const { return layer_->properties; }
    // Draws the tiles of the leftmost column `left` units on past the layer's left edge, whole
    // and repeated a cell apart, and those of the bottom row `below` units on under it, each
    // showing its bottom line of texels stretched (the corner: the bottom-left tile's corner
    // texel): a floor that goes on where the map ends (into a screen's margins). Units of the
    // layer's space; 0, the default, draws nothing past the edges.
    void setEdgeReach(float left, float below);
    void draw(Canvas& canvas, const Affine& toWorld) const override;
    // Quads drawn by the last draw() (tests read it to see culling at work), those past the
    // edges included.
    size_t lastDrawnTiles() const { return lastDrawn_; }

private:
    const tmx::TileLook* look(uint32_t gid) const;

    std::shared_ptr<const TmxDocument> doc_;
    const tmx::Layer* layer_;
    std::shared_ptr<const tmx::TileLookTable> looks_;
    float maxTileWidth_ = 0, maxTileHeight_ = 0;
    float reachLeft_ = 0, reachBelow_ = 0;
    mutable std::vector<Quad> scratch_;
    mutable size_t lastDrawn_ = 0;
};

class TMXTiledMap : public Node {
public:
    // Builds the map from its (cached) document and loads the tileset images its layers
    // use. Throws AssetError (missing file, malformed map, missing tileset image, ...).
    static TMXTiledMap* create(const std::string& tmxFile);

    explicit TMXTiledMap(std::shared_ptr<const TmxDocument> doc);
    bool init() override;

    // Null when the map has no group or layer of that name.
    TMXObjectGroup* getObjectGroup(const std::string& name) const;
    const std::vector<std::unique_ptr<TMXObjectGroup>>& getObjectGroups() const { return groups_; }
    TMXLayer* getLayer(const std::string& name) const;
    Size getMapSize() const;   // tiles
    Size getTileSize() const;  // pixels
    const ValueMap& getProperties() const { return doc_->properties; }
    Value getProperty(const std::string& name) const;
    const TmxDocument& document() const { return *doc_; }
    // The same document, for keeping what is worked out from it along with it.
    const std::shared_ptr<const TmxDocument>& sharedDocument() const { return doc_; }

private:
    std::shared_ptr<const TmxDocument> doc_;
    std::vector<std::unique_ptr<TMXObjectGroup>> groups_;
    std::vector<TMXLayer*> layers_;
};

}  // namespace engine
