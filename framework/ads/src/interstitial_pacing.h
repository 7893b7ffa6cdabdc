#pragma once
// The ads manager's interstitial pacing (interstitial_pacing.cpp): this installation's
// session count and the remote values that replace the network's own pacing.

namespace Quarn::InterstitialPacing {

// At the manager's creation: counts this run among the sessions and asks for the remote
// values.
void Start();
// Forgets the session and the game's hold (tests).
void Reset();

}  // namespace Quarn::InterstitialPacing
