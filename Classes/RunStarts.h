#pragma once
// Where every new run of a session begins (the home menu's play, the result screen's play
// again, the runner's replay button) and where it ends (the fade to the result screen). The
// game fades into a fresh runner; a program that plays online puts its own start in place (it
// asks the leaderboard server for the run's seed first) and hears of each run's end.
// Main thread only.

#include <functional>

class RunStarts {
public:
    // The kind of run the player asked for: the all-time distance board's, or today's daily
    // jungle (the same seed for everyone on one UTC day).
    enum class Kind { Distance, Daily };
    // Starts a run as the game does: `fadeSeconds` of fade into a fresh runner.
    using Start = std::function<void(Kind kind, double fadeSeconds)>;

    // The player asked for a new run.
    static void begin(Kind kind, double fadeSeconds);
    // The game's own start, which a program's start falls back on.
    static void fade_into_runner(double fadeSeconds);
    // Empty: the game's own start.
    static void set_start(Start start);

    // The runner's end shows: its counters hold the run's result from now on.
    static void ended();
    static void set_on_end(std::function<void()> onEnd);
};
