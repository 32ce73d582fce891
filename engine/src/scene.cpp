/*
 * Scenes and layers take their content size from the Director's window size in init, so that size
 * must be set beforehand.
 */
#include "engine/scene.h"

#include "engine/director.h"

namespace engine {

Scene::Scene() = default;
Scene* Scene::create() {
    return makeNode<Scene>();
}
bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::Layer() = default;
Layer* Layer::create() {
    return makeNode<Layer>();
}
bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
