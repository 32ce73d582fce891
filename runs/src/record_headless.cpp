/*
 * Plays a scripted session headless and returns it as the bytes of a run file. recordHeadless
 * forks; the child runs playAndRecord and sends the bytes through a pipe, and the parent reads
 * them to the end before it collects the child. On Emscripten the session plays in the calling
 * process.
 */
#include "runs/record_headless.h"

#include <stdexcept>

#include "Gameplay.h"
#include "activity.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/sdl_resources.h"
#include "engine/user_default.h"
#include "firebase/admob/testing.h"
#include "gpg/backend.h"
#include "input_feed.h"
#include "runs/recorder.h"
#include "runs/run_file.h"

#ifndef __EMSCRIPTEN__
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace runs {

namespace {

std::string playAndRecord(const HeadlessSession& s) {
    engine::installSdlResources();  // pictures and the labels' fonts, as the programs have them
    engine::Director::getInstance()->reset();
    engine::UserDefault::useMemory({});
    gpg::setAnswersAtFrames(true);
    engine::setRandomSeed(s.seed);
    firebase::admob::testing::reset();
    shell::Options options;
    options.headless = true;
    options.seed = s.seed;
    options.seedGiven = true;
    options.start = s.start;
    options.autoplay = s.autoplay;
    shell::Activity activity(options);
    activity.launch({1280, 720});
    shell::InputFeed feed(s.script);
    Recorder recorder(feed, options, {1280, 720});
    if (s.autoplay) feed.autoplay();
    for (uint64_t f = 1; f <= s.frames; ++f) {
        // Frames count from 1, so a takeOverAt of 0 never matches.
        if (f == s.takeOverAt) {
            engine::InputEvent tap;
            tap.kind = engine::InputEvent::Kind::Down;
            tap.position = {640, 400};
            feed.live(tap);
        }
        // When the game ends early, the run claims the frames that ran, not s.frames.
        if (!feed.runFrame()) break;
    }
    // Taken before finish(), because run() reads the running scene for its summary and may take a
    // last digest of it.
    std::string bytes = writeRunFile(recorder.run());
    activity.finish();
    return bytes;
}

}  // namespace

std::string recordHeadless(const HeadlessSession& session) {
#ifdef __EMSCRIPTEN__
    return playAndRecord(session);
#else
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("cannot record a session: no pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot record a session: no process");
    if (child == 0) {
        ::close(fds[0]);
        const std::string bytes = playAndRecord(session);
        // One write may take only part of the bytes, so the next goes on where it stopped.
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fds[1], bytes.data() + at, bytes.size() - at);
            // _exit skips the exit handlers and stdio buffers copied from the parent, which would
            // otherwise run or be flushed twice.
            if (n <= 0) ::_exit(1);
            at += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string bytes;
    char buffer[4096];
    // The read ends only when every write end is closed, the parent's own included. Waiting for
    // the child first could hang, as a run larger than the pipe's buffer blocks the child until
    // someone reads.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    // A child ended by a signal counts as failed too, so bytes cut short are not returned.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the recorded session failed");
    return bytes;
#endif
}

}  // namespace runs
