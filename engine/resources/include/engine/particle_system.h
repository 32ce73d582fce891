#pragma once
// Particle systems from Particle Designer property lists: gravity and radial emitters with
// lifetimes, angles, speeds, accelerations, colours, sizes and spins (each with its
// variance), a blend function and a texture (a file beside the list or embedded data).
//
// The node steps itself once a frame (its own per-frame callback, asked for on entering the
// scene). Particles live in the node's own space; the emitter sits at the list's source
// position. A system with a finite duration stops emitting when it has run that long and,
// when its last particle dies, removes itself from its parent with clean-up.
// Randomness comes from a generator seeded from the engine's random generator when the
// system is made, so a run with the same seed gives the same particles.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/value.h"

namespace engine {

struct ParticleConfig {
    enum class Mode { Gravity, Radial };
    Mode mode = Mode::Gravity;
    int maxParticles = 0;
    float duration = -1;  // seconds; -1 emits forever
    float lifespan = 1, lifespanVar = 0;
    float angle = 0, angleVar = 0;  // degrees, counter-clockwise from +x (y up)
    Vec2 sourcePosition, sourcePositionVar;
    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    // Radial mode: radius goes from maxRadius to minRadius while turning rotatePerSecond.
    float maxRadius = 0, maxRadiusVar = 0;
    float minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;  // degrees
    float startSize = 0, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;  // -1: the start size
    float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
    float endColor[4] = {1, 1, 1, 1}, endColorVar[4] = {0, 0, 0, 0};
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;  // degrees
    BlendFunc blend = BlendFunc::ALPHA;
    std::string textureFileName;

    // Reads the keys of a Particle Designer dictionary (numbers as <real> or <integer>;
    // missing keys keep the defaults above). Throws AssetError naming `file` for bad values.
    static ParticleConfig fromDictionary(const ValueMap& dict, const std::string& file);
};

// The BlendFactor of an OpenGL blend number (0, 1, 768-775); throws AssetError otherwise.
BlendFactor blendFactorFromGL(int gl, const std::string& file);

class ParticleSystemQuad : public Node {
public:
    // The list is read once and kept (read again when the file changes, or when the texture
    // cache has let its texture go); each system gets its own copy of the settings.
    // Throws AssetError: missing or malformed list, bad embedded texture.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // Reads the list now and keeps it, so that the first system made from it (a first pickup)
    // costs no more than the next ones. Throws AssetError as create() does.
    static void preload(const std::string& plistFile);
    // A system from a dictionary already read; `plistFile` names it and is where a texture
    // file is looked for.
    static ParticleSystemQuad* createWithDictionary(const ValueMap& dict, const std::string& plistFile);

    ParticleSystemQuad(ParticleConfig config, std::shared_ptr<const Texture> texture);
    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    void draw(Canvas& canvas, const Affine& toWorld) const override;

    // Stops emitting; live particles play out.
    void stopSystem() { active_ = false; }
    void resetSystem();
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    float getEmissionRate() const { return emissionRate_; }
    const ParticleConfig& config() const { return config_; }
    const Texture* getTexture() const { return texture_.get(); }
    BlendFunc getBlendFunc() const { return config_.blend; }
    void setBlendFunc(BlendFunc b) { config_.blend = b; }
    // The emitter position (node space); starts at the list's source position.
    void setSourcePosition(Vec2 p) { config_.sourcePosition = p; }

    struct Particle {
        Vec2 pos;  // relative to the emitter
        Vec2 dir;  // gravity mode: velocity
        float radialAccel, tangentialAccel;
        float angle, degreesPerSecond, radius, deltaRadius;  // radial mode
        float color[4], deltaColor[4];
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    void emit();
    float random11();  // uniform in [-1, 1]

    ParticleConfig config_;
    std::shared_ptr<const Texture> texture_;  // shared with the texture cache
    std::vector<Particle> particles_;
    float emissionRate_ = 0;  // particles per second
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemove_ = true;
    uint64_t rng_ = 0;
    mutable std::vector<Quad> quads_;
};

}  // namespace engine
