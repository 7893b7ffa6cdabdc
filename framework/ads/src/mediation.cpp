/*
 * Collects the options for an ad manager through chained calls and hands them to an ad network,
 * and keeps the one network installed for the whole process. The builder starts from the network's
 * own configuration, so a caller sets only what differs.
 */
#include "quarn/ads/mediation.h"

#include "quarn/ads/local_ad_network.h"

namespace Quarn::Mediation {

// The network must not be null, as its configuration is read at once. It is read through network_
// because the parameter has already been moved from, so network_ must be declared before config_.
ManagerBuilder::ManagerBuilder(std::shared_ptr<AdNetwork> network)
    : network_(std::move(network)), config_(network_->config()) {
  options_.enabledFormats = config_.defaultFormats;
  options_.bannerSize = config_.bannerSize;
}

ManagerBuilder& ManagerBuilder::WithBannerSize(AdSize size) {
  options_.bannerSize = size;
  return *this;
}

ManagerBuilder& ManagerBuilder::WithEnabledFormats(AdTypeFlags formats) {
  options_.enabledFormats = formats;
  return *this;
}

ManagerBuilder& ManagerBuilder::WithExtras(const std::string& key, const std::string& value) {
  options_.extras[key] = value;
  return *this;
}

ManagerBuilder& ManagerBuilder::ClearExtras() {
  options_.extras.clear();
  return *this;
}

ManagerBuilder& ManagerBuilder::WithManagerIndex(int32_t index) {
  options_.managerIndex = index;
  return *this;
}

std::shared_ptr<MediationManager> ManagerBuilder::Initialize() {
  return network_->Initialize(options_);
}

namespace {
std::shared_ptr<AdNetwork>& installed() {
  static std::shared_ptr<AdNetwork> network;
  return network;
}
}  // namespace

// Falls back to the local network when nothing is installed, which is also the case after Reset or
// after installing null.
const std::shared_ptr<AdNetwork>& Service::network() {
  auto& n = installed();
  if (!n) n = LocalAdNetwork::FromResource();
  return n;
}

void Service::Install(std::shared_ptr<AdNetwork> network) {
  installed() = std::move(network);
}

void Service::Reset() {
  installed().reset();
}

}  // namespace Quarn::Mediation
