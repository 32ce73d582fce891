// The desktop Java bridge: static methods of the activity class found by name and signature,
// called through the JNI environment as the game does on the phone.

#include "services/jni_helper.h"

#include <gtest/gtest.h>

using services::JniHelper;
using services::JniMethodInfo;

namespace {

class JniHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        JniHelper::clearRegisteredMethods();
        // The closures capture this fixture, so they must not stay registered after it is
        // destroyed; TearDown removes them.
        JniHelper::registerStaticVoidMethod(services::kActivityClass, "callShare", [this] { ++shares; });
        JniHelper::registerStaticVoidMethod(services::kActivityClass, "rateMe", [this] { ++rates; });
    }
    void TearDown() override { JniHelper::clearRegisteredMethods(); }
    int shares = 0;
    int rates = 0;
};

TEST_F(JniHelperTest, ActivityAndEnvironmentExistWithoutAJvm) {
    EXPECT_NE(JniHelper::getActivity(), nullptr);
    ASSERT_NE(JniHelper::getEnv(), nullptr);
    EXPECT_EQ(JniHelper::getEnv()->GetVersion(), JNI_VERSION_1_6);
}

// The game's own calling sequence: look up, call, release the class reference.
TEST_F(JniHelperTest, FoundMethodIsCalledThroughTheEnvironment) {
    // Reference counts are compared with this starting value, so the test does not depend on the
    // count being zero.
    int before = JniHelper::liveLocalRefs();
    JniMethodInfo t;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(t, services::kActivityClass, "callShare", "()V"));
    EXPECT_EQ(t.env, JniHelper::getEnv());
    EXPECT_NE(t.classID, nullptr);
    EXPECT_NE(t.methodID, nullptr);
    // A successful lookup hands one local reference, the class, to the caller, who must delete it.
    // The method ID is not a reference and adds nothing to the count.
    EXPECT_EQ(JniHelper::liveLocalRefs(), before + 1);
    t.env->CallStaticVoidMethod(t.classID, t.methodID);
    t.env->DeleteLocalRef(t.classID);
    EXPECT_EQ(shares, 1);
    EXPECT_EQ(rates, 0);
    EXPECT_EQ(JniHelper::liveLocalRefs(), before);

    // The one-step call does the lookup, the call and the release itself, so the count is
    // unchanged afterwards.
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(services::kActivityClass, "rateMe"));
    EXPECT_EQ(rates, 1);
    EXPECT_EQ(JniHelper::liveLocalRefs(), before);
}

TEST_F(JniHelperTest, FailedLookupsLeaveNothingBehind) {
    // SetUp registered this method; removing it makes the first case a known class with a missing
    // method.
    JniHelper::unregisterStaticMethod(services::kActivityClass, "rateMe");
    struct Case {
        const char* className;
        const char* method;
        const char* signature;
    };
    // The first three cases get past the class and fail on the method; the last fails on the class
    // name. Name and signature must both match, so callShare with (I)V is not found.
    for (Case c :
         {Case{services::kActivityClass, "rateMe", "()V"},      // left out by this test
          Case{services::kActivityClass, "callShare", "(I)V"},  // wrong signature
          Case{services::kActivityClass, "noSuchMethod", "()V"}, Case{"com/kavaroo/game/Other", "callShare", "()V"}}) {
        SCOPED_TRACE(std::string(c.className) + "." + c.method + c.signature);
        int before = JniHelper::liveLocalRefs();
        JniMethodInfo t;
        EXPECT_FALSE(JniHelper::getStaticMethodInfo(t, c.className, c.method, c.signature));
        // Both fields are null after a failure, even where the class itself was found, so there is
        // nothing for the caller to release.
        EXPECT_EQ(t.classID, nullptr);
        EXPECT_EQ(t.methodID, nullptr);
        EXPECT_EQ(JniHelper::liveLocalRefs(), before);
        // The failed lookup must also clear its Java exception, because JNI permits very few calls
        // while one is pending.
        EXPECT_FALSE(JniHelper::getEnv()->ExceptionCheck());
    }
    EXPECT_FALSE(JniHelper::callStaticVoidMethod(services::kActivityClass, "rateMe"));
    EXPECT_EQ(rates, 0);
    EXPECT_EQ(shares, 0);
}

TEST_F(JniHelperTest, RawLookupFailureRaisesAPendingException) {
    // Unlike getStaticMethodInfo, the plain environment call leaves its exception pending until
    // someone clears it. The environment is shared, so clearing it here also protects the tests
    // that follow.
    JNIEnv* env = JniHelper::getEnv();
    EXPECT_EQ(env->FindClass("com/kavaroo/game/Missing"), nullptr);
    EXPECT_TRUE(env->ExceptionCheck());
    EXPECT_NE(env->ExceptionOccurred(), nullptr);
    env->ExceptionClear();
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JniHelperTest, ReRegisteringReplacesTheClosure) {
    int other = 0;
    // The same class and method name registered again takes the place of the closure from SetUp;
    // the old one is not called as well. This closure refers to a local variable, so it must not
    // be called after the test body ends.
    JniHelper::registerStaticVoidMethod(services::kActivityClass, "callShare", [&] { ++other; });
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(services::kActivityClass, "callShare"));
    EXPECT_EQ(other, 1);
    EXPECT_EQ(shares, 0);
}

}  // namespace
