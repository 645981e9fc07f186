#pragma once

namespace adservice {

// Has the current runtime pump the ad network once a frame with the unscaled frame time, which is
// the only clock the network has. Once per runtime however often it is asked, so that every
// behaviour that loads ads may ask; a later runtime gets its own.
void EnsureAdNetworkTicking();

}  // namespace adservice
