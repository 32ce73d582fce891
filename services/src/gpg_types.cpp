/*
 * Turns the service's enumerations into fixed names, which the service code joins into its log
 * lines. The overloads are chosen by the type of the argument and share no state. They return
 * string literals, so callers free nothing and may keep the pointer.
 */
#include "gpg/types.h"

namespace gpg {

const char* DebugString(AuthOperation op) {
    switch (op) {
        case AuthOperation::SIGN_IN:
            return "SIGN_IN";
        case AuthOperation::SIGN_OUT:
            return "SIGN_OUT";
    }
    // Covers values that match no enumerator, such as one cast from an unknown integer. It is
    // never null, so the result can go straight into a std::string.
    return "?";
}

const char* DebugString(AuthStatus status) {
    switch (status) {
        case AuthStatus::VALID:
            return "VALID";
        case AuthStatus::ERROR_INTERNAL:
            return "ERROR_INTERNAL";
        case AuthStatus::ERROR_NOT_AUTHORIZED:
            return "ERROR_NOT_AUTHORIZED";
        case AuthStatus::ERROR_VERSION_UPDATE_REQUIRED:
            return "ERROR_VERSION_UPDATE_REQUIRED";
        case AuthStatus::ERROR_TIMEOUT:
            return "ERROR_TIMEOUT";
        case AuthStatus::ERROR_CANCELED:
            return "ERROR_CANCELED";
        case AuthStatus::ERROR_NETWORK:
            return "ERROR_NETWORK";
    }
    return "?";
}

// VALID_BUT_STALE has a name of its own, so stale data can be told from fresh data in a log.
const char* DebugString(ResponseStatus status) {
    switch (status) {
        case ResponseStatus::VALID:
            return "VALID";
        case ResponseStatus::VALID_BUT_STALE:
            return "VALID_BUT_STALE";
        case ResponseStatus::ERROR_INTERNAL:
            return "ERROR_INTERNAL";
        case ResponseStatus::ERROR_NOT_AUTHORIZED:
            return "ERROR_NOT_AUTHORIZED";
        case ResponseStatus::ERROR_TIMEOUT:
            return "ERROR_TIMEOUT";
        case ResponseStatus::ERROR_NETWORK:
            return "ERROR_NETWORK";
    }
    return "?";
}

// A status added to the enumeration needs a case here too, otherwise it prints as "?".
const char* DebugString(UIStatus status) {
    switch (status) {
        case UIStatus::VALID:
            return "VALID";
        case UIStatus::ERROR_INTERNAL:
            return "ERROR_INTERNAL";
        case UIStatus::ERROR_NOT_AUTHORIZED:
            return "ERROR_NOT_AUTHORIZED";
        case UIStatus::ERROR_CANCELED:
            return "ERROR_CANCELED";
    }
    return "?";
}

}  // namespace gpg
