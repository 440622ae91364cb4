#pragma once

#include <QLatin1String>

// Who the browser add-on is in each browser family. The Chromium id follows
// from the public key in the add-on's manifest (the first 32 hex digits of its
// SHA-256, written with the letters a–p), so it is the same however the add-on
// was loaded; the Firefox id is the one the add-on names itself.
namespace AddonIdentity {
inline constexpr QLatin1String chromiumId{"aaipilijmnkeddkodofoffmcfopedann"};
inline constexpr QLatin1String geckoId{"tabs@quorvel.app"};
} // namespace AddonIdentity
