#pragma once
// What the service needs of the platform: on Android, the activity.

#include <jni.h>

namespace gpg {

class PlatformConfiguration {
public:
    virtual ~PlatformConfiguration() = default;
    // Whether a service can be made from it (GameServices::Builder::Create returns null if not).
    virtual bool Valid() const = 0;
};

class AndroidPlatformConfiguration : public PlatformConfiguration {
public:
    AndroidPlatformConfiguration& SetActivity(jobject activity) {
        activity_ = activity;
        return *this;
    }
    jobject Activity() const { return activity_; }
    bool Valid() const override { return activity_ != nullptr; }

private:
    jobject activity_ = nullptr;
};

}  // namespace gpg
