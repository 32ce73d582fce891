// The plug-in layer's configuration and its call of the game's scripting hook.

#include "sdkbox/gpg_wrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gpg/types.h"
#include "services/jni_helper.h"

namespace {
// Holds the event number and JSON text of each notification, in call order. The unnamed namespace
// is closed after it because a member of sdkbox::GPGWrapper cannot be defined inside one.
std::vector<std::pair<int, std::string>> gNotified;
}  // namespace

// The game supplies this hook; here it records what the layer sends.
void sdkbox::GPGWrapper::NotifyToScripting(int event, const std::string& json) {
    gNotified.emplace_back(event, json);
}

namespace {

TEST(GpgWrapperTest, ConfigurationNamesTheActivityAndIsAnnounced) {
    // The list is shared by the whole program, so earlier notifications would spoil the count of
    // one below.
    gNotified.clear();
    std::unique_ptr<gpg::AndroidPlatformConfiguration> configuration = CreatePlatformConfiguration();
    // Stops here on null, since the next checks dereference the pointer.
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->Activity(), services::JniHelper::getActivity());
    EXPECT_TRUE(configuration->Valid());
    // Creating the configuration sends exactly one notification, and does so before returning. The
    // assertion also guards the access to element 0.
    ASSERT_EQ(gNotified.size(), 1u);
    EXPECT_EQ(gNotified[0].first, sdkbox::GPGWrapper::kEventConfigurationCreated);
    EXPECT_EQ(gNotified[0].second, R"({"event":"configuration_created","valid":true})");
}

TEST(GpgTypesTest, SuccessIsAPositiveStatus) {
    struct Case {
        int value;
        bool success;
    };
    // The sign decides, not one particular value: 1 and 2 both count as success, while -2, -3 and
    // -5 do not.
    for (Case c : {Case{1, true}, Case{2, true}, Case{-2, false}, Case{-3, false}, Case{-5, false}}) {
        EXPECT_EQ(gpg::IsSuccess(static_cast<gpg::ResponseStatus>(c.value)), c.success) << c.value;
    }
    EXPECT_TRUE(gpg::IsSuccess(gpg::AuthStatus::VALID));
    EXPECT_FALSE(gpg::IsSuccess(gpg::AuthStatus::ERROR_NOT_AUTHORIZED));
    EXPECT_TRUE(gpg::IsSuccess(gpg::UIStatus::VALID));
    EXPECT_FALSE(gpg::IsSuccess(gpg::UIStatus::ERROR_CANCELED));
    // Pins the numbers behind the names, so reordering the enumerators would fail here.
    EXPECT_EQ(static_cast<int>(gpg::AuthStatus::VALID), 1);
    EXPECT_EQ(static_cast<int>(gpg::LogLevel::VERBOSE), 1);
    EXPECT_STREQ(gpg::DebugString(gpg::AuthStatus::ERROR_CANCELED), "ERROR_CANCELED");
}

}  // namespace
