// kavaroo-server: the leaderboard server. See docs/server-api.md.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "api.h"
#include "options.h"
#include "run_facts.h"
#include "verify_worker.h"

int main(int argc, char** argv) {
    using namespace server;
    ServerOptions o;
    try {
        o = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "kavaroo-server: %s\n%s", e.what(), kServerUsage);
        return 2;
    }
    if (o.help) {
        std::fputs(kServerUsage, stdout);
        return 0;
    }
    // The same executable is also the replaying worker: in that mode it leaves here, before any
    // signal setup, database or socket.
    if (o.verifyWorker) return verifyWorkerMain(o.cpuSeconds, o.assets);

    // Writing to a closed pipe or socket then fails with an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    // SIGINT and SIGTERM end the server in order: waiting runs are answered first.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Threads inherit the mask of the thread that starts them, so this has to come before the pool
    // and the HTTP server. A thread without it could take the signal and end the process before
    // sigwait sees it.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int workers = o.workers > 0 ? o.workers : cores;
    // One core gives 1 / 2 = 0, raised to 1; 32 cores give 16, cut to 8.
    int httpThreads = o.httpThreads > 0 ? o.httpThreads : std::clamp(cores / 2, 1, 8);
    try {
        // Locals are destroyed in reverse order, so the HTTP server goes before the Api, pool,
        // metrics and store its handler uses.
        Store store(o.db, o.connections > 0 ? o.connections : httpThreads + workers);
        Metrics metrics;
        VerifierSettings vs;
        vs.program = "/proc/self/exe";
        char self[4096];
        // readlink writes no terminating zero, so the length is passed on; if it fails, the /proc
        // path stays.
        if (ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1); n > 0) vs.program.assign(self, n);
        vs.workers = workers;
        // 0 is a valid queue length, so only a negative value selects the default: 8 workers give
        // 16.
        vs.queueCapacity = o.queue >= 0 ? o.queue : 2 * workers;
        vs.cpuSeconds = o.cpuSeconds;
        // Widened before the shift, since 4096 MB is already 2^32 bytes.
        vs.memoryBytes = std::int64_t{o.memoryMegabytes} << 20;
        vs.assetsDir = o.assets;
        VerifierPool verifier(vs);
        ApiSettings as;
        as.origins = o.origins;
        as.addressPerMinute = o.addressPerMinute;
        as.playerPerMinute = o.playerPerMinute;
        Api api(as, store, verifier, metrics);
        HttpSettings hs;
        hs.bind = o.bind;
        hs.port = o.port;
        hs.threads = httpThreads;
        // The cap has to admit the longest run file, or valid submissions would get a 413.
        hs.maxBody = std::max<std::size_t>(64 * 1024, maxRunFileBytes());
        HttpServer http(hs, [&api](const HttpRequest& r, Respond respond) { api.handle(r, std::move(respond)); });
        const char* db = isPostgresTarget(o.db) ? "PostgreSQL" : o.db.c_str();
        std::printf("kavaroo-server listening on http://%s:%d (%s, %d replay workers)\n",
                    o.bind.find(':') != std::string::npos ? ("[" + o.bind + "]").c_str() : o.bind.c_str(), http.port(),
                    db, workers);
        // Output to a pipe or file is buffered, and the chosen port would otherwise stay unseen
        // while the server runs.
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stop, &signal);
        std::fprintf(stderr, "kavaroo-server: stopping\n");
        // The pool goes before the HTTP front: its answers resume the connections waiting on it.
        verifier.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavaroo-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
