// Reading TMX files into TmxDocument: tilesets (embedded or .tsx), tile layers (XML, CSV,
// base64 with optional zlib/gzip/zstd), object groups with typed properties and templates.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <pugixml.hpp>

#include "engine/assets.h"
#include "engine/decode.h"
#include "engine/number_reader.h"
#include "engine/tmx_map.h"
#include "engine/worker_pool.h"

namespace engine {

namespace {

// Upper bound for sizes read from a file. With both sides at 65536 a layer's cell count is 2^32,
// which is why cell products are formed in size_t and not in int, while sums such as 2 * margin +
// spacing still fit an int.
constexpr int kMaxDimension = 1 << 16;
// Tile cells over all layers of a map: 16 M cells are 64 MB of tile numbers, more than any
// level needs and little enough that a small hostile file cannot make the game take gigabytes.
constexpr size_t kMaxMapCells = size_t{1} << 24;
// Kept well below the int limit, because a tile count that passes this check is stored as an int.
constexpr int64_t kMaxTilesetTiles = int64_t{1} << 24;
// Bounds the recursion into nested class properties and nested layer groups, whose depth is set by
// the file and would otherwise be limited by the stack alone.
constexpr int kMaxGroupDepth = 32;

// Typed attribute access tied to one file. A map, an external tileset and a template each get
// their own Reader, so that errors name the file that holds the bad value and relative paths
// resolve beside that file.
struct Reader {
    std::string file;  // asset name of the file being read (map, tsx or template)

    [[noreturn]] void fail(const std::string& why) const { throw AssetError(file, why); }

    // A missing attribute yields `def` without a range check, so callers can pass a default
    // outside min..max. A value that is present but malformed or out of range throws instead of
    // falling back to the default.
    int intAttr(const pugi::xml_node& n, const char* name, int def, int min, int max) const {
        pugi::xml_attribute a = n.attribute(name);
        if (!a) return def;
        std::optional<int64_t> v = readInteger(a.value(), min, max);
        if (!v) {
            fail(std::string("<") + n.name() + "> attribute " + name + "=\"" + a.value() + "\" is not a number from " +
                 std::to_string(min) + " to " + std::to_string(max));
        }
        return static_cast<int>(*v);
    }
    double numAttr(const pugi::xml_node& n, const char* name, double def) const {
        pugi::xml_attribute a = n.attribute(name);
        if (!a) return def;
        std::optional<double> v = readReal(a.value());
        if (!v) fail(std::string("<") + n.name() + "> attribute " + name + "=\"" + a.value() + "\" is not a number");
        return *v;
    }
    // Takes the full unsigned 32-bit range, since the flag bits share the number with the tile id.
    // It has no default, so callers test that the attribute exists before they call it.
    uint32_t gidAttr(const pugi::xml_node& n) const {
        pugi::xml_attribute a = n.attribute("gid");
        std::optional<int64_t> v = readInteger(a.value(), 0, 0xffffffffLL);
        if (!v) fail(std::string("bad gid \"") + a.value() + "\"");
        return static_cast<uint32_t>(*v);
    }
    // Any text other than "0" and "false" counts as true, unlike the strict check that bool
    // properties get in readProperties().
    static bool boolAttr(const pugi::xml_node& n, const char* name, bool def) {
        pugi::xml_attribute a = n.attribute(name);
        if (!a) return def;
        return std::strcmp(a.value(), "0") != 0 && std::strcmp(a.value(), "false") != 0;
    }
};

// load_buffer() makes its own copy of the bytes, so callers may pass a temporary buffer and still
// walk the returned document. A parse error becomes an AssetError with the byte offset.
pugi::xml_document loadXml(const std::vector<unsigned char>& bytes, const std::string& file) {
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!res) {
        throw AssetError(file,
                         std::string("malformed XML: ") + res.description() + " at byte " + std::to_string(res.offset));
    }
    return doc;
}

// <properties> of an element into `out`. Typed values keep their type: int as Int, float as
// Double, bool as Bool, the others (string, color, file) as String; class values are maps.
void readProperties(const Reader& r, const pugi::xml_node& owner, ValueMap& out, int depth = 0) {
    // Depth rises by one per class value inside a class value; the check stands before the loop so
    // that the recursion ends before it reads another level.
    if (depth > kMaxGroupDepth) r.fail("properties nested too deeply");
    for (pugi::xml_node p : owner.child("properties").children("property")) {
        std::string name = p.attribute("name").value();
        std::string type = p.attribute("type") ? p.attribute("type").value() : "string";
        pugi::xml_attribute va = p.attribute("value");
        // The value may stand in the attribute or as the element's text, which is how string
        // values with line breaks can be stored.
        const char* text = va ? va.value() : p.child_value();
        if (type == "string" || type == "color" || type == "file") {
            // Assignment, not insertion: a later property of the same name replaces an earlier
            // one. readObjectGroup() builds on this when it reads an object's own properties over
            // those copied from its template.
            out[name] = Value(std::string(text));
        } else if (type == "int" || type == "object") {
            std::optional<double> d;
            if (std::optional<int64_t> v = readInteger(text)) {
                // Whole numbers go through the integer reader first, as a detour through double
                // would round values beyond 2^53.
                out[name] = Value(*v);
            } else if ((d = readReal(text)) && std::fabs(*d) < 9.2e18) {
                // The 9.2e18 bound lies just under 2^63, so the cast to int64_t is defined; a NaN
                // fails the comparison and ends in the error below. The cast cuts toward zero:
                // "3.7" becomes 3 and "-3.7" becomes -3.
                out[name] = Value(static_cast<int64_t>(*d));  // drop a fraction some writers leave
            } else {
                r.fail("property '" + name + "' of type " + type + " has a bad value \"" + text + "\"");
            }
        } else if (type == "float") {
            std::optional<double> d = readReal(text);
            if (!d) r.fail("property '" + name + "' of type float has a bad value \"" + text + "\"");
            out[name] = Value(*d);
        } else if (type == "bool") {
            if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0) {
                out[name] = Value(true);
            } else if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0) {
                out[name] = Value(false);
            } else {
                r.fail("property '" + name + "' of type bool has a bad value \"" + text + "\"");
            }
        } else if (type == "class") {
            // Members go into a fresh map, so a class value replaces an earlier one of the same
            // name as a whole and is not merged with it member by member.
            ValueMap members;
            readProperties(r, p, members, depth + 1);
            out[name] = Value(std::move(members));
        } else {
            r.fail("property '" + name + "' has an unknown property type '" + type + "'");
        }
    }
}

// Fills `out` from a <tileset> element, whether embedded in the map or the root of a .tsx file.
// `r` must belong to the file that holds the element, because image paths are resolved beside
// r.file. The firstgid and source are set by readTileset(), as they stand in the map.
void readTilesetBody(const Reader& r, const pugi::xml_node& ts, tmx::Tileset& out) {
    out.name = ts.attribute("name").value();
    out.tileWidth = r.intAttr(ts, "tilewidth", 0, 0, kMaxDimension);
    out.tileHeight = r.intAttr(ts, "tileheight", 0, 0, kMaxDimension);
    out.spacing = r.intAttr(ts, "spacing", 0, 0, kMaxDimension);
    out.margin = r.intAttr(ts, "margin", 0, 0, kMaxDimension);
    out.tileCount = r.intAttr(ts, "tilecount", 0, 0, static_cast<int>(kMaxTilesetTiles));
    out.columns = r.intAttr(ts, "columns", 0, 0, kMaxDimension);
    if (pugi::xml_node off = ts.child("tileoffset")) {
        // TMX measures y downwards and the engine upwards, hence the changed sign on y.
        out.tileOffset = Vec2(static_cast<float>(r.numAttr(off, "x", 0)), -static_cast<float>(r.numAttr(off, "y", 0)));
    }
    if (pugi::xml_node img = ts.child("image")) {
        if (!img.attribute("source")) r.fail("tileset '" + out.name + "' has an <image> without a source");
        out.image = Assets::resolveBeside(r.file, img.attribute("source").value());
        out.imageWidth = r.intAttr(img, "width", 0, 0, kMaxDimension);
        out.imageHeight = r.intAttr(img, "height", 0, 0, kMaxDimension);
    }
    for (pugi::xml_node tile : ts.children("tile")) {
        // The -1 default only lets the call return when the attribute is missing; the check that
        // follows rejects that case before `id` is used as a key.
        uint32_t id = static_cast<uint32_t>(r.intAttr(tile, "id", -1, 0, (1 << 28) - 1));
        if (!tile.attribute("id")) r.fail("tileset '" + out.name + "' has a <tile> without an id");
        // Indexing tileProperties creates an entry, so tiles without a <properties> element are
        // kept out of the map by this test.
        if (tile.child("properties")) readProperties(r, tile, out.tileProperties[id]);
        if (pugi::xml_node img = tile.child("image")) {
            if (!img.attribute("source")) r.fail("tile " + std::to_string(id) + " has an <image> without a source");
            tmx::Tileset::TileImage ti;
            ti.image = Assets::resolveBeside(r.file, img.attribute("source").value());
            int iw = r.intAttr(img, "width", 0, 0, kMaxDimension);
            int ih = r.intAttr(img, "height", 0, 0, kMaxDimension);
            int x = r.intAttr(tile, "x", 0, 0, kMaxDimension);
            int y = r.intAttr(tile, "y", 0, 0, kMaxDimension);
            // Without a width of its own the tile takes what is left of the image to the right of
            // x: an image 64 wide with x = 16 gives 48. An x past the image's edge makes the
            // default negative, and the rectangle below clamps that to 0.
            int w = r.intAttr(tile, "width", iw - x, 0, kMaxDimension);
            int h = r.intAttr(tile, "height", ih - y, 0, kMaxDimension);
            ti.rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(std::max(w, 0)),
                           static_cast<float>(std::max(h, 0)));
            out.tileImages[id] = std::move(ti);
        }
    }
    if (out.image.empty() && out.tileImages.empty() && out.tileCount > 0) {
        // A tileset whose tiles have no picture at all; only an error if a layer uses it.
    }
    if (!out.image.empty()) {
        // The divisions below depend on this check: with a positive tile size and a spacing of at
        // least 0, their divisors cannot be zero.
        if (out.tileWidth <= 0 || out.tileHeight <= 0) r.fail("tileset '" + out.name + "' has no tile size");
        // Derived when the file gives no column count. The last tile in a row has no gap after it,
        // so one spacing is added before dividing. An image 272 wide with margin 1, spacing 2 and
        // tiles of 32 gives (272 - 2 + 2) / 34 = 8 columns. A margin wider than the image would
        // give a negative number, which becomes 0.
        if (out.columns == 0 && out.imageWidth > 0) {
            out.columns = std::max(0, (out.imageWidth - 2 * out.margin + out.spacing) / (out.tileWidth + out.spacing));
        }
        if (out.tileCount == 0 && out.imageHeight > 0 && out.columns > 0) {
            // Rows follow the same formula as columns. The product is formed in 64 bits because
            // 65536 rows of 65536 columns overflow an int. A declared tilecount was range-checked
            // when it was read, so only this derived one needs the limit applied here.
            int64_t rows =
                std::max(0, (out.imageHeight - 2 * out.margin + out.spacing) / (out.tileHeight + out.spacing));
            int64_t count = rows * out.columns;
            if (count > kMaxTilesetTiles) {
                r.fail("tileset '" + out.name + "' would hold " + std::to_string(count) + " tiles (at most " +
                       std::to_string(kMaxTilesetTiles) + ")");
            }
            out.tileCount = static_cast<int>(count);
        }
    }
}

// Parses comma-separated gids by hand, at most `expected` of them. A comma after the last number
// is accepted, since the loop then meets the end of the text. Too few numbers are not an error
// here; readLayerData() compares the count afterwards.
std::vector<uint32_t> readCsv(const Reader& r, const char* text, size_t expected, const std::string& layer) {
    std::vector<uint32_t> gids;
    // The size was already bounded by the cell limit in DocumentReader::read(), which runs before
    // any layer data is decoded.
    gids.reserve(expected);
    const char* p = text;
    while (true) {
        while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
        if (*p == '\0') break;
        if (*p < '0' || *p > '9')
            r.fail("layer '" + layer + "': bad CSV data near \"" + std::string(p, strnlen(p, 12)) + "\"");
        uint64_t v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<uint64_t>(*p - '0');
            // Checked after every digit, so v never exceeds 0xffffffff before the next
            // multiplication and a long run of digits cannot wrap the 64-bit value around.
            if (v > 0xffffffffull) r.fail("layer '" + layer + "': gid out of range in CSV data");
            ++p;
        }
        // Tested before the push, so surplus data stops at the first extra number instead of
        // growing the vector.
        if (gids.size() == expected)
            r.fail("layer '" + layer + "': CSV data has more than " + std::to_string(expected) + " tiles");
        gids.push_back(static_cast<uint32_t>(v));
        while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
        if (*p == ',')
            ++p;
        else if (*p != '\0')
            r.fail("layer '" + layer + "': bad CSV data (expected a comma)");
    }
    return gids;
}

// Brings each supported encoding to one form: exactly `cells` gids in the order of the file, flag
// bits still included. Any other count throws, so later code can index the result by the layer's
// width and height.
std::vector<uint32_t> readLayerData(const Reader& r, const pugi::xml_node& data, size_t cells,
                                    const std::string& layer) {
    std::string encoding = data.attribute("encoding").value();
    std::string compression = data.attribute("compression").value();
    std::vector<uint32_t> gids;
    if (data.child("chunk")) r.fail("layer '" + layer + "': chunked (infinite) layer data is not supported");
    if (encoding.empty()) {
        if (!compression.empty()) r.fail("layer '" + layer + "': compression without an encoding");
        gids.reserve(cells);
        for (pugi::xml_node t : data.children("tile")) {
            if (gids.size() == cells) r.fail("layer '" + layer + "': more <tile> elements than cells");
            // A <tile> without a gid is an empty cell and must still be pushed as 0, or all cells
            // after it would move up by one.
            gids.push_back(t.attribute("gid") ? r.gidAttr(t) : 0);
        }
    } else if (encoding == "csv") {
        if (!compression.empty()) r.fail("layer '" + layer + "': compression '" + compression + "' with CSV data");
        gids = readCsv(r, data.child_value(), cells, layer);
    } else if (encoding == "base64") {
        std::vector<uint8_t> bytes = decode::base64(data.child_value(), r.file);
        // Four bytes per gid once decompressed. The decompressors are given this size as well.
        size_t expected = cells * 4;
        if (compression.empty()) {
        } else if (compression == "zlib") {
            bytes = decode::zlib(bytes, expected, r.file);
        } else if (compression == "gzip") {
            bytes = decode::gzip(bytes, expected, r.file);
        } else if (compression == "zstd") {
            bytes = decode::zstd(bytes, expected, r.file);
        } else {
            r.fail("layer '" + layer + "': unknown compression '" + compression + "'");
        }
        // The loop below reads four bytes for each cell without a check of its own, so the sizes
        // must agree before it starts.
        if (bytes.size() != expected) {
            r.fail("layer '" + layer + "': wrong data size: " + std::to_string(bytes.size()) + " bytes for " +
                   std::to_string(cells) + " tiles (expected " + std::to_string(expected) + ")");
        }
        gids.resize(cells);
        for (size_t i = 0; i < cells; ++i) {
            const uint8_t* b = &bytes[i * 4];
            // Gids are stored with the lowest byte first. Building them by shifts gives the same
            // result on any host byte order: the bytes 05 00 00 80 become 0x80000005.
            gids[i] = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
        }
    } else {
        r.fail("layer '" + layer + "': unknown encoding '" + encoding + "'");
    }
    if (gids.size() != cells) {
        r.fail("layer '" + layer + "': " + std::to_string(gids.size()) + " tiles of data for " + std::to_string(cells) +
               " cells");
    }
    return gids;
}

// What objects take over from a template file. Converted once per map and then copied into each
// object that names it, where the object's own attributes and properties are laid over it.
struct Template {
    std::string file;
    ValueMap values;            // attributes and properties of its object, already converted
    std::string shape;          // "point", "ellipse", "polygon", "polyline", "text" or empty
    uint32_t gid = 0;           // as the template's own tileset numbers it
    std::string tilesetSource;  // that tileset's .tsx asset name
    uint32_t tilesetFirstGid = 1;
    // Tells a template that states a width or height from one that states neither, as 0 is a valid
    // size too.
    bool hasSize = false;
    double width = 0, height = 0;
};

class DocumentReader {
public:
    // Keeps a reference to `doc`, which must outlive the reader. After a throw the document is
    // left partly filled.
    DocumentReader(const std::string& file, TmxDocument& doc) : r_{file}, doc_(doc) {}

    // The order of the steps matters. The map size comes first, as it is the default for layer
    // sizes and the base for flipping y. Tilesets come before layers, because template gids are
    // renumbered against them, and they are sorted before checkGids(), because tilesetFor()
    // expects ascending firstGid.
    void read(const pugi::xml_document& xml) {
        pugi::xml_node map = xml.child("map");
        if (!map) r_.fail("not a TMX map (no <map> element)");
        std::string orientation = map.attribute("orientation") ? map.attribute("orientation").value() : "orthogonal";
        if (orientation != "orthogonal")
            r_.fail("unsupported orientation '" + orientation + "' (only orthogonal maps are read)");
        if (Reader::boolAttr(map, "infinite", false)) r_.fail("infinite maps are not supported");
        // The -1 defaults lie outside the accepted range and stand for a missing attribute until
        // the check below rejects the map.
        doc_.width = r_.intAttr(map, "width", -1, 1, kMaxDimension);
        doc_.height = r_.intAttr(map, "height", -1, 1, kMaxDimension);
        doc_.tileWidth = r_.intAttr(map, "tilewidth", -1, 1, kMaxDimension);
        doc_.tileHeight = r_.intAttr(map, "tileheight", -1, 1, kMaxDimension);
        if (!map.attribute("width") || !map.attribute("height") || !map.attribute("tilewidth") ||
            !map.attribute("tileheight")) {
            r_.fail("<map> needs width, height, tilewidth and tileheight");
        }
        readProperties(r_, map, doc_.properties);
        // Declared sizes first, so that no layer's data is decoded for a map that is too large.
        if (size_t cells = declaredCells(map, 0); cells > kMaxMapCells) {
            r_.fail("map has " + std::to_string(cells) + " tile cells over all its layers (at most " +
                    std::to_string(kMaxMapCells) + ")");
        }
        for (pugi::xml_node ts : map.children("tileset")) readTileset(ts);
        // tilesetFor() picks the last tileset that starts at or below a gid. The sort is stable,
        // so of two with the same firstgid the one later in the file is found.
        std::stable_sort(doc_.tilesets.begin(), doc_.tilesets.end(),
                         [](const tmx::Tileset& a, const tmx::Tileset& b) { return a.firstGid < b.firstGid; });
        readLayers(map, Vec2(), 1.0f, true, 0);
        checkGids();
    }

private:
    // Cells of every tile layer under `parent`, groups included; each layer's count is at
    // most 2^32, so the sum of the layers a file can hold fits easily.
    size_t declaredCells(const pugi::xml_node& parent, int depth) const {
        if (depth > kMaxGroupDepth) r_.fail("layer groups nested too deeply");
        size_t cells = 0;
        for (pugi::xml_node n : parent.children()) {
            if (std::strcmp(n.name(), "group") == 0) {
                cells += declaredCells(n, depth + 1);
            } else if (std::strcmp(n.name(), "layer") == 0) {
                cells += static_cast<size_t>(r_.intAttr(n, "width", doc_.width, 1, kMaxDimension)) *
                         static_cast<size_t>(r_.intAttr(n, "height", doc_.height, 1, kMaxDimension));
            }
            // Stops as soon as the limit is passed, so the returned count is then a lower bound
            // for the whole map and not its full total.
            if (cells > kMaxMapCells) return cells;
        }
        return cells;
    }

    // Tilesets are appended in file order and sorted later by read(). An embedded tileset keeps an
    // empty source, while an external one records its resolved asset name, which
    // remapTemplateGid() compares with a template's tileset.
    void readTileset(const pugi::xml_node& ts) {
        tmx::Tileset out;
        std::optional<int64_t> first = readInteger(ts.attribute("firstgid").value(), 1, 0x0fffffff);
        if (!first) r_.fail("<tileset> needs a firstgid from 1");
        out.firstGid = static_cast<uint32_t>(*first);
        if (pugi::xml_attribute src = ts.attribute("source")) {
            out.source = Assets::resolveBeside(r_.file, src.value());
            // From here on errors and image paths belong to the .tsx file, not to the map.
            Reader tr{out.source};
            std::vector<unsigned char> bytes = Assets::readBytes(out.source);
            pugi::xml_document tsx = loadXml(bytes, out.source);
            pugi::xml_node root = tsx.child("tileset");
            if (!root) tr.fail("not a tileset file (no <tileset> element)");
            readTilesetBody(tr, root, out);
        } else {
            readTilesetBody(r_, ts, out);
        }
        doc_.tilesets.push_back(std::move(out));
    }

    // Flattens nested groups in document order. Each level passes down its sums: offsets add up,
    // opacities multiply and visibility needs every ancestor to be visible. A group at opacity 0.5
    // around a layer at 0.5 gives that layer 0.25. Groups leave no entry of their own in the
    // document.
    void readLayers(const pugi::xml_node& parent, Vec2 offset, float opacity, bool visible, int depth) {
        if (depth > kMaxGroupDepth) r_.fail("layer groups nested too deeply");
        for (pugi::xml_node n : parent.children()) {
            std::string kind = n.name();
            if (kind != "layer" && kind != "objectgroup" && kind != "group") continue;
            // Offsets are turned to y up at this point, so the additions further down work on one
            // orientation.
            Vec2 off = offset + Vec2(static_cast<float>(r_.numAttr(n, "offsetx", 0)),
                                     -static_cast<float>(r_.numAttr(n, "offsety", 0)));
            float op = opacity * static_cast<float>(std::clamp(r_.numAttr(n, "opacity", 1), 0.0, 1.0));
            bool vis = visible && Reader::boolAttr(n, "visible", true);
            if (kind == "group") {
                readLayers(n, off, op, vis, depth + 1);
            } else if (kind == "layer") {
                readTileLayer(n, off, op, vis);
            } else {
                readObjectGroup(n, off, op, vis);
            }
        }
    }

    // The offset, opacity and visibility passed in are already combined with those of all
    // enclosing groups, so they are stored as they are.
    void readTileLayer(const pugi::xml_node& n, Vec2 offset, float opacity, bool visible) {
        tmx::Layer layer;
        layer.name = n.attribute("name").value();
        layer.width = r_.intAttr(n, "width", doc_.width, 1, kMaxDimension);
        layer.height = r_.intAttr(n, "height", doc_.height, 1, kMaxDimension);
        size_t cells = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
        layer.visible = visible;
        layer.opacity = opacity;
        layer.offset = offset;
        readProperties(r_, n, layer.properties);
        pugi::xml_node data = n.child("data");
        if (!data) r_.fail("layer '" + layer.name + "' has no <data>");
        layer.gids = readLayerData(r_, data, cells, layer.name);
        doc_.layers.push_back(std::move(layer));
    }

    // Reads a template on its first use and returns the stored one afterwards, keyed by resolved
    // name so that different spellings of a path share an entry. The returned reference stays
    // valid when more templates are added, as unordered_map does not move its elements. A failure
    // throws before anything is stored.
    const Template& loadTemplate(const std::string& relative) {
        std::string name = Assets::resolveBeside(r_.file, relative);
        auto it = templates_.find(name);
        if (it != templates_.end()) return it->second;
        Reader tr{name};
        pugi::xml_document xml = loadXml(Assets::readBytes(name), name);
        pugi::xml_node root = xml.child("template");
        pugi::xml_node obj = root.child("object");
        if (!root || !obj) tr.fail("not an object template (no <template><object>)");
        Template t;
        t.file = name;
        if (pugi::xml_node ts = root.child("tileset")) {
            t.tilesetFirstGid = static_cast<uint32_t>(tr.intAttr(ts, "firstgid", 1, 1, 0x0fffffff));
            if (ts.attribute("source")) t.tilesetSource = Assets::resolveBeside(name, ts.attribute("source").value());
        }
        if (obj.attribute("gid")) t.gid = tr.gidAttr(obj);
        // Properties go in before the name and type attributes, so that the attributes win over
        // properties that happen to be called "name" or "type".
        readProperties(tr, obj, t.values);
        if (obj.attribute("name")) t.values["name"] = Value(std::string(obj.attribute("name").value()));
        // The type can be written as `type` or as `class`; both end up under "type". A missing
        // `class` reads as an empty string, which leaves the key unset.
        const char* type = obj.attribute("type") ? obj.attribute("type").value() : obj.attribute("class").value();
        if (*type) t.values["type"] = Value(std::string(type));
        if (obj.attribute("width") || obj.attribute("height")) {
            t.hasSize = true;
            t.width = tr.numAttr(obj, "width", 0);
            t.height = tr.numAttr(obj, "height", 0);
        }
        t.shape = shapeOf(obj);
        return templates_.emplace(name, std::move(t)).first->second;
    }

    // Returns the first marker element found, or an empty string for plain rectangles and tile
    // objects.
    static std::string shapeOf(const pugi::xml_node& obj) {
        for (const char* s : {"point", "ellipse", "polygon", "polyline", "text"}) {
            if (obj.child(s)) return s;
        }
        return {};
    }

    // Turns "0,0 32,16" into the points (0, 0) and (32, -16). Each round takes one number, a
    // comma, a second number and then a space or the end. Trailing spaces end the loop, and a
    // missing attribute gives an empty list.
    ValueVector readPoints(const pugi::xml_node& shape) {
        ValueVector points;
        // `rest` is a view into this string, which therefore has to live through the whole loop.
        const std::string text = shape.attribute("points").value();
        std::string_view rest = text;
        while (rest.find_first_not_of(' ') != std::string_view::npos) {
            std::optional<double> x = readLeadingReal(rest, rest);
            if (!x || rest.empty() || rest.front() != ',') r_.fail("bad points \"" + text + "\"");
            std::optional<double> y = readLeadingReal(rest.substr(1), rest);
            if (!y || (!rest.empty() && rest.front() != ' ')) r_.fail("bad points \"" + text + "\"");
            // Relative to the object's point, y up like the rest of the map.
            points.push_back(Value(ValueMap{{"x", Value(*x)}, {"y", Value(-*y)}}));
        }
        return points;
    }

    // Builds one map of values per object in layers: the template's values, then the object's own
    // properties, then its attributes, each replacing what came before. The group's offset is
    // worked into the object positions.
    void readObjectGroup(const pugi::xml_node& n, Vec2 offset, float opacity, bool visible) {
        tmx::ObjectGroup group;
        group.name = n.attribute("name").value();
        group.visible = visible;
        group.opacity = opacity;
        readProperties(r_, n, group.properties);
        const double mapHeight = doc_.pixelHeight();
        for (pugi::xml_node o : n.children("object")) {
            ValueMap obj;
            std::string shape;
            uint32_t gid = 0;
            double width = 0, height = 0;
            bool hasSize = false;
            if (pugi::xml_attribute tpl = o.attribute("template")) {
                const Template& t = loadTemplate(tpl.value());
                obj = t.values;
                shape = t.shape;
                // The template counts tiles from its own tileset's firstgid, so its number has to
                // be translated before it means anything in this map.
                if (t.gid) gid = remapTemplateGid(t);
                if (t.hasSize) {
                    hasSize = true;
                    width = t.width;
                    height = t.height;
                }
            }
            readProperties(r_, o, obj);
            // A gid on the object itself already uses the map's numbering and replaces the
            // template's without translation.
            if (o.attribute("gid")) gid = r_.gidAttr(o);
            if (o.attribute("width") || o.attribute("height")) {
                hasSize = true;
                // The current value serves as the default, so an object that states only its width
                // keeps the template's height.
                width = r_.numAttr(o, "width", width);
                height = r_.numAttr(o, "height", height);
            }
            if (std::string s = shapeOf(o); !s.empty()) shape = s;
            double x = r_.numAttr(o, "x", 0) + offset.x;
            // ty is measured downwards while offset.y points up, hence the subtraction. The flip
            // then gives a y-up position, for rectangles, ellipses and texts that of the lower
            // edge. With a map height of 320, y = 100, height = 32 and offsety = 8, offset.y is
            // -8, ty is 108 and y becomes 320 - 108 - 32 = 180.
            double ty = r_.numAttr(o, "y", 0) - offset.y;
            // Tile objects and points are anchored at (x, y) itself; rectangles at their top left.
            double y = (gid != 0 || shape == "point" || shape == "polygon" || shape == "polyline")
                           ? mapHeight - ty
                           : mapHeight - ty - height;
            if (o.attribute("id")) obj["id"] = Value(r_.intAttr(o, "id", 0, 0, 0x7fffffff));
            if (o.attribute("name")) obj["name"] = Value(std::string(o.attribute("name").value()));
            const char* type = o.attribute("type") ? o.attribute("type").value() : o.attribute("class").value();
            if (*type) obj["type"] = Value(std::string(type));
            // Name and type are filled in even when empty, so readers of the map find both keys in
            // every object.
            if (!obj.count("name")) obj["name"] = Value(std::string());
            if (!obj.count("type")) obj["type"] = Value(std::string());
            obj["x"] = Value(x);
            obj["y"] = Value(y);
            obj["width"] = Value(hasSize ? width : 0.0);
            obj["height"] = Value(hasSize ? height : 0.0);
            // Kept small: the chunk builder copies these maps in the middle of a run.
            if (double rot = r_.numAttr(o, "rotation", 0); rot != 0) obj["rotation"] = Value(rot);
            if (!Reader::boolAttr(o, "visible", true)) obj["visible"] = Value(false);
            // Stored as 64 bits so that a gid with its top flag bit set stays positive. Objects
            // without a tile have no such key.
            if (gid) obj["gid"] = Value(static_cast<int64_t>(gid));
            if (shape == "point") obj["point"] = Value(true);
            if (shape == "ellipse") obj["ellipse"] = Value(true);
            if (shape == "polygon") obj["points"] = Value(readPoints(o.child("polygon")));
            if (shape == "polyline") obj["polylinePoints"] = Value(readPoints(o.child("polyline")));
            if (shape == "text") obj["text"] = Value(std::string(o.child("text").child_value()));
            std::string name = obj["name"].asString();
            // The current size is the index this object gets from the push_back below, so the
            // entry must be made first. Unnamed objects are left out of the lookup.
            if (!name.empty()) group.byName.emplace(name, group.objects.size());
            group.objects.push_back(Value(std::move(obj)));
        }
        doc_.groups.push_back(std::move(group));
    }

    // Translates a template's gid by matching the tilesets' resolved .tsx names. Tile 5 of a
    // template tileset that starts at 1 becomes 105 if the map has the same tileset at 101. The
    // flag bits are taken off for the arithmetic and put back afterwards. Without a match the
    // number is returned as it stands.
    uint32_t remapTemplateGid(const Template& t) const {
        uint32_t flags = t.gid & tmx::kFlagMask;
        uint32_t id = t.gid & ~tmx::kFlagMask;
        for (const tmx::Tileset& ts : doc_.tilesets) {
            if (!t.tilesetSource.empty() && ts.source == t.tilesetSource && id >= t.tilesetFirstGid) {
                return (id - t.tilesetFirstGid + ts.firstGid) | flags;
            }
        }
        return t.gid;
    }

    // Walks every tile layer once to reject gids below the first tileset and to record which tiles
    // of each tileset the layers use. Needs the sorted tilesets and the finished layers.
    void checkGids() {
        for (const tmx::Layer& layer : doc_.layers) {
            for (uint32_t gid : layer.gids) {
                uint32_t id = gid & ~tmx::kFlagMask;
                if (id == 0) continue;
                const tmx::Tileset* ts = doc_.tilesetFor(id);
                if (!ts)
                    r_.fail("layer '" + layer.name + "' uses gid " + std::to_string(id) + " that no tileset holds");
                // tilesetFor() is a const method, but the document behind doc_ is not const while
                // it is being read, so writing through the cast pointer is allowed.
                auto* used = const_cast<tmx::Tileset*>(ts);
                used->usedByLayers = true;
                const uint32_t local = id - ts->firstGid;
                // Skips runs of the same tile, so a large area filled with one tile adds a single
                // entry. Repeats further apart get in and are removed below: the tiles 3 3 3 5 3
                // are recorded as 3 5 3 and end as 3 5.
                if (used->usedIds.empty() || used->usedIds.back() != local) used->usedIds.push_back(local);
            }
        }
        for (tmx::Tileset& ts : doc_.tilesets) {
            std::sort(ts.usedIds.begin(), ts.usedIds.end());
            ts.usedIds.erase(std::unique(ts.usedIds.begin(), ts.usedIds.end()), ts.usedIds.end());
        }
    }

    Reader r_;
    TmxDocument& doc_;
    std::unordered_map<std::string, Template> templates_;
};

// Parsed documents by resolved path, and the ones that prefetch() is parsing on a worker.
// `gGeneration` moves on with every clearCache(), so a parse started before a clear never
// lands in the cache after it.
std::mutex gCacheMutex;
// Finished documents enter here through load() alone; the workers never touch it. This map,
// gParsing, gGeneration and the list from parsers() are all guarded by gCacheMutex.
std::unordered_map<std::string, std::shared_ptr<const TmxDocument>> gCache;
// Shared futures, because several threads may load the same map and wait for one parse.
std::unordered_map<std::string, std::shared_future<std::shared_ptr<const TmxDocument>>> gParsing;
uint64_t gGeneration = 0;
// The parses on their way; at exit they are waited for, as they read the assets folder
// (made after it, so they go before it).
struct Workers {
    std::vector<std::future<void>> running;
    ~Workers() {
        for (std::future<void>& w : running) w.wait();
    }
};
// Returns the live list, so callers hold gCacheMutex for as long as they use the reference.
std::vector<std::future<void>>& parsers() {
    (void)Assets::root();
    static Workers workers;
    return workers.running;
}

std::shared_ptr<const TmxDocument> readAndParse(const std::string& assetName) {
    return TmxDocument::parse(Assets::readBytes(assetName), assetName);
}

}  // namespace

// Area of a tile in the tileset image, in pixels from its top left corner. `id` counts from 0
// within the tileset. With 8 columns, tiles of 32, spacing 2 and margin 1, id 10 is column 2, row
// 1 and starts at (1 + 2 * 34, 1 + 34) = (69, 35). A column count of 0 is treated as 1 to keep the
// division defined.
Rect tmx::Tileset::gridRect(uint32_t id) const {
    int cols = std::max(columns, 1);
    int col = static_cast<int>(id % static_cast<uint32_t>(cols));
    int row = static_cast<int>(id / static_cast<uint32_t>(cols));
    return Rect(static_cast<float>(margin) + static_cast<float>(col) * static_cast<float>(tileWidth + spacing),
                static_cast<float>(margin) + static_cast<float>(row) * static_cast<float>(tileHeight + spacing),
                static_cast<float>(tileWidth), static_cast<float>(tileHeight));
}

// Expects `tilesets` in ascending firstGid order, as the loop stops at the first one that starts
// too high. With tilesets at 1 and 101, gid 100 gives the first and gid 101 the second. The tile
// count is not compared. Null means an empty cell or a gid below every tileset. The pointer refers
// into the vector.
const tmx::Tileset* TmxDocument::tilesetFor(uint32_t gid) const {
    gid &= ~tmx::kFlagMask;
    if (gid == 0) return nullptr;
    const tmx::Tileset* found = nullptr;
    for (const tmx::Tileset& ts : tilesets) {
        if (ts.firstGid <= gid)
            found = &ts;
        else
            break;
    }
    return found;
}

// Parses without touching the cache, so it can run on a worker. The document is handed out as
// const and can then be shared between threads. The reader, with the templates it loaded, ends
// with the parse.
std::shared_ptr<const TmxDocument> TmxDocument::parse(const std::vector<unsigned char>& bytes,
                                                      const std::string& assetName) {
    auto doc = std::make_shared<TmxDocument>();
    doc->file = assetName;
    pugi::xml_document xml = loadXml(bytes, assetName);
    DocumentReader(assetName, *doc).read(xml);
    return doc;
}

// Returns the cached document, waits for a prefetch of the same file, or parses it on the calling
// thread. If two threads miss at the same time, both parse and the later one replaces the cache
// entry; either result remains valid for its holder.
std::shared_ptr<const TmxDocument> TmxDocument::load(const std::string& assetName) {
    std::string key = Assets::resolve(assetName);
    std::shared_future<std::shared_ptr<const TmxDocument>> parsing;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        auto it = gCache.find(key);
        if (it != gCache.end()) return it->second;
        auto p = gParsing.find(key);
        if (p != gParsing.end()) parsing = p->second;
        // Taken under the same lock as the lookups, so it tells whether a clear came between them
        // and the store at the end.
        generation = gGeneration;
    }
    std::shared_ptr<const TmxDocument> doc;
    try {
        // Runs without the lock, so other loads are not held up by a long parse. get() throws
        // again whatever error the worker stored.
        doc = parsing.valid() ? parsing.get() : readAndParse(assetName);
    } catch (...) {
        // A failed prefetch is reported once; the next load reads the file again.
        std::lock_guard<std::mutex> lock(gCacheMutex);
        // After a clear, an entry under this key would belong to a newer prefetch and has to stay.
        if (generation == gGeneration) gParsing.erase(key);
        throw;
    }
    std::lock_guard<std::mutex> lock(gCacheMutex);
    // Moves the result from gParsing to gCache under one lock. If the cache was cleared meanwhile,
    // the caller still gets its document but nothing is stored.
    if (generation == gGeneration) {
        gParsing.erase(key);
        gCache[key] = doc;
    }
    return doc;
}

// Starts a parse for each name and returns without waiting; load() later collects the result or
// the error. whenParsed runs on the worker before the result is published, so it must not load the
// same map: that call would wait for the very job it runs in.
void TmxDocument::prefetch(const std::vector<std::string>& assetNames,
                           std::function<void(const std::shared_ptr<const TmxDocument>&)> whenParsed) {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    // Drops the futures of finished jobs, so the list does not grow with each call. A wait of zero
    // seconds only asks for the state.
    std::erase_if(parsers(), [](const std::future<void>& w) {
        return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    for (const std::string& name : assetNames) {
        std::string key;
        try {
            key = Assets::resolve(name);
        } catch (const AssetError&) {
            continue;  // a name that leaves the assets folder: load() reports it
        }
        // Also catches a name listed twice, as its first occurrence has already entered gParsing.
        if (gCache.count(key) || gParsing.count(key)) continue;
        // Held by shared_ptr because a promise cannot be copied, while the lambda that captures it
        // may have to be.
        auto done = std::make_shared<std::promise<std::shared_ptr<const TmxDocument>>>();
        gParsing[key] = done->get_future().share();
        parsers().push_back(WorkerPool::instance().post(
            [done, name, whenParsed] {
                std::shared_ptr<const TmxDocument> doc;
                try {
                    doc = readAndParse(name);
                } catch (...) {
                    // Hands the error to the thread that calls load(), instead of letting it
                    // escape into the pool's job.
                    done->set_exception(std::current_exception());
                    return;
                }
                if (whenParsed) {
                    try {
                        whenParsed(doc);
                    } catch (...) {
                        // The caller's own look-ahead failed; the map itself is fine.
                    }
                }
                done->set_value(std::move(doc));
            },
            WorkerPool::Urgency::Now));
    }
}

// Takes over the current list and waits for those jobs. Their results stay in gParsing for load(),
// and a prefetch started during the wait is not waited for.
void TmxDocument::waitForPrefetches() {
    std::vector<std::future<void>> workers;
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        workers.swap(parsers());
    }
    for (std::future<void>& w : workers) w.wait();  // outside the lock, which a parse may take
}

// Forgets all documents and running parses, then waits for the workers. Documents already handed
// out live on through their shared_ptr, and a load() that is waiting for a parse still gets its
// result.
void TmxDocument::clearCache() {
    std::vector<std::future<void>> workers;
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        gCache.clear();
        gParsing.clear();
        workers.swap(parsers());
        // Raised under the lock that also covers the clearing, so a load() sees either the old
        // entries with the old number or the empty maps with the new one.
        ++gGeneration;
    }
    // Parses still running read the assets folder, which the caller may be about to change.
    for (std::future<void>& w : workers) w.wait();
}

}  // namespace engine
