#pragma once
// kavaroo-server's command line.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace server {

struct ServerOptions {
    std::string db;  // FILE.sqlite or postgresql://...
    std::string bind = "127.0.0.1";
    int port = 8640;
    int httpThreads = 0;         // 0: a few, by the cores
    int workers = 0;             // replay workers; 0: one per core
    int queue = -1;              // waiting runs; -1: twice the workers
    int cpuSeconds = 30;         // a replay's CPU cap
    int memoryMegabytes = 1024;  // a worker's address space
    std::string assets = "assets";
    std::set<std::string> origins;
    double addressPerMinute = 600;
    double playerPerMinute = 60;
    int connections = 0;        // database connections; 0: by the threads
    bool verifyWorker = false;  // the pool's worker (internal)
    bool help = false;
};

extern const char* const kServerUsage;

// Throws std::invalid_argument naming the bad option.
ServerOptions parseServerOptions(const std::vector<std::string>& args);

}  // namespace server
