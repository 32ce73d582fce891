#pragma once
// Deployment settings: the identifiers of this build's advertising units and Play Games
// entries. These are placeholders of the development build; a store build replaces them.

namespace services {

inline constexpr const char* ADMOB_APP_ID = "ca-app-pub-0000000000000000~0000000000";
inline constexpr const char* BANNER_AD_UNIT = "ca-app-pub-0000000000000000/1000000001";
inline constexpr const char* INTERSTITIAL_AD_UNIT = "ca-app-pub-0000000000000000/1000000002";

// The interstitial's frequency cap, as the ad network applies it to the unit: no ad in the
// first seconds after launch, then at most one impression per spacing (seconds of the app's
// running time, which a paused or backgrounded app does not add to). A request the cap holds
// back is not filled.
inline constexpr int INTERSTITIAL_FIRST_AFTER_SECONDS = 180;
inline constexpr int INTERSTITIAL_SPACING_SECONDS = 240;

inline constexpr const char* LEADERBOARD_MILES = "KavLB_miles";
inline constexpr const char* ACH_MILES_200 = "KavACH_miles_200";
inline constexpr const char* ACH_MILES_1000 = "KavACH_miles_1000";
inline constexpr const char* ACH_MILES_3000 = "KavACH_miles_3000";
inline constexpr const char* ACH_RABBITS_150 = "KavACH_rabbits_150";
inline constexpr const char* ACH_GIFTS_5000 = "KavACH_gifts_5000";

}  // namespace services

// The game names these without a namespace.
using services::ACH_GIFTS_5000;
using services::ACH_MILES_1000;
using services::ACH_MILES_200;
using services::ACH_MILES_3000;
using services::ACH_RABBITS_150;
using services::ADMOB_APP_ID;
using services::BANNER_AD_UNIT;
using services::INTERSTITIAL_AD_UNIT;
using services::LEADERBOARD_MILES;
