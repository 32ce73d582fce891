#pragma once
// What the scenes that show ads share: the ad parent, and a home for ad objects, which are
// created by their scenes and never released (the ad service keeps showing or hiding them
// after the scene has gone).

#include <memory>
#include <vector>

#include "firebase/admob.h"
#include "services/jni_helper.h"

// The ad parent is the activity object of the Java bridge.
inline firebase::admob::AdParent getAdParent() {
    return services::JniHelper::getActivity();
}

// Keeps `ad` reachable for the life of the process; returns it.
template <class Ad>
Ad* keepForProcess(std::unique_ptr<Ad> ad) {
    static std::vector<std::unique_ptr<Ad>> kept;
    kept.push_back(std::move(ad));
    return kept.back().get();
}
