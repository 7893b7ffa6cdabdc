#pragma once
// The hosted remote-configuration client, as the service sees it: one default instance, two
// asynchronous operations, and values read by key with the client's own conversions.
//
//   auto client = RemoteConfigClient::DefaultInstance();
//   client->ActivateAsync([client = client.get()](bool) {      // on the client's worker
//     client->FetchAndActivateAsync([](bool) { /* values current */ });
//   });
//
// Completions run on the client's worker thread, never on the caller's; a client is alive
// while it runs one of its completions, and destroying it drops every operation that has not
// completed (their completions never run). Reading values is safe from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quarn {

// One value by key. A key the client does not know gives the empty static value: text "",
// false, 0.
struct ConfigValue {
  enum class Source { Static, Remote };
  std::string text;
  Source source = Source::Static;

  const std::string& StringValue() const { return text; }
  // "true", "1", "yes", "on" (any case) and "false", "0", "no", "off", "": otherwise throws.
  bool BooleanValue() const;
  // A whole number in the 64-bit range, with an optional sign; otherwise throws.
  int64_t LongValue() const;
};

class RemoteConfigClient {
 public:
  using Completion = std::function<void(bool success)>;

  virtual ~RemoteConfigClient() = default;

  // Makes the values fetched in an earlier run current.
  virtual void ActivateAsync(Completion done) = 0;
  // Fetches the current values and makes them current. Always completes: a failure (no
  // network, no answer within the time-out, a broken answer) completes unsuccessfully and
  // the current values stay.
  virtual void FetchAndActivateAsync(Completion done) = 0;

  virtual ConfigValue GetValue(const std::string& key) const = 0;
  virtual size_t KeyCount() const = 0;
  // The JSON object file that holds the current values, for the engine's remote settings;
  // empty when the client keeps none.
  virtual std::string ActiveValuesFile() const = 0;

  // The client of this build (the local one, from its settings), made on first use.
  static std::shared_ptr<RemoteConfigClient> DefaultInstance();
  // Replaces it (tests); null makes the next DefaultInstance() a fresh local client.
  static void SetDefaultInstance(std::shared_ptr<RemoteConfigClient> client);
};

}  // namespace Quarn
