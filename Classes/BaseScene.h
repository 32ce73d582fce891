#pragma once
// A menu scene with the sign-in panel: a "Sign In" item that signs in or out and three text
// labels, plus the Play Games connection made through StateManager at set-up. The home menu
// derives from it and runs this set-up before it adds anything of its own.
//
// Threads: StateManager calls the listener that initGPG registers on the service's own thread.
// The listener reaches the panel only through a shared link that the panel's destructor cuts,
// so a report that arrives after the panel has gone (the home menu gives way to a run while
// the service is still answering) touches nothing; the screen work is handed to the main
// thread through the scheduler's run-on-main-thread queue and checks the link again there.

#include <memory>
#include <string>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "gpg/game_services.h"

class BaseScene : public engine::Layer {
public:
    // A set-up BaseScene in the release pool, or null when set-up fails.
    static BaseScene* create();
    // An empty scene holding a new BaseScene as its only child.
    static engine::Scene* createScene();

    BaseScene();
    ~BaseScene() override;
    bool init() override;

    virtual void onPrevScene(engine::Node* sender);
    virtual void onNextScene(engine::Node* sender);

    // Connects to Play Games: registers the listener, makes the service object on first use
    // and asks for sign-in when the last authorisation action did not end signed in.
    void initGPG();
    // The "Sign In" item: signs out when authorised, otherwise starts the sign-in screen.
    void onConnect(engine::Node* sender);
    // Asks the service whether it is authorised and queues the matching main-thread task.
    // Callable from any thread.
    void updateConnectionStatus();
    void setTitle(const std::string& text);

    // Fields, in the order of the game's design; the scene graph owns the nodes.
    gpg::GameServices* services = nullptr;  // not owned; null while no service object exists
    engine::Label* lowerLeftLabel = nullptr;
    engine::Label* lowerRightLabel = nullptr;
    engine::Label* topLabel = nullptr;
    engine::MenuItem* connectItem = nullptr;

private:
    struct Link;
    engine::Label* add_panel_label(engine::Vec2 anchor, engine::Vec2 position);
    void queue_status_task(bool authorized);
    std::shared_ptr<Link> link_;
};
