// Feeds arbitrary bytes as the stored settings file. Every value read from it must come back
// the same after a flush and a reload (nothing the game could read is lost by a write), the
// written file must read as undamaged, and a second flush must write the same bytes.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/log.h"
#include "engine/user_default.h"
#include "fuzz_files.h"

namespace {
std::string fileText() {
    std::ifstream in(engine::UserDefault::getInstance()->filePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzfiles::writeTree({{engine::UserDefault::kFileName, text}});
    engine::Log::instance().clear();
    engine::UserDefault::setDataDir(fuzzfiles::folder().string());
    engine::UserDefault* s = engine::UserDefault::getInstance();
    // Every key a line of the file could hold, with what it reads as now.
    std::map<std::string, int> before;
    for (size_t at = 0; at <= text.size();) {
        size_t eol = text.find('\n', at);
        std::string line = text.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
        if (size_t eq = line.find('='); eq != std::string::npos && engine::UserDefault::isValidKey(line.substr(0, eq)))
            before[line.substr(0, eq)] = s->getIntegerForKey(line.substr(0, eq), -12345);
        if (eol == std::string::npos) break;
        at = eol + 1;
    }
    if (!text.empty()) s->setIntegerForKey(text.substr(0, text.size() % 7 + 1), static_cast<int>(size));
    s->flush();
    if (!s->waitForWrites()) __builtin_trap();
    const std::string written = fileText();
    s->reload();
    if (s->damaged()) __builtin_trap();
    for (const auto& [key, value] : before) {
        if (key == text.substr(0, text.size() % 7 + 1)) continue;  // set above
        if (s->getIntegerForKey(key, -12345) != value) __builtin_trap();
    }
    s->flush();
    if (!s->waitForWrites() || fileText() != written) __builtin_trap();
    return 0;
}
