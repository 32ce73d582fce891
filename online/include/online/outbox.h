#pragma once
// Finished runs on their tickets that the server has not taken yet: one file a run in the
// data folder's outbox/ (NNNNNNNNNN-TICKET.run, the number giving the order), written
// atomically before the run is first sent and removed once the server ranked or refused it.

#include <optional>
#include <string>
#include <vector>

namespace online {

struct QueuedRun {
    std::string file;    // its path
    std::string ticket;  // the ticket it is sent on
};

class Outbox {
public:
    static constexpr const char* kFolder = "outbox";

    explicit Outbox(std::string dataDir);
    // Keeps `runFile` (its bytes) for `ticket` after every run queued before it. Returns an
    // empty string, or why it could not be written.
    std::string add(const std::string& ticket, const std::string& runFile);
    // The runs waiting, oldest first.
    std::vector<QueuedRun> waiting() const;
    static std::optional<std::string> read(const QueuedRun& run);
    static void remove(const QueuedRun& run);

private:
    std::string folder_;
};

}  // namespace online
