/*
 * Converts configuration text to booleans and integers, and keeps the process-wide default client.
 * The conversions throw on text they can't read instead of guessing a value. The client is made on
 * first request unless one was set, with a mutex guarding each access to it.
 */
#include "quarn/remoteconfig/remote_config_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <stdexcept>

#include "quarn/remoteconfig/local_remote_config_client.h"

namespace Quarn {

namespace {

// Drops whitespace anywhere in the text, not just at the ends: " O N " becomes "on".
std::string lowerTrimmed(const std::string& text) {
  std::string s;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      s.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  return s;
}

struct DefaultClient {
  std::mutex mutex;
  std::shared_ptr<RemoteConfigClient> client;
};

DefaultClient& defaultClient() {
  static DefaultClient d;
  return d;
}

}  // namespace

bool ConfigValue::BooleanValue() const {
  const std::string s = lowerTrimmed(text);
  if (s == "true" || s == "1" || s == "yes" || s == "on") return true;
  if (s == "false" || s == "0" || s == "no" || s == "off" || s.empty()) return false;
  throw std::invalid_argument("the value is not a boolean");
}

int64_t ConfigValue::LongValue() const {
  if (source == Source::Static) return 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;  // from_chars takes only a minus
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range)
    throw std::out_of_range("the value is beyond a 64-bit integer");
  // The whole text must be consumed: "12a" stops at the "a" and is refused, as are an empty text
  // and a leading space.
  if (ec != std::errc() || end != last || first == last)
    throw std::invalid_argument("the value is not a whole number");
  return value;
}

std::shared_ptr<RemoteConfigClient> RemoteConfigClient::DefaultInstance() {
  DefaultClient& d = defaultClient();
  std::lock_guard lock(d.mutex);
  // Made under the lock, so concurrent first callers share one client. Setting a null client
  // brings this step back on the next request.
  if (!d.client) d.client = std::make_shared<LocalRemoteConfigClient>(RemoteConfigSettings::Load());
  return d.client;
}

void RemoteConfigClient::SetDefaultInstance(std::shared_ptr<RemoteConfigClient> client) {
  std::shared_ptr<RemoteConfigClient> previous;
  {
    DefaultClient& d = defaultClient();
    std::lock_guard lock(d.mutex);
    previous = std::exchange(d.client, std::move(client));
  }
  // `previous` is let go outside the lock: a local client waits for its worker.
}

}  // namespace Quarn
