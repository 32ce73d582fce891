/*
 * Turns the command line into ServerOptions in one pass from left to right. Bad input ends in
 * std::invalid_argument, whose text main prints above the usage. A repeated option overwrites the
 * earlier value, except --origin, which adds to a set.
 */
#include "options.h"

#include <charconv>
#include <stdexcept>

namespace server {

// The defaults in brackets are plain text, so a changed default has to be changed here as well.
// --verify-worker is accepted by the parser but not listed.
const char* const kServerUsage =
    "usage: kavaroo-server --db FILE.sqlite|postgresql://... [options]\n"
    "  --db TARGET            an SQLite file (made when missing) or a PostgreSQL address\n"
    "  --bind ADDRESS         the address to listen on (127.0.0.1)\n"
    "  --port N               the port (8640; 0 picks a free one, printed at start)\n"
    "  --http-threads N       threads serving connections (by the cores)\n"
    "  --workers N            replaying worker processes (one per core)\n"
    "  --queue N              runs that may wait for a worker; more are answered 503 (twice the workers)\n"
    "  --cpu-seconds N        a replay's CPU time cap (30)\n"
    "  --memory-mb N          a worker's memory cap (1024)\n"
    "  --assets DIR           the game's assets, for the replays (assets)\n"
    "  --origin URL           a page allowed to call from a browser (CORS); repeatable\n"
    "  --address-rate N       requests a minute from one address, 0 for no limit (600)\n"
    "  --player-rate N        tickets, runs and names a minute by one player, 0 for no limit (60)\n"
    "  --db-connections N     database connections (by the threads)\n";

namespace {

int toInt(const std::string& option, const std::string& value, int low, int high) {
    int v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The whole text has to be one number: "80x" stops before the end, "+80" and " 80" do not
    // parse at all, an empty value fails, and a number too big for int sets ec. The bounds
    // themselves are allowed.
    if (ec != std::errc() || end != value.data() + value.size() || v < low || v > high) {
        throw std::invalid_argument(option + " takes a number from " + std::to_string(low) + " to " +
                                    std::to_string(high) + ", not \"" + value + "\"");
    }
    return v;
}

}  // namespace

ServerOptions parseServerOptions(const std::vector<std::string>& args) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i onto it, so the loop's own ++i then steps past it:
        // for {"--port", "80"} i goes from 0 to 1 here and to 2 in the loop. The reference a stays
        // on the option's name, so error messages still name it. The next argument is taken
        // whatever it looks like, even if it starts with dashes.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--db")
            o.db = value();
        else if (a == "--bind")
            o.bind = value();
        else if (a == "--port")
            o.port = toInt(a, value(), 0, 65535);
        else if (a == "--http-threads")
            o.httpThreads = toInt(a, value(), 1, 256);
        else if (a == "--workers")
            o.workers = toInt(a, value(), 1, 1024);
        else if (a == "--queue")
            o.queue = toInt(a, value(), 0, 100000);
        else if (a == "--cpu-seconds")
            o.cpuSeconds = toInt(a, value(), 1, 3600);
        else if (a == "--memory-mb")
            o.memoryMegabytes = toInt(a, value(), 64, 1 << 20);
        else if (a == "--assets")
            o.assets = value();
        else if (a == "--origin")
            o.origins.insert(value());
        else if (a == "--address-rate")
            o.addressPerMinute = toInt(a, value(), 0, 100000000);
        else if (a == "--player-rate")
            o.playerPerMinute = toInt(a, value(), 0, 100000000);
        else if (a == "--db-connections")
            o.connections = toInt(a, value(), 1, 1024);
        else if (a == "--verify-worker")
            o.verifyWorker = true;
        else
            throw std::invalid_argument("unknown option " + a);
    }
    // Checked after the loop because the options may come in any order. Help and worker mode
    // return from main before the database is opened, so they do without it.
    if (!o.help && !o.verifyWorker && o.db.empty()) throw std::invalid_argument("--db is needed");
    return o;
}

}  // namespace server
