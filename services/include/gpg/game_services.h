#pragma once
// The Play Games service object. Every operation returns at once; the work runs on the
// service's own thread, one request at a time in the order asked, and every handler that the
// game gives (authorisation started and finished, player fetched, screen closed) is called on
// that thread, never on the caller's. IsAuthorized() answers at once from any thread.
//
// Requests that need a signed-in player (Unlock, SubmitScore, the screens, FetchSelf) are
// checked when their turn comes on the service thread: while not authorised, Unlock and
// SubmitScore are dropped and the others answer ERROR_NOT_AUTHORIZED.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gpg/backend.h"
#include "gpg/platform_configuration.h"
#include "gpg/player.h"
#include "gpg/types.h"

namespace gpg {

class GameServices;
struct ServiceCore;

class AchievementManager {
public:
    using ShowAllUICallback = std::function<void(const UIStatus&)>;
    void Unlock(const std::string& achievementId);
    // Opens the achievements screen; `callback` runs when the player closes it.
    void ShowAllUI(ShowAllUICallback callback = {});

private:
    friend class GameServices;
    explicit AchievementManager(ServiceCore& core) : core_(core) {}
    ServiceCore& core_;
};

class LeaderboardManager {
public:
    using ShowUICallback = std::function<void(const UIStatus&)>;
    void SubmitScore(const std::string& leaderboardId, uint64_t score);
    // Opens the screen of one leaderboard; `callback` runs when the player closes it.
    void ShowUI(const std::string& leaderboardId, ShowUICallback callback = {});
    void ShowAllUI(ShowUICallback callback = {});

private:
    friend class GameServices;
    explicit LeaderboardManager(ServiceCore& core) : core_(core) {}
    ServiceCore& core_;
};

class PlayerManager {
public:
    struct FetchSelfResponse {
        ResponseStatus status = ResponseStatus::ERROR_INTERNAL;
        Player data;
    };
    using FetchSelfCallback = std::function<void(const FetchSelfResponse&)>;
    // The signed-in player.
    void FetchSelf(FetchSelfCallback callback);

private:
    friend class GameServices;
    explicit PlayerManager(ServiceCore& core) : core_(core) {}
    ServiceCore& core_;
};

class GameServices {
public:
    using AuthActionStartedCallback = std::function<void(AuthOperation)>;
    using AuthActionFinishedCallback = std::function<void(AuthOperation, AuthStatus)>;

    class Builder {
    public:
        Builder();
        ~Builder();
        Builder& SetOnAuthActionStarted(AuthActionStartedCallback callback);
        Builder& SetOnAuthActionFinished(AuthActionFinishedCallback callback);
        // The service's own lines at `level` and above go to the Android log under the tag
        // "PlayGames" (INFO when never set).
        Builder& SetDefaultOnLog(LogLevel level);
        // A running service with the backend of gpg::serviceBackend(); null when the
        // configuration is not valid (no activity).
        std::unique_ptr<GameServices> Create(const PlatformConfiguration& configuration);

    private:
        AuthActionStartedCallback started_;
        AuthActionFinishedCallback finished_;
        LogLevel logLevel_ = LogLevel::INFO;
    };

    // Stops the service thread; requests not yet run are dropped and their handlers never called.
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    bool IsAuthorized();
    // Starts a sign-in: the started handler, then the backend's sign-in, then the finished
    // handler with SIGN_IN and its status. Ignored while another sign-in or sign-out runs.
    void StartAuthorizationUI();
    // The same with SIGN_OUT; the finished status is the backend's (ERROR_NOT_AUTHORIZED
    // normally), and IsAuthorized() is false from then on.
    void SignOut();

    AchievementManager& Achievements() { return achievements_; }
    LeaderboardManager& Leaderboards() { return leaderboards_; }
    PlayerManager& Players() { return players_; }

    // The backend answering this service.
    std::shared_ptr<ServiceBackend> backend() const;

private:
    explicit GameServices(std::shared_ptr<ServiceCore> core);
    std::shared_ptr<ServiceCore> core_;
    AchievementManager achievements_;
    LeaderboardManager leaderboards_;
    PlayerManager players_;
};

}  // namespace gpg
