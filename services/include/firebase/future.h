#pragma once
// The result of an asynchronous operation of the advertising stand-in. A future is a cheap,
// copyable handle on a shared state: every copy sees the same status. Operations complete on
// the engine's main thread (step 4 of a frame), so a caller that polls a future in a per-frame
// step sees it change between two of its steps, never during one.

#include <memory>
#include <mutex>
#include <string>

namespace firebase {

enum FutureStatus {
    kFutureStatusComplete = 0,  // finished; error() tells whether it went well
    kFutureStatusPending = 1,   // started, not finished yet
    kFutureStatusInvalid = 2,   // no such operation has been started
};

namespace detail {

// The state that an operation shares with the futures it handed out.
class FutureState {
public:
    FutureStatus status() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return status_;
    }
    int error() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return error_;
    }
    const char* errorMessage() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return message_.c_str();
    }
    // Pending to complete, once; later calls change nothing.
    void complete(int error, std::string message) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (status_ != kFutureStatusPending) return;
        status_ = kFutureStatusComplete;
        error_ = error;
        message_ = std::move(message);
    }

private:
    mutable std::mutex mutex_;
    FutureStatus status_ = kFutureStatusPending;
    int error_ = 0;
    std::string message_;
};

}  // namespace detail

class FutureBase {
public:
    // A future of no operation: status invalid.
    FutureBase() = default;
    explicit FutureBase(std::shared_ptr<detail::FutureState> state) : state_(std::move(state)) {}

    FutureStatus status() const { return state_ ? state_->status() : kFutureStatusInvalid; }
    // 0 when the operation succeeded; meaningful once complete.
    int error() const { return state_ ? state_->error() : 0; }
    // Empty unless the operation failed. The text is set once, when the operation completes;
    // the pointer stays valid while a future of that operation exists.
    const char* error_message() const { return state_ ? state_->errorMessage() : ""; }

private:
    std::shared_ptr<detail::FutureState> state_;
};

template <typename ResultType>
class Future : public FutureBase {
public:
    using FutureBase::FutureBase;
};

}  // namespace firebase
