// Feeds arbitrary bytes to the run file's reader. A file that reads must write back to bytes
// that read the same run; anything else must be a RunFileError, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runs/run_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const runs::RunFile run = runs::readRunFile({reinterpret_cast<const char*>(data), size});
        if (!(runs::readRunFile(runs::writeRunFile(run)) == run)) __builtin_trap();
    } catch (const runs::RunFileError&) {
    }
    return 0;
}
