/*
 * Routes a run's start and end through two replaceable functions: with no start set the game fades
 * into the runner, with no end handler nothing happens.
 */
#include "RunStarts.h"

#include "Gameplay.h"
#include "engine/director.h"

namespace {
// Built on first use, so it exists even for a caller during static initialisation.
RunStarts::Start& start() {
    static RunStarts::Start s;
    return s;
}
std::function<void()>& onEnd() {
    static std::function<void()> f;
    return f;
}
}  // namespace

void RunStarts::begin(Kind kind, double fadeSeconds) {
    if (start())
        start()(kind, fadeSeconds);
    else
        fade_into_runner(fadeSeconds);
}

void RunStarts::fade_into_runner(double fadeSeconds) {
    engine::Director::getInstance()->replaceScene(Gameplay::createScene(), fadeSeconds);
}

void RunStarts::set_start(Start s) {
    start() = std::move(s);
}

void RunStarts::ended() {
    // The first call fetches the stored function, the second runs it; an empty one would throw.
    if (onEnd()) onEnd()();
}

void RunStarts::set_on_end(std::function<void()> f) {
    onEnd() = std::move(f);
}
