// The activity's lifecycle reaches the Play Games stand-in with every argument unchanged.

#include "gpg/android_support.h"

#include <gtest/gtest.h>

using gpg::AndroidSupport;
using gpg::AndroidSupportCall;
using Event = gpg::AndroidSupportCall::Event;

namespace {

// Distinct fake handles: only their values matter.
template <class T>
T handle(uintptr_t n) {
    // Multiples of 0x100 give 0x100, 0x200 and so on: non-null and different from each other, so a
    // swapped or lost argument shows up. They point at nothing and must never be dereferenced.
    return reinterpret_cast<T>(n * 0x100);
}

TEST(AndroidSupportTest, RecordsEveryCallWithItsArgumentsUnchanged) {
    // The record is static, so calls left by another test would shift every index compared below.
    AndroidSupport::clearRecordedCalls();
    auto* env = handle<JNIEnv*>(1);
    auto activity = handle<jobject>(2);
    auto bundle = handle<jobject>(3);
    auto intent = handle<jobject>(4);

    AndroidSupport::OnActivityCreated(env, activity, bundle);
    AndroidSupport::OnActivityStarted(env, activity);
    AndroidSupport::OnActivityResumed(env, activity);
    // The three results differ in sign, size and intent: a negative result code, a zero one and a
    // negative request code must all come through as given.
    AndroidSupport::OnActivityResult(env, activity, 9001, -1, intent);
    AndroidSupport::OnActivityResult(env, activity, 9002, 0, nullptr);
    AndroidSupport::OnActivityResult(env, activity, -7, 10001, nullptr);
    AndroidSupport::OnActivityPaused(env, activity);
    AndroidSupport::OnActivitySaveInstanceState(env, activity, bundle);
    AndroidSupport::OnActivityStopped(env, activity);
    AndroidSupport::OnActivityCreated(env, activity, nullptr);  // no saved state
    AndroidSupport::OnActivityDestroyed(env, activity);

    // The expected record follows the order of the calls above. An event that has no bundle, codes
    // or intent must hold null and 0 there, not values left from the call before: Paused follows a
    // result of -7 and 10001 but records 0 and 0.
    std::vector<AndroidSupportCall> want = {
        {Event::Created, env, activity, bundle, 0, 0, nullptr},
        {Event::Started, env, activity, nullptr, 0, 0, nullptr},
        {Event::Resumed, env, activity, nullptr, 0, 0, nullptr},
        {Event::ActivityResult, env, activity, nullptr, 9001, -1, intent},
        {Event::ActivityResult, env, activity, nullptr, 9002, 0, nullptr},
        {Event::ActivityResult, env, activity, nullptr, -7, 10001, nullptr},
        {Event::Paused, env, activity, nullptr, 0, 0, nullptr},
        {Event::SaveInstanceState, env, activity, bundle, 0, 0, nullptr},
        {Event::Stopped, env, activity, nullptr, 0, 0, nullptr},
        {Event::Created, env, activity, nullptr, 0, 0, nullptr},
        {Event::Destroyed, env, activity, nullptr, 0, 0, nullptr},
    };
    auto got = AndroidSupport::recordedCalls();
    // Stops the test on a size mismatch, as the loop would otherwise index past the end of a
    // shorter record.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i], want[i]) << "call " << i << ": " << gpg::DebugString(got[i].event);
    }
    // Clearing must really empty the record, and it also keeps the fake handles from reaching
    // later tests.
    AndroidSupport::clearRecordedCalls();
    EXPECT_TRUE(AndroidSupport::recordedCalls().empty());
}

TEST(AndroidSupportTest, EventNamesAreTheOperationNames) {
    EXPECT_STREQ(gpg::DebugString(Event::Created), "OnActivityCreated");
    EXPECT_STREQ(gpg::DebugString(Event::SaveInstanceState), "OnActivitySaveInstanceState");
    // The name is not simply the enumerator behind a fixed prefix: ActivityResult gives
    // OnActivityResult, with "Activity" once.
    EXPECT_STREQ(gpg::DebugString(Event::ActivityResult), "OnActivityResult");
}

}  // namespace
