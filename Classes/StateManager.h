#pragma once
// The game's one connection to Play Games: the service object of the process, whether the
// last sign-in or sign-out ended signed in, and the signed-in player's identifier and name.
// Static members only; nothing is ever instantiated.
//
// Threads: every operation is called on the main thread. The service calls the handlers
// that Init registers on its own thread; they write the flag and the player's identity and
// call the listener there. The flag is atomic and the identity is kept behind a mutex, so
// the main thread reads them at any time; the listener is held by a shared pointer that a
// call copies first, so setCallback may replace it while the service is calling the old one.
// No lock is held while a handler or the listener runs.
//
// The operations that need the service object write one line to the Android log and do
// nothing when Init has not made one (never called, or no activity to make it from).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "gpg/gpg.h"

class StateManager {
public:
    using AuthCallback = std::function<void(gpg::AuthOperation, gpg::AuthStatus)>;

    StateManager() = delete;

    // Makes the service object on the first call; later calls keep the first object and do
    // not look at `configuration`.
    static void Init(gpg::AndroidPlatformConfiguration& configuration);
    // Starts the service's sign-in screen unless it is authorised already.
    static void SignIn();
    static void SignOut();
    // Dropped, not queued, while not authorised.
    static void UnlockAchievement(const char* achievementId);
    static void SubmitHighScore(const char* leaderboardId, uint64_t score);
    // Opens the service's screen, or starts sign-in when not authorised (the player taps
    // again once signed in).
    static void ShowAchievements();
    static void ShowLeaderboard(const char* leaderboardId);

    // Whether the last finished sign-in or sign-out reported VALID (not a live query).
    static bool IsSignedIn();
    // The process's service object (owned here); null before Init has made one.
    static gpg::GameServices* GetGameServices();
    // Replaces the listener for finished sign-ins and sign-outs with a copy of `callback`
    // (an empty one: no listener). It runs on the service's thread.
    static void setCallback(const AuthCallback& callback);

    // The player of the last successful fetch; empty until then, kept through sign-out.
    static std::string GetPlayerID();
    static std::string GetPlayerName();

private:
    static void OnAuthActionFinished(gpg::AuthOperation operation, gpg::AuthStatus status);
    static void OnPlayerFetched(const gpg::PlayerManager::FetchSelfResponse& response);
    // The service object, or null after logging that `operation` was called without one.
    static gpg::GameServices* ServicesFor(const char* operation);
    static void StartSignIn(gpg::GameServices* services);
    // The screens' two questions: starts sign-in when not authorised, then asks again.
    static bool AuthorisedAfterAsking(gpg::GameServices* services);

    // In the order of definition; `gameServices` comes last so that at process exit the
    // service thread is stopped before anything its handlers touch goes away.
    static std::mutex identityMutex;  // guards PlayerID, PlayerName and _callback
    static std::string PlayerID;
    static std::string PlayerName;
    static std::atomic<bool> isSignedIn;
    static std::shared_ptr<const AuthCallback> _callback;
    static std::unique_ptr<gpg::GameServices> gameServices;
};
