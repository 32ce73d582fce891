// The plug-in layer's part: the platform configuration. Kept in a source of its own, so a
// program that never asks for a configuration need not define the game's scripting hook.

#include "sdkbox/gpg_wrapper.h"
#include "services/jni_helper.h"

std::unique_ptr<gpg::AndroidPlatformConfiguration> CreatePlatformConfiguration() {
    auto configuration = std::make_unique<gpg::AndroidPlatformConfiguration>();
    configuration->SetActivity(services::JniHelper::getActivity());
    sdkbox::GPGWrapper::NotifyToScripting(sdkbox::GPGWrapper::kEventConfigurationCreated,
                                          std::string("{\"event\":\"configuration_created\",\"valid\":") +
                                              (configuration->Valid() ? "true" : "false") + "}");
    return configuration;
}
