#include "ChunkLayout.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

using namespace engine;

const std::array<const char*, ChunkLayout::kGroups> ChunkLayout::kGroupNames = {
    "rabbits", "fire", "coins", "collisionlayer", "birds", "spikes", "upper", "sticklayer", "jumptrue", "firestick"};

ChunkLayout ChunkLayout::read(const TmxDocument& doc) {
    ChunkLayout layout;
    for (size_t g = 0; g < kGroups; ++g) {
        const tmx::ObjectGroup* found = nullptr;
        for (const tmx::ObjectGroup& group : doc.groups) {
            if (group.name == kGroupNames[g]) {
                found = &group;  // the first of that name, as the map node finds it
                break;
            }
        }
        if (!found) continue;
        GroupPlaces& places = layout.groups[g];
        places.present = true;
        const TMXObjectGroup objects(found);
        const size_t count = found->objects.size();
        places.objects.reserve(count);
        for (size_t n = 1; n <= count; ++n) {
            // Integers with fractions dropped, as the builder has always read them.
            const Value object = objects.getObject(std::to_string(n));
            places.objects.push_back({object["x"].asInt(), object["y"].asInt(), object["width"].asInt()});
        }
    }
    return layout;
}

std::shared_ptr<const ChunkLayout> ChunkLayout::of(const std::shared_ptr<const TmxDocument>& doc) {
    struct Known {
        // Not held: the layout is of no use once the document is gone, and a document that
        // is still here cannot share an address with one that has gone.
        std::weak_ptr<const TmxDocument> doc;
        std::shared_ptr<const ChunkLayout> layout;
    };
    struct Registry {
        std::mutex mutex;
        std::unordered_map<std::string, Known> byFile;  // by the map's asset name
    };
    // Never destroyed: a map parse still running at exit may be reading a layout into it.
    static Registry& registry = *new Registry;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto it = registry.byFile.find(doc->file);
        if (it != registry.byFile.end() && it->second.doc.lock() == doc) return it->second.layout;
    }
    auto layout = std::make_shared<const ChunkLayout>(read(*doc));
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.byFile[doc->file] = Known{doc, layout};
    return layout;
}
