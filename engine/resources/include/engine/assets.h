#pragma once
// Where runtime assets live and how a path names a file inside that folder.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A file that cannot be used: missing, malformed, or outside the assets folder. The message
// names the file and the reason.
class AssetError : public std::runtime_error {
public:
    AssetError(const std::string& file, const std::string& reason)
        : std::runtime_error(file + ": " + reason), file_(file), reason_(reason) {}
    const std::string& file() const { return file_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::string reason_;
};

class Assets {
public:
    // The folder that relative asset names are resolved against. Pictures and maps being
    // read in the background resolve against it: before changing it, wait for them
    // (TextureCache::clear(), TmxDocument::clearCache()). Setting the same folder again is
    // always safe.
    static void setRoot(const std::string& dir);
    static const std::string& root();

    // Full path of an asset name relative to the root. Throws AssetError when the name
    // would leave the assets folder (absolute paths, ".." past the root).
    static std::string resolve(const std::string& name);
    // Path of `relative`, written inside the asset `referrer` (a map naming its tileset),
    // as an asset name relative to the root; throws AssetError when it leaves the folder.
    static std::string resolveBeside(const std::string& referrer, const std::string& relative);
    static bool exists(const std::string& name);
    // No asset file is larger: 64 MB, far above any picture, map or list the game ships.
    static constexpr size_t kMaxFileSize = size_t{64} << 20;
    // Whole file as bytes; throws AssetError("...: file not found") when missing, and
    // AssetError naming the reason for a folder, a larger file or a read error.
    static std::vector<unsigned char> readBytes(const std::string& name);
    static std::string readText(const std::string& name);
};

}  // namespace engine
