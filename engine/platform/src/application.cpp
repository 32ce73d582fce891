/*
 * Tracks the most recently constructed Application and holds one process-wide pause handler, which
 * requestPause() runs if set.
 */
#include "engine/application.h"

#include <utility>

namespace engine {

namespace {
Application* current = nullptr;

std::function<void()>& pauseHandler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

Application::Application() {
    current = this;
}
Application::~Application() {
    // An older instance destroyed late leaves a newer one registered.
    if (current == this) current = nullptr;
}
Application* Application::getInstance() {
    return current;
}

void Application::setPauseHandler(std::function<void()> handler) {
    pauseHandler() = std::move(handler);
}

void Application::requestPause() {
    if (pauseHandler()) pauseHandler()();
}

}  // namespace engine
