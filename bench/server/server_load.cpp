// The leaderboard server under load on loopback, bounded in count and time: player creation,
// board reads (alone, then beside a verification pool kept busy), and verified submissions of
// five-minute runs sent faster than the workers can replay them. Prints each phase's rate and
// p50/p99 latency, the server's CPU per request, and the submissions' share of the workers'
// replay capacity.
//   server_load [--db postgresql://...] [--seconds S] [--http-threads H] [--workers W]
// Without --db the server runs on a fresh SQLite file.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "calendar.h"
#include "http_client.h"
#include "runs/daily_jungle.h"
#include "server_process.h"
#include "sql.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Settings of one load run, with the values that hold when a flag is not given. An empty db
// selects a SQLite file in the temporary directory that main() makes.
struct Options {
    std::string db;
    double seconds = 5;
    int httpThreads = 2;
    // Zero means not chosen: startServer() then passes no --workers flag, and main() sizes its
    // load by the number of hardware threads instead.
    int workers = 0;
};

// Port 0 lets the system pick a free port, so clients must take the address from the server's
// url() and never assume one. If the program cannot be started, the run ends here with exit code
// 1, since no phase can do without a server.
std::unique_ptr<kavaroo::ServerProcess> startServer(const Options& o, const std::string& db) {
    std::vector<std::string> args = {"--db",           db,
                                     "--port",         "0",
                                     "--assets",       KAVAROO_ASSETS_DIR,
                                     "--http-threads", std::to_string(o.httpThreads),
                                     "--address-rate", "0",
                                     "--player-rate",  "0"};
    if (o.workers > 0) args.insert(args.end(), {"--workers", std::to_string(o.workers)});
    try {
        auto s = std::make_unique<kavaroo::ServerProcess>(KAVAROO_SERVER_PROGRAM, args);
        std::printf("%s", s->listeningLine().c_str());
        return s;
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "server_load: %s\n", e.what());
        std::exit(1);
    }
}

// CPU seconds, user plus system, that the process has used since it started. Callers read it
// before and after a phase and subtract. On Linux these two fields cover the process's own
// threads; time of child processes is kept in other fields.
double cpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The second field is the program name in parentheses, which may itself hold spaces or ')'.
    // Splitting starts after the last ')' so that such a name cannot shift the fields.
    std::size_t close = text.rfind(')');
    std::vector<std::string> fields;
    std::string field;
    // Starting two past the ')' skips the space too, so fields[0] is the third field of the line.
    // Running up to i == size() pushes the last field, which has no space after it; that test
    // comes first, so text[i] is not read there.
    for (std::size_t i = close + 2; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    // utime and stime are the 14th and 15th fields of the line, the 12th and 13th after ')'.
    return (std::stod(fields.at(11)) + std::stod(fields.at(12))) / sysconf(_SC_CLK_TCK);
}

// What later requests need of a created player: the complete Authorization value, "Bearer
// id.token".
struct Player {
    std::string auth;
};

struct PhaseResult {
    // Counts each request made, whatever its answer, so rates built on it include refusals; the
    // statuses tell them apart.
    std::size_t done = 0;
    std::size_t failed = 0;
    std::map<std::string, std::size_t> statuses;  // "200", "503", "422 reason"
    // In order of arrival while a client collects them; phase() sorts the merged list, which
    // percentile() relies on.
    std::vector<double> latencies;                // ms
    double seconds = 0;
};

// `threads` clients each repeat `one` (which returns the answer) until `count` requests are
// done in all or `seconds` passed.
template <typename One>
PhaseResult phase(const std::string& url, int threads, std::size_t count, double seconds, One one) {
    PhaseResult total;
    std::mutex m;
    std::atomic<std::size_t> started{0};
    // The explicit cast is needed because a duration in double seconds does not convert implicitly
    // to the clock's integer ticks.
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto begin = Clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // Everything but t is captured by reference, which holds because the threads are joined
        // before phase() returns. t is copied since the loop goes on changing it.
        pool.emplace_back([&, t] {
            // Each thread has its own client and its own tally, so no lock is taken between
            // requests and waiting for one cannot distort the latencies.
            kavaroo::HttpClient client(url);
            PhaseResult mine;
            // The atomic increment gives each index to one thread only, so a callback may use slot
            // i of a shared vector without a lock. Time is checked before a request, not during
            // it: one already under way is finished, and the phase may last a little longer than
            // asked.
            for (std::size_t i; (i = started++) < count && Clock::now() < until;) {
                auto a = Clock::now();
                std::string status;
                try {
                    kavaroo::HttpReply r = one(client, i, t);
                    status = std::to_string(r.status);
                    if (r.status == 422) status += " " + json::parse(r.body).value("reason", "");
                } catch (const std::exception&) {
                    status = "failed";
                }
                mine.latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
                ++mine.statuses[status];
                ++mine.done;
            }
            std::lock_guard lock(m);
            total.done += mine.done;
            for (const auto& [s, n] : mine.statuses) total.statuses[s] += n;
            total.latencies.insert(total.latencies.end(), mine.latencies.begin(), mine.latencies.end());
        });
    }
    for (auto& p : pool) p.join();
    // The time really spent, last answers included, so the rate is not overstated when requests
    // run past the limit.
    total.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::sort(total.latencies.begin(), total.latencies.end());
    return total;
}

// Takes the element at p times the size, rounded down: of 10 latencies, p50 is index 5 and p99 is
// index 9 (from 9.9), the largest. The min keeps p = 1 inside the list, and an empty list gives 0.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

// A serverCpu of 0 means that it was not measured, and the rate per core is then printed as 0.
// Otherwise 10000 requests on 4 s of CPU show as 2500 /s per core.
void report(const char* name, const PhaseResult& r, double serverCpu) {
    std::string statuses;
    for (const auto& [s, n] : r.statuses) statuses += " " + s + ":" + std::to_string(n);
    double rate = r.done / r.seconds;
    std::printf(
        "%-34s %7zu in %5.2f s  %9.0f /s  p50 %6.2f ms  p99 %6.2f ms  server CPU %5.2f s (%7.0f /s per core)  "
        "statuses%s\n",
        name, r.done, r.seconds, rate, percentile(r.latencies, 0.5), percentile(r.latencies, 0.99), serverCpu,
        serverCpu > 0 ? r.done / serverCpu : 0.0, statuses.c_str());
}

// Has the game program play a scripted input without a window and returns the bytes of the
// recording. 18000 frames at 60 a second are 300 s. The seed must be that of the board the run is
// submitted to.
std::string recordFiveMinuteRun(std::uint64_t seed, const std::string& dir) {
    std::string file = dir + "/five.kvr";
    std::string command = std::string(KAVAROO_GAME_PROGRAM) + " --headless --start runner --frames 18000 --seed " +
                          std::to_string(seed) + " --input " + KAVAROO_SOURCE_DIR +
                          "/desktop/demo-run.txt --data-dir " + dir + "/data --record " + file + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "server_load: cannot record a run\n");
        std::exit(1);
    }
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads one value from the server's plain-text metrics, or 0 if the name is absent. The newline
// before the name and the space after it make the match a whole name at the start of a line, so a
// longer name that contains it is not taken.
double metric(kavaroo::HttpClient& c, const std::string& name) {
    std::string text = c.request("GET", "/metrics").body;
    std::size_t at = text.find("\n" + name + " ");
    return at == std::string::npos ? 0 : std::stod(text.substr(at + name.size() + 2));
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--db")
            o.db = argv[i + 1];
        else if (a == "--seconds")
            o.seconds = std::atof(argv[i + 1]);
        else if (a == "--http-threads")
            o.httpThreads = std::atoi(argv[i + 1]);
        else if (a == "--workers")
            o.workers = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr,
                         "usage: server_load [--db postgresql://...] [--seconds S] [--http-threads H] [--workers W]\n");
            return 2;
        }
    }
    // Writing to a connection that the server has closed would otherwise kill this program by
    // signal; ignored, it is an ordinary write error.
    signal(SIGPIPE, SIG_IGN);
    std::string dir = (std::filesystem::temp_directory_path() / ("kavaroo-load-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::string db = o.db.empty() ? dir + "/board.sqlite" : o.db;
    auto server = startServer(o, db);
    kavaroo::HttpClient control(server->url());
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    int workers = o.workers > 0 ? o.workers : cores;

    // Player creation.
    double cpu0 = cpuSecondsOf(server->pid());
    std::vector<Player> players(2000);
    // The vector has its full size before the threads start and is not resized while they run, so
    // each can fill its own slot.
    auto created = phase(server->url(), 8, players.size(), o.seconds, [&](kavaroo::HttpClient& c, std::size_t i, int) {
        auto r = c.request("POST", "/players");
        json j = json::parse(r.body);
        players[i] = Player{"Bearer " + j["id"].get<std::string>() + "." + j["token"].get<std::string>()};
        return r;
    });
    report("player creation", created, cpuSecondsOf(server->pid()) - cpu0);
    // If time ran out after 1500 requests, the list shrinks to 1500; tickets() goes round the
    // players by this size.
    players.resize(created.done);

    // The daily jungle: everyone's runs on one seed, so one recording serves every ticket.
    std::string run = recordFiveMinuteRun(runs::dailySeed(server::dayOf(server::nowMillis())), dir);
    // A second connection to the database the server is using, needed to move the issue times of
    // tickets back.
    auto sql = server::openSqlConnection(db);
    auto tickets = [&](std::size_t n) {
        std::vector<std::pair<std::string, std::string>> out;  // ticket, auth
        for (std::size_t i = 0; i < n; ++i) {
            const Player& p = players[i % players.size()];
            auto r = control.request("POST", "/tickets", R"({"board":"daily"})", {{"Authorization", p.auth}});
            out.emplace_back(json::parse(r.body)["ticket"].get<std::string>(), p.auth);
        }
        // As if each had been played for its five minutes since.
        sql->script("UPDATE tickets SET issued_at = issued_at - 300000 WHERE state = 'open'");
        return out;
    };

    // A board of some hundreds of players to read.
    auto seed = tickets(std::min<std::size_t>(300, players.size()));
    auto seeded = phase(server->url(), workers, seed.size(), 120, [&](kavaroo::HttpClient& c, std::size_t i, int) {
        return c.request("POST", "/tickets/" + seed[i].first + "/run", run, {{"Authorization", seed[i].second}});
    });
    report("ranking the board's runs", seeded, 0);
    // The counters add up from the server's start, and only the runs just sent have been replayed
    // so far. With 300 replays on 60 s of CPU, a run costs 0.2 s, and 8 workers could do 40 runs a
    // second.
    double replays = metric(control, "kavaroo_verification_seconds_count");
    double replayCpu = metric(control, "kavaroo_verification_cpu_seconds_total");
    double cpuPerRun = replays > 0 ? replayCpu / replays : 0;
    std::printf("replay of a five-minute run: %.1f ms of CPU (%zu bytes); capacity of %d workers: %.0f runs/s\n",
                cpuPerRun * 1000, run.size(), workers, cpuPerRun > 0 ? workers / cpuPerRun : 0);

    auto readBoard = [&](kavaroo::HttpClient& c, std::size_t i, int) {
        const char* targets[] = {"/boards/daily?period=day", "/boards/distance",
                                 "/boards/distance?period=week&limit=20"};
        return c.request("GET", targets[i % 3]);
    };
    cpu0 = cpuSecondsOf(server->pid());
    // The count is set far beyond reach so that the time limit ends the phase.
    auto reads = phase(server->url(), 2 * o.httpThreads, 2000000, o.seconds, readBoard);
    report("board reads", reads, cpuSecondsOf(server->pid()) - cpu0);

    // Submissions sent faster than the workers replay: what they cannot take is answered 503.
    // First alone, against the replay capacity; then beside board reads, which they keep busy.
    double capacity = cpuPerRun > 0 ? workers / cpuPerRun : 0;
    auto submissions = [&](const char* name, double seconds) {
        // Tickets are made before the counters are read and the clock starts, so that making them
        // is not measured.
        auto submitting = tickets(4000);
        double cpuBefore = metric(control, "kavaroo_verification_cpu_seconds_total");
        double rankedBefore = metric(control, "kavaroo_runs_ranked_total");
        auto r = phase(server->url(), 4 * workers, submitting.size(), seconds,
                       [&](kavaroo::HttpClient& c, std::size_t i, int) {
                           auto reply = c.request("POST", "/tickets/" + submitting[i].first + "/run", run,
                                                  {{"Authorization", submitting[i].second}});
                           // A refused call has used up its index, and with it a ticket. The pause
                           // keeps refused clients from running through all 4000 before the time
                           // is over.
                           if (reply.status == 503) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                           return reply;
                       });
        // Differences from the values read before, since the counters also hold earlier phases.
        // With a capacity of 40 runs/s, 190 ranked in 5 s are 38 runs/s, or 95 %.
        double ranked = metric(control, "kavaroo_runs_ranked_total") - rankedBefore;
        double usedCpu = metric(control, "kavaroo_verification_cpu_seconds_total") - cpuBefore;
        report(name, r, 0);
        std::printf(
            "  ranked %.0f in %.2f s: %.1f runs/s = %.0f %% of the replay capacity (%.0f runs/s); replay CPU %.1f s "
            "of %.1f core-seconds\n",
            ranked, r.seconds, ranked / r.seconds, capacity > 0 ? 100 * ranked / r.seconds / capacity : 0, capacity,
            usedCpu, workers * r.seconds);
    };
    submissions("verified submissions", o.seconds);
    // This thread uses the control client and the SQL connection, so the main thread must leave
    // both alone until the join; the board reads below have clients of their own.
    std::thread submitter([&] { submissions("verified submissions beside reads", o.seconds + 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cpu0 = cpuSecondsOf(server->pid());
    auto busyReads = phase(server->url(), 2 * o.httpThreads, 2000000, o.seconds - 0.5, readBoard);
    report("board reads beside busy replays", busyReads, cpuSecondsOf(server->pid()) - cpu0);
    submitter.join();
    std::printf("a replay's wall time in its worker: %.1f ms on average (queueing excluded)\n",
                1000 * metric(control, "kavaroo_verification_seconds_sum") /
                    std::max(1.0, metric(control, "kavaroo_verification_seconds_count")));

    // The server is told to stop before the directory goes, as that may hold its SQLite file.
    server->kill(SIGTERM);
    std::filesystem::remove_all(dir);
    return 0;
}
