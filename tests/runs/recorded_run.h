#pragma once
// A run played as the headless program plays one (launched from a fresh data folder held in
// memory, the input fed by frame, the bot when asked) and recorded as a run file. It plays in
// a child process, as replays do: the game keeps some of a launch for its process's life.

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "activity.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/random.h"
#include "engine/user_default.h"
#include "firebase/admob/testing.h"
#include "gpg/backend.h"
#include "runs/recorder.h"

namespace runstest {

struct Session {
    uint64_t seed = 7;
    std::string start = "runner";
    uint64_t frames = 600;
    std::vector<engine::ScriptedInput> script;
    bool autoplay = false;
    uint64_t takeOverAt = 0;  // a live tap of the player's in this frame (with autoplay)
};

inline std::string recordedHere(const Session& s) {
    engine::Director::getInstance()->reset();
    engine::UserDefault::useMemory({});
    gpg::setAnswersAtFrames(true);
    engine::setRandomSeed(s.seed);
    firebase::admob::testing::reset();
    firebase::admob::testing::setPlaceholdersVisible(true);
    Gameplay::Miles = Gameplay::gifts = Gameplay::Rabbit_count = 0;
    Gameplay::takeover_miles = 0;
    Gameplay::demo = false;
    std::string bytes;
    {
        shell::Options options;
        options.headless = true;
        options.seed = s.seed;
        options.start = s.start;
        options.autoplay = s.autoplay;
        shell::Activity activity(options);
        activity.launch({1280, 720});
        shell::InputFeed feed(s.script);
        runs::Recorder recorder(feed, options, {1280, 720});
        if (s.autoplay) feed.autoplay();
        for (uint64_t f = 1; f <= s.frames; ++f) {
            if (f == s.takeOverAt) {
                engine::InputEvent tap;
                tap.kind = engine::InputEvent::Kind::Down;
                tap.position = {640, 400};
                feed.live(tap);
            }
            if (!feed.runFrame()) break;
        }
        bytes = runs::writeRunFile(recorder.run());
        activity.finish();
    }
    return bytes;
}

inline std::string recorded(const Session& s) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const std::string bytes = recordedHere(s);
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fds[1], bytes.data() + at, bytes.size() - at);
            if (n <= 0) ::_exit(1);
            at += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the recording failed");
    return bytes;
}

}  // namespace runstest
