// The remote config client's settings (Resources/RemoteConfigSettings.json): any bytes give
// settings with one line per problem, a source that is a file or an http(s) endpoint, and a
// time-out the worker can wait.

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "quarn/remoteconfig/local_remote_config_client.h"

PETSHOP_FUZZ_TARGET(remote_config_settings) {
  std::vector<std::string> problems;
  const Quarn::RemoteConfigSettings s = Quarn::RemoteConfigSettings::FromJson(
      fuzz::text(data, size), "RemoteConfigSettings.json", &problems);
  if (s.isEndpoint()) {
    std::string scheme = s.source.substr(0, s.source.find("://"));
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") fuzz::fail("an endpoint of another scheme");
  }
  if (!std::isfinite(s.timeout) || s.timeout <= 0) fuzz::fail("a time-out that is no wait");
  for (const std::string& p : problems)
    if (p.find('\n') != std::string::npos) fuzz::fail("a problem spans lines: " + p);
  return 0;
}
