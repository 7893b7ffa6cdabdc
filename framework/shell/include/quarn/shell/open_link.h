#pragma once
// Opening a link as the platform would. The engine opens web and mail links with the
// desktop's own handler; a store link ("market://...") on an emulated Android phone is for
// the phone's store application, which a desktop does not have, so it is logged the way the
// phone would hand it on ("Open store link: market://...") and counts as opened.

#include <string>

namespace Quarn {

// Whether the link was accepted.
bool OpenLink(const std::string& url);

}  // namespace Quarn
