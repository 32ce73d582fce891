/*
 * Keeps run files in one folder until they are removed, with the order and the ticket both held in
 * the file name. add numbers a run after the last one that waiting finds, and waiting lists them
 * oldest first for read and remove. The folder is the only state, so the queue outlives the
 * process.
 */
#include "online/outbox.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/file_write.h"

namespace fs = std::filesystem;

namespace online {

namespace {
constexpr size_t kOrderDigits = 10;

bool isTicket(const std::string& s) {
    // The ticket becomes part of a file name, so only 1 to 64 lowercase hex digits pass: no slash
    // or dot gets in.
    return !s.empty() && s.size() <= 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
}  // namespace

Outbox::Outbox(std::string dataDir) : folder_((fs::path(dataDir) / kFolder).string()) {}

std::string Outbox::add(const std::string& ticket, const std::string& runFile) {
    if (!isTicket(ticket)) return "the server's ticket '" + ticket + "' is not one the outbox keeps";
    unsigned long long next = 1;
    const std::vector<QueuedRun> queued = waiting();
    // The list is sorted, so its last file has the highest number: after 0000000007-ab.run comes
    // 8. An empty queue starts at 1 again.
    if (!queued.empty())
        next = std::stoull(fs::path(queued.back().file).filename().string().substr(0, kOrderDigits)) + 1;
    char order[kOrderDigits + 1];
    std::snprintf(order, sizeof order, "%010llu", next);
    const std::string path = (fs::path(folder_) / (std::string(order) + "-" + ticket + ".run")).string();
    return engine::replaceWholeFile(path, runFile);
}

std::vector<QueuedRun> Outbox::waiting() const {
    std::vector<QueuedRun> runs;
    // With an error code, a folder that does not exist gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        const std::string name = e.path().filename().string();
        // NNNNNNNNNN-TICKET.run; anything else (a temporary file of a write cut short) is not
        // a queued run.
        if (name.size() <= kOrderDigits + 5 || name[kOrderDigits] != '-' || !name.ends_with(".run")) continue;
        if (!std::all_of(name.begin(), name.begin() + kOrderDigits, [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Ten digits and a dash stand before the ticket and four characters after it:
        // 0000000007-ab.run has 17, so 17 - 15 = 2 are the ticket's.
        const std::string ticket = name.substr(kOrderDigits + 1, name.size() - kOrderDigits - 5);
        if (!isTicket(ticket)) continue;
        runs.push_back({e.path().string(), ticket});
    }
    // The numbers are padded to one width, so text order is numeric order.
    std::sort(runs.begin(), runs.end(), [](const QueuedRun& a, const QueuedRun& b) { return a.file < b.file; });
    return runs;
}

std::optional<std::string> Outbox::read(const QueuedRun& run) {
    std::ifstream in(run.file, std::ios::binary);
    // A file that does not open gives nullopt, while an empty one gives an empty string.
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Outbox::remove(const QueuedRun& run) {
    std::error_code ec;
    fs::remove(run.file, ec);
}

}  // namespace online
