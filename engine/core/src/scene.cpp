/*
 * Scene and Layer take the runtime's design size as their content size in init(), so that size
 * should be set before init() runs.
 */
#include "engine/scene.h"

#include "engine/runtime.h"

namespace engine {

Scene::Scene() = default;
Scene* Scene::create() {
    return makeNode<Scene>();
}
bool Scene::init() {
    setContentSize(Runtime::instance().designSize());
    return true;
}

Layer::Layer() = default;
Layer* Layer::create() {
    return makeNode<Layer>();
}
bool Layer::init() {
    setContentSize(Runtime::instance().designSize());
    return true;
}

}  // namespace engine
