#pragma once
// The Play Games plug-in layer between the game and the service.
//
// The layer supplies CreatePlatformConfiguration(). The game supplies
// sdkbox::GPGWrapper::NotifyToScripting, which the layer calls with its events; any program
// that calls CreatePlatformConfiguration must define it.

#include <memory>
#include <string>

#include "gpg/platform_configuration.h"

namespace sdkbox {

class GPGWrapper {
public:
    // Event numbers of NotifyToScripting; the text is a JSON object naming the event.
    enum Event {
        kEventConfigurationCreated = 1,  // {"event":"configuration_created","valid":true}
    };
    // Defined by the game.
    static void NotifyToScripting(int event, const std::string& json);
};

}  // namespace sdkbox

// A configuration for the running activity (services::JniHelper::getActivity()), solely owned
// by the caller. Calls sdkbox::GPGWrapper::NotifyToScripting with kEventConfigurationCreated.
std::unique_ptr<gpg::AndroidPlatformConfiguration> CreatePlatformConfiguration();
