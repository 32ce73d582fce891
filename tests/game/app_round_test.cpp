// The whole app as a player goes round it, launched as the program launches it and played
// through touches and keys: the splash, the home menu, a run to its end, the result screen,
// home again and the back key that closes the app.

#include "GameApplication.h"
#include "Splash.h"
#include "menu_fixture.h"
#include "resultscreen.h"

using namespace engine;
using gametest::MenuTest;

namespace {

class AppRoundTest : public MenuTest {
protected:
    // Runs frames until `Screen` is running and no fade is under way.
    template <class Screen>
    bool settleOn(int limit) {
        return driver().runUntil(
            [this] { return running<Screen>() != nullptr && !Director::getInstance()->isFading(); }, limit);
    }
    GameApplication app;
};

TEST_F(AppRoundTest, SplashHomeRunToItsEndResultHomeAndTheBackKeyCloses) {
    firebase::admob::testing::Behaviour noAd;  // no interstitial over the result screen's buttons
    noAd.completionFrames = -1;
    firebase::admob::testing::setBehaviour(noAd);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_NE(running<Splash>(), nullptr);
    ASSERT_TRUE(settleOn<Homepage>(144 + 60));

    tapAt({640, 300});
    ASSERT_TRUE(settleOn<Gameplay>(20));
    driver().tap(9, {640, 400});
    frames(45);
    holdPedal();
    // No lives: the first fatal touch ends the run, and its farewell fades to the result.
    ASSERT_TRUE(settleOn<resultscreen>(60 * 600)) << "the run ended";
    EXPECT_GT(Gameplay::Miles, 0);

    tapAt({440, 220});
    ASSERT_TRUE(settleOn<Homepage>(20));
    driver().keyReleased(6);
    frames(1);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

}  // namespace
