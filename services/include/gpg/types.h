#pragma once
// Statuses and levels of the Play Games stand-in. Success values are positive, failures
// negative, so IsSuccess is a sign test.

namespace gpg {

enum class AuthOperation {
    SIGN_IN = 1,
    SIGN_OUT = 2,
};

enum class AuthStatus {
    VALID = 1,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,  // also what a finished sign-out reports
    ERROR_VERSION_UPDATE_REQUIRED = -4,
    ERROR_TIMEOUT = -5,
    ERROR_CANCELED = -6,  // the player closed the sign-in screen
    ERROR_NETWORK = -7,
};

enum class ResponseStatus {
    VALID = 1,
    VALID_BUT_STALE = 2,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,
    ERROR_TIMEOUT = -5,
    ERROR_NETWORK = -7,
};

enum class UIStatus {
    VALID = 1,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,
    ERROR_CANCELED = -6,
};

// The least important lines that the service writes to the Android log (tag "PlayGames").
enum class LogLevel {
    VERBOSE = 1,
    INFO = 2,
    WARNING = 3,
    ERROR = 4,
};

inline bool IsSuccess(AuthStatus s) {
    return static_cast<int>(s) > 0;
}
inline bool IsSuccess(ResponseStatus s) {
    return static_cast<int>(s) > 0;
}
inline bool IsSuccess(UIStatus s) {
    return static_cast<int>(s) > 0;
}

// Names for logs and test messages: "VALID", "ERROR_NOT_AUTHORIZED", ...
const char* DebugString(AuthOperation op);
const char* DebugString(AuthStatus status);
const char* DebugString(ResponseStatus status);
const char* DebugString(UIStatus status);

}  // namespace gpg
