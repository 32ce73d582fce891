// Particle systems of Particle Designer lists: reading the list, the emitter and the
// per-frame physics.

#include "engine/particle_system.h"

#include <climits>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <unordered_map>

#include "engine/assets.h"
#include "engine/decode.h"
#include "engine/log.h"
#include "engine/plist.h"
#include "engine/random.h"
#include "engine/texture.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kRadians = kPi / 180.0f;
constexpr int kMaxParticles = 100000;

// A missing key gives the default, but a key of the wrong type is an error. Booleans count as
// numbers, strings do not.
float number(const ValueMap& d, const char* key, float def, const std::string& file) {
    auto it = d.find(key);
    if (it == d.end()) return def;
    const Value& v = it->second;
    if (v.type() != Value::Type::Int && v.type() != Value::Type::Double && v.type() != Value::Type::Bool) {
        throw AssetError(file, std::string("key '") + key + "' is not a number");
    }
    double x = v.asDouble();
    // Besides catching NaN and infinity, the bound of 1e9 keeps values within the range of int,
    // which fromDictionary() relies on when it casts the blend factors.
    if (!std::isfinite(x) || std::fabs(x) > 1e9)
        throw AssetError(file, std::string("key '") + key + "' is out of range");
    return static_cast<float>(x);
}

std::string text(const ValueMap& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() ? std::string() : it->second.asString();
}

// A soft white disc, used when the list names a texture file that is not there.
std::shared_ptr<Texture> roundParticle() {
    const std::string key = "particle:round";
    if (auto t = TextureCache::instance().find(key)) return t;
    const int n = 32;
    Image img(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Distance of the pixel's centre from the middle, in units of the radius: x = 0 gives
            // -15.5 / 16 and x = 15 gives -0.5 / 16. The middle pixels get alpha 244, and the
            // corners, further away than 1, are clamped to 0.
            float dx = (static_cast<float>(x) + 0.5f - n / 2.0f) / (n / 2.0f);
            float dy = (static_cast<float>(y) + 0.5f - n / 2.0f) / (n / 2.0f);
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            img.setPixel(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255))});
        }
    }
    return TextureCache::instance().add(key, std::move(img));
}

std::shared_ptr<const Texture> loadTexture(const ValueMap& dict, const ParticleConfig& cfg, const std::string& plist) {
    // Sources are tried in order: the named file beside the list, the image embedded in the list,
    // then the round particle. A name that leads out of the assets folder throws instead of
    // falling through.
    if (!cfg.textureFileName.empty()) {
        std::string name = Assets::resolveBeside(plist, cfg.textureFileName);
        if (Assets::exists(name)) return TextureCache::instance().get(name);
    }
    std::string data = text(dict, "textureImageData");
    if (!data.empty()) {
        // The hash of the data is part of the key, so the same list with the same image shares a
        // texture, while changed data under the same list name gets another key.
        std::string key = "particle:" + plist + "#" + std::to_string(std::hash<std::string>{}(data));
        if (auto t = TextureCache::instance().find(key)) return t;
        std::vector<uint8_t> bytes = decode::base64(data, plist);
        // The embedded image may be gzipped or plain. Its unpacked size is not known, hence 0,
        // with a cap of 32 MiB.
        if (decode::looksGzip(bytes)) bytes = decode::gzip(bytes, 0, plist, 32u << 20);
        if (bytes.empty()) throw AssetError(plist, "embedded texture is empty");
        Image img = Image::decode(bytes, plist + " (embedded texture)");
        return TextureCache::instance().add(key, std::move(img));
    }
    // A named texture that is missing is not fatal: the effect still shows, with plain round
    // particles, and the log says so once per file.
    static std::mutex m;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> lock(m);
        // insert() reports true only for the first time a list name is added.
        if (reported.insert(plist).second) {
            log("%s: particle texture '%s' not found; using a plain round particle", plist.c_str(),
                cfg.textureFileName.c_str());
        }
    }
    // Also reached by a list that neither names nor embeds a texture.
    return roundParticle();
}

// A list file read once: the game makes the same effect at every pickup, and reading and
// parsing the list cost far more than the system itself. The settings are copied into each
// new system; the texture stays the texture cache's. Like a picture, a list is read again only
// once the texture cache has been cleared (no look at the disk for each new system).
struct ParticleDefinition {
    ParticleConfig config;
    std::shared_ptr<const Texture> texture;
};

// Definitions by assets folder and list name, shared by create() and preload(). get() hands out
// copies, so a caller may move from or change its own.
class ParticleDefinitions {
public:
    static ParticleDefinitions& instance() {
        static ParticleDefinitions definitions;
        return definitions;
    }
    // The definition of `plistFile` under the current assets folder, read again when the
    // texture cache no longer holds its texture (cleared meanwhile).
    ParticleDefinition get(const std::string& plistFile) {
        // The folder is part of the key, so after a change of root the same name does not find the
        // list of the old folder.
        const std::string key = Assets::root() + '\n' + plistFile;
        {
            // The lock covers the lookup and the copy, not the reading and parsing below. Two
            // threads may therefore read the same list at once; each gets a full definition and
            // the later one stays in the map.
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = definitions_.find(key);
            if (it != definitions_.end() &&
                TextureCache::instance().find(it->second.texture->name()) == it->second.texture)
                return it->second;
        }
        ParticleDefinition made;
        const ValueMap dict = readPlistDictionary(plistFile);
        made.config = ParticleConfig::fromDictionary(dict, plistFile);
        made.texture = loadTexture(dict, made.config, plistFile);
        std::lock_guard<std::mutex> lock(mutex_);
        // The copy for the caller is made while the lock is still held.
        return definitions_[key] = std::move(made);
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, ParticleDefinition> definitions_;
};

}  // namespace

// The numbers are OpenGL's own constants, which the lists store as they are: 768 is GL_SRC_COLOR,
// 770 is GL_SRC_ALPHA, 771 is GL_ONE_MINUS_SRC_ALPHA. A number not listed here is an error rather
// than a silent default.
BlendFactor blendFactorFromGL(int gl, const std::string& file) {
    switch (gl) {
        case 0:
            return BlendFactor::Zero;
        case 1:
            return BlendFactor::One;
        case 768:
            return BlendFactor::SrcColor;
        case 769:
            return BlendFactor::OneMinusSrcColor;
        case 770:
            return BlendFactor::SrcAlpha;
        case 771:
            return BlendFactor::OneMinusSrcAlpha;
        case 772:
            return BlendFactor::DstAlpha;
        case 773:
            return BlendFactor::OneMinusDstAlpha;
        case 774:
            return BlendFactor::DstColor;
        case 775:
            return BlendFactor::OneMinusDstColor;
        default:
            throw AssetError(file, "unknown blend function " + std::to_string(gl));
    }
}

// Each absent key has a default, so even an empty dictionary gives a valid configuration, though
// with maxParticles 0 it emits nothing.
ParticleConfig ParticleConfig::fromDictionary(const ValueMap& d, const std::string& file) {
    ParticleConfig c;
    auto num = [&](const char* key, float def) { return number(d, key, def, file); };
    float type = num("emitterType", 0);
    if (type != 0 && type != 1) throw AssetError(file, "unknown emitterType " + std::to_string(type));
    c.mode = type == 1 ? Mode::Radial : Mode::Gravity;
    float maxP = num("maxParticles", 0);
    // Tested before the cast to int. init() reserves memory for this many particles, so the limit
    // also bounds what a list can ask for.
    if (maxP < 0 || maxP > kMaxParticles) throw AssetError(file, "maxParticles out of range (0 to 100000)");
    c.maxParticles = static_cast<int>(maxP);
    // -1 means no end: update() then never stops the emitter by time.
    c.duration = num("duration", -1);
    c.lifespan = std::max(0.0f, num("particleLifespan", 1));
    c.lifespanVar = num("particleLifespanVariance", 0);
    c.angle = num("angle", 0);
    c.angleVar = num("angleVariance", 0);
    c.sourcePosition = {num("sourcePositionx", 0), num("sourcePositiony", 0)};
    c.sourcePositionVar = {num("sourcePositionVariancex", 0), num("sourcePositionVariancey", 0)};
    c.gravity = {num("gravityx", 0), num("gravityy", 0)};
    c.speed = num("speed", 0);
    c.speedVar = num("speedVariance", 0);
    c.radialAccel = num("radialAcceleration", 0);
    c.radialAccelVar = num("radialAccelVariance", 0);
    c.tangentialAccel = num("tangentialAcceleration", 0);
    c.tangentialAccelVar = num("tangentialAccelVariance", 0);
    c.maxRadius = num("maxRadius", 0);
    c.maxRadiusVar = num("maxRadiusVariance", 0);
    c.minRadius = num("minRadius", 0);
    c.minRadiusVar = num("minRadiusVariance", 0);
    c.rotatePerSecond = num("rotatePerSecond", 0);
    c.rotatePerSecondVar = num("rotatePerSecondVariance", 0);
    c.startSize = num("startParticleSize", 0);
    c.startSizeVar = num("startParticleSizeVariance", 0);
    // -1 means the particle keeps its start size; see emit().
    c.endSize = num("finishParticleSize", -1);
    c.endSizeVar = num("finishParticleSizeVariance", 0);
    const char* channels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        // Builds keys such as "startColorRed" and "startColorVarianceRed". The temporary string
        // lives until num() has returned, so its c_str() is good for the call. Colours default to
        // opaque white.
        c.startColor[i] = num(("startColor" + std::string(channels[i])).c_str(), 1);
        c.startColorVar[i] = num(("startColorVariance" + std::string(channels[i])).c_str(), 0);
        c.endColor[i] = num(("finishColor" + std::string(channels[i])).c_str(), 1);
        c.endColorVar[i] = num(("finishColorVariance" + std::string(channels[i])).c_str(), 0);
    }
    c.startSpin = num("rotationStart", 0);
    c.startSpinVar = num("rotationStartVariance", 0);
    c.endSpin = num("rotationEnd", 0);
    c.endSpinVar = num("rotationEndVariance", 0);
    // The defaults 770 and 771 are ordinary alpha blending.
    c.blend.src = blendFactorFromGL(static_cast<int>(num("blendFuncSource", 770)), file);
    c.blend.dst = blendFactorFromGL(static_cast<int>(num("blendFuncDestination", 771)), file);
    c.textureFileName = text(d, "textureFileName");
    return c;
}

namespace {
ParticleSystemQuad* makeSystem(ParticleConfig config, std::shared_ptr<const Texture> texture,
                               const std::string& plistFile) {
    ParticleSystemQuad* ps = makeNode<ParticleSystemQuad>(std::move(config), std::move(texture));
    if (!ps) throw AssetError(plistFile, "particle system could not be built");
    return ps;
}
}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    // This is the system's own copy, so moving its parts out leaves the kept definition as it was.
    ParticleDefinition definition = ParticleDefinitions::instance().get(plistFile);
    return makeSystem(std::move(definition.config), std::move(definition.texture), plistFile);
}

// Reads the list and its texture ahead of time. A later create() then finds both without a file,
// as long as the assets folder stays the same and the texture cache is not cleared.
void ParticleSystemQuad::preload(const std::string& plistFile) {
    (void)ParticleDefinitions::instance().get(plistFile);
}

// For a dictionary already in memory: nothing is looked up in or added to the definitions. The
// list name still matters, as the texture is searched beside it and errors name it.
ParticleSystemQuad* ParticleSystemQuad::createWithDictionary(const ValueMap& dict, const std::string& plistFile) {
    ParticleConfig cfg = ParticleConfig::fromDictionary(dict, plistFile);
    std::shared_ptr<const Texture> tex = loadTexture(dict, cfg, plistFile);
    return makeSystem(std::move(cfg), std::move(tex), plistFile);
}

ParticleSystemQuad::ParticleSystemQuad(ParticleConfig config, std::shared_ptr<const Texture> texture)
    : config_(std::move(config)), texture_(std::move(texture)) {}

bool ParticleSystemQuad::init() {
    // The rate at which a system of average lifespans just stays full: 100 particles living 2
    // seconds need 50 per second. A lifespan of 0 gives rate 0, and update() then emits nothing.
    emissionRate_ = config_.lifespan > 0 ? static_cast<float>(config_.maxParticles) / config_.lifespan : 0;
    // Reserved once for the maximum, so emitting during play does not allocate.
    particles_.reserve(static_cast<size_t>(config_.maxParticles));
    // One draw from the engine's generator seeds this system's own.
    rng_ = static_cast<uint64_t>(randomInt(0, INT_MAX)) * 0x9E3779B97F4A7C15ull + 1;
    return true;
}

// Starts over at once: particles still in flight vanish, and their memory is kept for the new
// ones.
void ParticleSystemQuad::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

float ParticleSystemQuad::random11() {
    // splitmix64: small, fast and good enough for effects.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fill a double exactly, and 9007199254740992 is 2^53, so the result runs from
    // -1 up to 1; the rounding to float can reach 1 itself. Variances multiplied by it spread
    // evenly to both sides of their base value.
    return static_cast<float>(static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0);
}

void ParticleSystemQuad::emit() {
    const ParticleConfig& c = config_;
    Particle p{};
    // The variance may push the lifespan below zero, which counts as 0. Such a particle is removed
    // in the same update() that emitted it.
    p.timeToLive = std::max(0.0f, c.lifespan + c.lifespanVar * random11());
    // Turns a difference over the whole life into a change per second, and avoids dividing by zero
    // for a particle with no life.
    float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    // Positions are relative to the source; draw() adds sourcePosition.
    p.pos = {c.sourcePositionVar.x * random11(), c.sourcePositionVar.y * random11()};
    for (int i = 0; i < 4; ++i) {
        float start = std::clamp(c.startColor[i] + c.startColorVar[i] * random11(), 0.0f, 1.0f);
        float end = std::clamp(c.endColor[i] + c.endColorVar[i] * random11(), 0.0f, 1.0f);
        p.color[i] = start;
        // From 1 to 0 over 2 seconds gives -0.5 per second. Size, spin and radius use the same
        // scheme.
        p.deltaColor[i] = (end - start) * inv;
    }
    float startSize = std::max(0.0f, c.startSize + c.startSizeVar * random11());
    // Compared exactly, as -1 is the marker for "same as the start" and not a size.
    float endSize = c.endSize == -1 ? startSize : std::max(0.0f, c.endSize + c.endSizeVar * random11());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * inv;
    float startSpin = c.startSpin + c.startSpinVar * random11();
    float endSpin = c.endSpin + c.endSpinVar * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;
    float a = (c.angle + c.angleVar * random11()) * kRadians;
    if (c.mode == ParticleConfig::Mode::Gravity) {
        float speed = c.speed + c.speedVar * random11();
        p.dir = {std::cos(a) * speed, std::sin(a) * speed};
        p.radialAccel = c.radialAccel + c.radialAccelVar * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random11();
    } else {
        p.radius = c.maxRadius + c.maxRadiusVar * random11();
        // Radial particles travel from the outer radius at birth to the inner one at the end of
        // their life.
        p.deltaRadius = (c.minRadius + c.minRadiusVar * random11() - p.radius) * inv;
        p.angle = a;
        // Despite its name the field holds radians per second, because update() adds it straight
        // to the angle, which is in radians.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * random11()) * kRadians;
        // Replaces the position set above, so the variance of the source position has no effect in
        // radial mode.
        p.pos = {std::cos(a) * p.radius, std::sin(a) * p.radius};
    }
    particles_.push_back(p);
}

// Emits first, then ages and moves all particles, the new ones included, and last removes the node
// when the effect is over.
void ParticleSystemQuad::update(float dt) {
    const size_t maxCount = static_cast<size_t>(config_.maxParticles);
    if (active_ && emissionRate_ > 0) {
        // Seconds between two particles, despite the name: 50 per second give 0.02.
        float rate = 1.0f / emissionRate_;
        if (particles_.size() < maxCount) emitCounter_ += dt;
        // Time left over carries to the next step. With 0.02 per particle, a step of 0.05 emits
        // two and keeps 0.01, so the rate holds whatever the frame time.
        while (particles_.size() < maxCount && emitCounter_ > rate) {
            emit();
            emitCounter_ -= rate;
        }
        // A full system does not save up emissions for later.
        if (particles_.size() >= maxCount) emitCounter_ = std::min(emitCounter_, rate);
        elapsed_ += dt;
        // Stopping ends only the emission; living particles finish their lives below.
        if (config_.duration != -1 && config_.duration < elapsed_) stopSystem();
    } else if (active_ && config_.duration != -1) {
        elapsed_ += dt;
        if (config_.duration < elapsed_) stopSystem();
    }

    const bool gravity = config_.mode == ParticleConfig::Mode::Gravity;
    // No increment in the header: after a removal, slot i holds the former last particle, which
    // still needs its own step.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Order does not matter for additive effects and little for the others; removal
            // by swapping keeps a step linear in the number of particles.
            p = particles_.back();
            // If the removed particle was itself the last, i now equals the size and the loop
            // ends.
            particles_.pop_back();
            continue;
        }
        if (gravity) {
            Vec2 radial;
            float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // A particle exactly at the source has no direction outwards, so the division is
            // skipped.
            if (len > 0) radial = {p.pos.x / len, p.pos.y / len};
            // The outward direction turned a quarter to the left, (x, y) to (-y, x): positive
            // values make particles circle anticlockwise with y up.
            Vec2 tangential{-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel};
            Vec2 accel = radial * p.radialAccel + tangential + config_.gravity;
            // Speed changes first and the position uses the new speed. From rest, a gravity of
            // -100 and a step of 0.1 give a speed of -10 and a move of -1; swapping the two lines
            // would change every path.
            p.dir = p.dir + accel * dt;
            p.pos = p.pos + p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = {std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius};
        }
        // Keeps rounding and a last long step from leaving the range 0 to 1, which the conversion
        // to bytes in draw() depends on.
        for (int k = 0; k < 4; ++k) p.color[k] = std::clamp(p.color[k] + p.deltaColor[k] * dt, 0.0f, 1.0f);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Endless systems stay in the tree even when stopped and empty, ready for resetSystem(). The
    // removal must remain the last step, since the node may be gone once it returns.
    if (!active_ && particles_.empty() && autoRemove_ && config_.duration != -1 && getParent()) {
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystemQuad::draw(Canvas& canvas, const Affine& toWorld) const {
    if (particles_.empty() || !texture_) return;
    // The buffer is a member so that its memory is reused from frame to frame.
    quads_.resize(particles_.size());
    Color3B tint = getColor();
    float opacity = static_cast<float>(getOpacity()) / 255.0f;
    float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        Quad& q = quads_[i];
        // Source and particle are both in the node's own space, so moving the node carries along
        // particles already in flight.
        Vec2 c = config_.sourcePosition + p.pos;
        float h = p.size / 2;
        // Corners turned clockwise by the particle's rotation (y up).
        float r = -p.rotation * kRadians;
        float cs = std::cos(r), sn = std::sin(r);
        // Order: bottom left, bottom right, top left, top right. The texture corners below follow
        // the same order, in pixels, with th at the bottom because image rows count from the top.
        const Vec2 local[4] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        for (int k = 0; k < 4; ++k) {
            Vec2 v{local[k].x * cs - local[k].y * sn, local[k].x * sn + local[k].y * cs};
            q.pos[k] = toWorld.apply(c + v);
        }
        q.uv[0] = {0, th};
        q.uv[1] = {tw, th};
        q.uv[2] = {0, 0};
        q.uv[3] = {tw, 0};
        // Scales a 0 to 1 value by the tint's byte and rounds: 0.5 with a tint of 255 gives 128.
        auto channel = [](float v, uint8_t t) { return static_cast<uint8_t>(std::lround(v * static_cast<float>(t))); };
        q.color = {channel(p.color[0], tint.r), channel(p.color[1], tint.g), channel(p.color[2], tint.b),
                   static_cast<uint8_t>(std::lround(p.color[3] * opacity * 255))};
    }
    // One call for the whole system, so all its particles share one texture and one blend
    // function.
    canvas.drawQuads(texture_.get(), quads_.data(), quads_.size(), config_.blend);
}

}  // namespace engine
