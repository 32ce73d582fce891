// Sprite sheets: property lists of formats 0 to 3 that sheet packers write. Each frame names
// its trimmed rectangle in the texture, whether it is stored turned, its offset and its
// original size.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/number_reader.h"
#include "engine/plist.h"
#include "engine/sprite_frame.h"

namespace engine {

namespace {

// Numbers of a "{{x,y},{w,h}}" or "{x,y}" string, in order; fractions, signs and spaces allowed.
bool parseNumbers(const std::string& s, size_t count, float* out) {
    // Separators are skipped loosely, without checking that braces pair up. "{{2,3},{10,20}}"
    // yields 2, 3, 10 and 20, leaving "}}" for the last skip. On false, `out` may be partly
    // filled.
    size_t found = 0;
    std::string_view rest = s;
    auto skip = [&](const char* separators) {
        size_t at = rest.find_first_not_of(separators);
        rest.remove_prefix(at == std::string_view::npos ? rest.size() : at);
    };
    while (found < count) {
        skip("{}, \t");
        std::optional<float> v = readFloat(rest.substr(0, rest.find_first_of("{}, \t")));
        if (!v) return false;
        out[found++] = *v;
        // Without a further separator find_first_of gives npos, which min cuts down to the rest of
        // the string.
        rest.remove_prefix(std::min(rest.size(), rest.find_first_of("{}, \t")));
    }
    // The comma is left out here on purpose of the check below: "{1,2,3}" read for two numbers
    // leaves ",3}", which is not empty and so is refused.
    skip("} \t");
    return rest.empty();
}

// Typed reads from one frame's dictionary. Each failure becomes an AssetError that names the
// sheet, the frame and the key.
struct SheetReader {
    // A reference, so the reader must not outlive the string it was made from.
    const std::string& file;

    Rect rect(const ValueMap& d, const std::string& key, const std::string& frame) const {
        float n[4];
        if (!parseNumbers(get(d, key, frame).asString(), 4, n))
            throw bad(frame, key, "is not a rectangle {{x,y},{w,h}}");
        return {n[0], n[1], n[2], n[3]};
    }
    Vec2 point(const ValueMap& d, const std::string& key, const std::string& frame) const {
        float n[2];
        if (!parseNumbers(get(d, key, frame).asString(), 2, n)) throw bad(frame, key, "is not a point {x,y}");
        return {n[0], n[1]};
    }
    Size size(const ValueMap& d, const std::string& key, const std::string& frame) const {
        Vec2 p = point(d, key, frame);
        return {p.x, p.y};
    }
    const Value& get(const ValueMap& d, const std::string& key, const std::string& frame) const {
        auto it = d.find(key);
        if (it == d.end()) throw bad(frame, key, "is missing");
        return it->second;
    }
    // Strings are let through beside the two number types, and asFloat converts them; other types
    // are refused before the conversion.
    float number(const ValueMap& d, const std::string& key, const std::string& frame) const {
        const Value& v = get(d, key, frame);
        if (v.type() != Value::Type::Int && v.type() != Value::Type::Double && v.type() != Value::Type::String) {
            throw bad(frame, key, "is not a number");
        }
        return v.asFloat();
    }
    // Returns the error instead of throwing it, so that the callers' own `throw` shows where their
    // path ends.
    AssetError bad(const std::string& frame, const std::string& key, const std::string& why) const {
        return AssetError(file, "frame '" + frame + "': key '" + key + "' " + why);
    }
};

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    addSpriteFramesWithFile(plist, std::string());
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // The sheet's name alone decides: asking again with another `textureFile` changes nothing
    // until clear() is called.
    if (isSheetLoaded(plist)) return;
    ValueMap root = readPlistDictionary(plist);
    const ValueMap& frames = root["frames"].asValueMap();
    if (root["frames"].type() != Value::Type::Map) throw AssetError(plist, "sprite sheet has no 'frames' dictionary");
    const ValueMap& meta = root["metadata"].asValueMap();
    // A sheet whose metadata names no format is read as format 0. The range check below means the
    // switch over formats meets only 0 to 3.
    int format = meta.count("format") ? meta.at("format").asInt() : 0;
    if (format < 0 || format > 3) throw AssetError(plist, "unsupported sprite sheet format " + std::to_string(format));

    std::string textureName = textureFile;
    // The caller's texture name wins, then textureFileName, then realTextureFileName, and last the
    // sheet's own name with .png.
    if (textureName.empty()) {
        std::string named;
        if (meta.count("textureFileName")) named = meta.at("textureFileName").asString();
        if (named.empty() && meta.count("realTextureFileName")) named = meta.at("realTextureFileName").asString();
        if (!named.empty()) {
            textureName = Assets::resolveBeside(plist, named);
        } else {
            size_t dot = plist.rfind('.');
            size_t slash = plist.rfind('/');
            // A dot counts as an extension only after the last slash: "ui/sheet.plist" gives
            // "ui/sheet.png", while "ui.v2/sheet" keeps its folder whole and gives
            // "ui.v2/sheet.png".
            bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
            textureName = (hasExt ? plist.substr(0, dot) : plist) + ".png";
        }
    }
    std::shared_ptr<Texture> texture;
    try {
        texture = TextureCache::instance().get(textureName);
    } catch (const AssetError& e) {
        // Thrown anew under the sheet's name, with the texture's name and the first error's reason
        // kept in the text.
        throw AssetError(plist, "texture '" + textureName + "' of the sheet cannot be loaded (" + e.reason() + ")");
    }

    SheetReader r{plist};
    // Frames gather here first, so a throw at any frame leaves frames_ and sheets_ untouched. The
    // texture loaded above stays in TextureCache even then.
    std::vector<std::pair<std::string, SpriteFramePtr>> loaded;
    loaded.reserve(frames.size());
    for (const auto& [name, value] : frames) {
        if (value.type() != Value::Type::Map) throw AssetError(plist, "frame '" + name + "' is not a dictionary");
        const ValueMap& d = value.asValueMap();
        auto f = std::make_shared<SpriteFrame>();
        f->name = name;
        f->texture = texture;
        std::vector<std::string> aliases;
        switch (format) {
            case 0: {
                f->rect = Rect(r.number(d, "x", name), r.number(d, "y", name), r.number(d, "width", name),
                               r.number(d, "height", name));
                f->offset = Vec2(d.count("offsetX") ? r.number(d, "offsetX", name) : 0,
                                 d.count("offsetY") ? r.number(d, "offsetY", name) : 0);
                // Without an original size the frame counts as untrimmed, and its rectangle's size
                // stands in.
                float ow = d.count("originalWidth") ? r.number(d, "originalWidth", name) : f->rect.size.width;
                float oh = d.count("originalHeight") ? r.number(d, "originalHeight", name) : f->rect.size.height;
                // Some writers store the original size negated.
                f->originalSize = Size(std::fabs(ow), std::fabs(oh));
                break;
            }
            case 1:
            case 2:
                f->rect = r.rect(d, "frame", name);
                f->offset = d.count("offset") ? r.point(d, "offset", name) : Vec2();
                f->originalSize = d.count("sourceSize") ? r.size(d, "sourceSize", name) : f->rect.size;
                // The flag is honoured in format 2 only; a format 1 frame that carries the key is
                // still read as upright.
                f->rotated = format == 2 && d.count("rotated") && d.at("rotated").asBool();
                break;
            case 3: {
                Size trimmed = r.size(d, "spriteSize", name);
                Rect tr = r.rect(d, "textureRect", name);
                // Position comes from textureRect and size from spriteSize. The size inside
                // textureRect is dropped, though the string must still parse as a full rectangle.
                f->rect = Rect(tr.origin.x, tr.origin.y, trimmed.width, trimmed.height);
                f->offset = d.count("spriteOffset") ? r.point(d, "spriteOffset", name) : Vec2();
                f->originalSize = d.count("spriteSourceSize") ? r.size(d, "spriteSourceSize", name) : trimmed;
                f->rotated = d.count("textureRotated") && d.at("textureRotated").asBool();
                if (d.count("aliases")) {
                    for (const Value& a : d.at("aliases").asValueVector()) {
                        if (!a.asString().empty()) aliases.push_back(a.asString());
                    }
                }
                break;
            }
        }
        // The stored pixels must lie inside the texture: a turned frame covers h wide x w tall.
        float w = f->rotated ? f->rect.size.height : f->rect.size.width;
        float h = f->rotated ? f->rect.size.width : f->rect.size.height;
        // Written as a negated "all is well" so that a NaN, which fails every comparison, is
        // refused too. A frame may end exactly on the texture's edge.
        if (!(f->rect.origin.x >= 0 && f->rect.origin.y >= 0 && w >= 0 && h >= 0 &&
              f->rect.origin.x + w <= static_cast<float>(texture->width()) &&
              f->rect.origin.y + h <= static_cast<float>(texture->height()))) {
            throw AssetError(plist, "frame '" + name + "' lies outside its texture '" + textureName + "' (" +
                                        std::to_string(texture->width()) + " x " + std::to_string(texture->height()) +
                                        ")");
        }
        if (!(f->originalSize.width >= 0 && f->originalSize.height >= 0 && std::isfinite(f->offset.x) &&
              std::isfinite(f->offset.y))) {
            throw AssetError(plist, "frame '" + name + "' has a bad source size or offset");
        }
        // Each alias becomes a frame of its own, differing only in name and sharing the texture.
        // The copies are made after the checks and before `f` is moved away below.
        for (const std::string& alias : aliases) {
            auto copy = std::make_shared<SpriteFrame>(*f);
            copy->name = alias;
            loaded.emplace_back(alias, std::move(copy));
        }
        loaded.emplace_back(name, std::move(f));
    }
    // Only a sheet that was read completely changes the cache.
    for (auto& [name, frame] : loaded) frames_[name] = std::move(frame);
    // Set last, so a sheet that failed can be asked for again.
    sheets_[plist] = true;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& plist) const {
    return sheets_.count(plist) > 0;
}

// Adds or replaces a single frame under its own name without marking any sheet as loaded; null is
// ignored.
void SpriteFrameCache::addSpriteFrame(SpriteFramePtr frame) {
    if (!frame) return;
    std::string name = frame->name;
    frames_[name] = std::move(frame);
}

// Gives null for an unknown name. The Sprite functions that take a frame name turn that into an
// AssetError.
SpriteFramePtr SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

// Both maps go together: if sheets_ kept its entries, addSpriteFramesWithFile would return early
// and the frames would not come back. Frames still held elsewhere live on through their shared
// pointers.
void SpriteFrameCache::clear() {
    frames_.clear();
    sheets_.clear();
}

}  // namespace engine
