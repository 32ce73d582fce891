/*
 * Keeps one Play Games connection for the whole app and passes requests for sign-in, achievements
 * and leaderboards to it. Init must come first; until then requests are logged and dropped.
 * Sign-in results arrive on the service's thread, which updates the signed-in flag, fetches the
 * player's identity and calls the registered listener. The mutex guards the identity strings and
 * the listener pointer, while the flag is atomic and needs no lock.
 */
#include "StateManager.h"

#include <android/log.h>

namespace {
constexpr const char* kTag = "TeapotNativeActivity";

void info(const char* text) {
    __android_log_print(ANDROID_LOG_INFO, kTag, "%s", text);
}
}  // namespace

std::mutex StateManager::identityMutex;
std::string StateManager::PlayerID;
std::string StateManager::PlayerName;
std::atomic<bool> StateManager::isSignedIn{false};
// Held through a shared pointer so that a result being delivered can keep the listener alive while
// setCallback replaces it.
std::shared_ptr<const StateManager::AuthCallback> StateManager::_callback;
std::unique_ptr<gpg::GameServices> StateManager::gameServices;

void StateManager::Init(gpg::AndroidPlatformConfiguration& configuration) {
    info("Initializing Services");
    // A repeated Init keeps the existing connection and ignores the new configuration.
    if (!gameServices) {
        info("Uninitialized services, so creating");
        gameServices = gpg::GameServices::Builder()
                           .SetOnAuthActionFinished(&StateManager::OnAuthActionFinished)
                           .SetDefaultOnLog(gpg::LogLevel::VERBOSE)
                           .Create(configuration);
    }
    info("Created");
}

// On the service's thread.
void StateManager::OnAuthActionFinished(gpg::AuthOperation operation, gpg::AuthStatus status) {
    __android_log_print(ANDROID_LOG_INFO, kTag, "Sign in finished with a result of %d", static_cast<int>(status));
    if (status == gpg::AuthStatus::VALID) {
        // The fetch answers later, on this same thread; the flag does not wait for it. The
        // object exists: its own thread is the one calling.
        gameServices->Players().FetchSelf(&StateManager::OnPlayerFetched);
        isSignedIn = true;
    } else {
        isSignedIn = false;
    }
    // Only the pointer is copied under the lock. The call comes after it is released, because the
    // mutex is not recursive and a listener that calls GetPlayerID or setCallback would otherwise
    // deadlock.
    std::shared_ptr<const AuthCallback> listener;
    {
        std::lock_guard<std::mutex> lock(identityMutex);
        listener = _callback;
    }
    // The first test covers no listener having been set, the second an empty function having been
    // passed to setCallback.
    if (listener && *listener) (*listener)(operation, status);
}

// On the service's thread.
void StateManager::OnPlayerFetched(const gpg::PlayerManager::FetchSelfResponse& response) {
    // A failed fetch leaves the earlier identity in place. Both strings change under one lock, but
    // the two getters lock separately.
    if (!gpg::IsSuccess(response.status)) return;
    std::lock_guard<std::mutex> lock(identityMutex);
    PlayerID = response.data.Id();
    PlayerName = response.data.Name();
}

// Returns null before Init, after a warning that names the refused operation, so each caller must
// test the result before using it.
gpg::GameServices* StateManager::ServicesFor(const char* operation) {
    if (!gameServices) {
        __android_log_print(ANDROID_LOG_WARN, kTag, "%s ignored: Play Games is not initialised", operation);
    }
    return gameServices.get();
}

void StateManager::SignIn() {
    gpg::GameServices* services = ServicesFor("SignIn");
    // Already signed in means nothing to do, so no second sign-in screen is opened.
    if (!services || services->IsAuthorized()) return;
    StartSignIn(services);
}

void StateManager::SignOut() {
    gpg::GameServices* services = ServicesFor("SignOut");
    if (!services || !services->IsAuthorized()) return;
    info("SignOut");
    services->SignOut();
}

void StateManager::UnlockAchievement(const char* achievementId) {
    gpg::GameServices* services = ServicesFor("UnlockAchievement");
    if (!services || !services->IsAuthorized()) return;
    info("Achievement unlocked");
    services->Achievements().Unlock(achievementId);
}

// Unlike the Show methods, this never starts a sign-in: a score offered while signed out is
// dropped, not queued. UnlockAchievement behaves the same way.
void StateManager::SubmitHighScore(const char* leaderboardId, uint64_t score) {
    gpg::GameServices* services = ServicesFor("SubmitHighScore");
    if (!services || !services->IsAuthorized()) return;
    info("High score submitted");
    services->Leaderboards().SubmitScore(leaderboardId, score);
}

// When signed out, the first call normally just opens the sign-in and returns; the list appears on
// a later call, once sign-in has succeeded.
void StateManager::ShowAchievements() {
    gpg::GameServices* services = ServicesFor("ShowAchievements");
    if (!services || !AuthorisedAfterAsking(services)) return;
    info("Show achievement");
    services->Achievements().ShowAllUI([](const gpg::UIStatus&) { info("Achievement shown"); });
}

void StateManager::ShowLeaderboard(const char* leaderboardId) {
    gpg::GameServices* services = ServicesFor("ShowLeaderboard");
    if (!services || !AuthorisedAfterAsking(services)) return;
    info("Show leaderboard");
    services->Leaderboards().ShowUI(leaderboardId, [](const gpg::UIStatus&) { info("Leaderboard shown"); });
}

bool StateManager::AuthorisedAfterAsking(gpg::GameServices* services) {
    if (!services->IsAuthorized()) StartSignIn(services);
    // Sign-in answers later, so this is normally still false after starting it.
    return services->IsAuthorized();
}

void StateManager::StartSignIn(gpg::GameServices* services) {
    info("StartAuthorizationUI");
    services->StartAuthorizationUI();
}

// Reports the last result delivered to OnAuthActionFinished, whereas the request methods ask the
// service itself through IsAuthorized.
bool StateManager::IsSignedIn() {
    return isSignedIn;
}

// Null before Init. The connection stays owned by this class, so the caller must not delete it.
gpg::GameServices* StateManager::GetGameServices() {
    return gameServices.get();
}

void StateManager::setCallback(const AuthCallback& callback) {
    // Copied before locking, so the lock covers no more than two pointer moves.
    auto copy = std::make_shared<const AuthCallback>(callback);
    std::shared_ptr<const AuthCallback> previous;
    {
        std::lock_guard<std::mutex> lock(identityMutex);
        previous = std::move(_callback);
        _callback = std::move(copy);
    }
    // `previous` is released here, outside the lock; a call that is running keeps its own copy.
}

// Returns a copy made under the lock, as a reference could be read while OnPlayerFetched writes.
// It is empty until a fetch has succeeded.
std::string StateManager::GetPlayerID() {
    std::lock_guard<std::mutex> lock(identityMutex);
    return PlayerID;
}

std::string StateManager::GetPlayerName() {
    std::lock_guard<std::mutex> lock(identityMutex);
    return PlayerName;
}
