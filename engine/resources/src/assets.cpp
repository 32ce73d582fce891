#include "engine/assets.h"

#include <filesystem>

#include "engine/file_read.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string& rootDir() {
    static std::string root = "assets";
    return root;
}

// A name of plain parts ("tiles/grass.png"): no leading, trailing or doubled '/', no "."
// or ".." part. Normalising leaves such a name as it is, and nearly every name the game
// asks for is one, so it skips the general path handling.
bool isPlain(const std::string& name) {
    if (name.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const size_t length = end - start;
        if (length == 0) return false;
        if (name[start] == '.' && (length == 1 || (length == 2 && name[start + 1] == '.'))) return false;
        if (end == name.size()) return true;
        start = end + 1;
    }
}

// Normalises an asset name; returns false when it is absolute or climbs out of the root.
bool normalise(const std::string& name, std::string& out) {
    if (isPlain(name)) {
        out = name;
        return true;
    }
    fs::path p(name);
    if (p.is_absolute() || p.has_root_name()) return false;
    fs::path n = p.lexically_normal();
    if (n.empty()) return false;
    auto first = n.begin();
    if (first != n.end() && *first == "..") return false;
    out = n.generic_string();
    return true;
}
}  // namespace

void Assets::setRoot(const std::string& dir) {
    // Setting the folder it already has writes nothing, so that background reads resolving
    // names against it meanwhile see no change.
    if (rootDir() != dir) rootDir() = dir;
}
const std::string& Assets::root() {
    return rootDir();
}

std::string Assets::resolve(const std::string& name) {
    std::string normal;
    if (!normalise(name, normal)) throw AssetError(name, "path leaves the assets folder");
    const std::string& root = rootDir();
    if (root.empty()) return normal;
    // As fs::path's "/" joins a relative name: one separator between the two.
    return root.back() == '/' ? root + normal : root + '/' + normal;
}

std::string Assets::resolveBeside(const std::string& referrer, const std::string& relative) {
    fs::path dir = fs::path(referrer).parent_path();
    std::string normal;
    if (!normalise((dir / relative).generic_string(), normal))
        throw AssetError(referrer, "'" + relative + "' leaves the assets folder");
    return normal;
}

bool Assets::exists(const std::string& name) {
    std::string normal;
    if (!normalise(name, normal)) return false;
    std::error_code ec;
    return fs::is_regular_file(fs::path(rootDir()) / normal, ec);
}

std::vector<unsigned char> Assets::readBytes(const std::string& name) {
    FileRead file = readWholeFile(resolve(name), kMaxFileSize);
    if (file.status == FileReadStatus::Missing) throw AssetError(name, "file not found (looked in " + rootDir() + ")");
    if (file.status == FileReadStatus::Failed) throw AssetError(name, file.reason);
    return std::move(file.bytes);
}

std::string Assets::readText(const std::string& name) {
    auto bytes = readBytes(name);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace engine
