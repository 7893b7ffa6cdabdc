/*
 * Collects helpers for stored time stamps, text, random numbers, a device identifier, MD5, fades
 * and weighted picks. Times are kept as 100-nanosecond ticks counted from year 1 with flag bits on
 * top; SetCurrentTimeToPref writes them as decimal text and HasTimePassed reads them back. Clock
 * and random helpers use the running engine when there is one and otherwise fall back to the
 * system clock or a local generator. For weighted picks, CalcLookups builds cumulative weights
 * once and PrecalculatedRandomW searches them on each draw.
 */
#include "quarn/core/utils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <random>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "quarn/core/next_frame_call.h"

namespace Quarn {

// ---- time stamps --------------------------------------------------------------------------

namespace {
constexpr int64_t kTicksPerSecond = 10'000'000;
// That is 719,162 days * 86,400 seconds * 10,000,000 ticks.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999
// Keeps the low 62 bits, which hold the ticks; the two bits above carry the kind of time.
constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr uint64_t kLocalKind = 0x8000'0000'0000'0000ull;

std::mt19937_64& fallbackGenerator() {
  // The fixed seed makes draws without an engine repeat the same sequence in every run.
  static std::mt19937_64 g(0x5eed);
  return g;
}
}  // namespace

std::chrono::system_clock::time_point Utils::Now() {
  if (engine::Engine* e = engine::Engine::current()) return e->clock().now();
  return std::chrono::system_clock::now();
}

int64_t Utils::ToTicks(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const int64_t sinceEpoch =
      duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(t.time_since_epoch())
          .count();
  return kUnixEpochTicks + sinceEpoch;
}

int64_t Utils::EncodeLocalTime(std::chrono::system_clock::time_point t) {
  // Setting the top bit makes the signed result negative, so the stored text starts with a minus
  // sign, which from_chars accepts when reading it back.
  return static_cast<int64_t>(static_cast<uint64_t>(ToTicks(t)) | kLocalKind);
}

std::optional<int64_t> Utils::DecodeTicks(int64_t binary) {
  const auto ticks = static_cast<int64_t>(static_cast<uint64_t>(binary) & kTicksMask);
  // Still needed after masking, as 62 bits reach about 4.6e18, beyond the last tick of year 9999.
  if (ticks > kMaxTicks) return std::nullopt;
  return ticks;
}

void Utils::SetCurrentTimeToPref(std::string_view prefKey) {
  Host::prefs().setString(std::string(prefKey), std::to_string(EncodeLocalTime(Now())));
  NextFrameCall::SavePrefs();
}

bool Utils::HasTimePassed(std::string_view prefKey, double days, bool defVal) {
  using namespace std::chrono;
  // Days may be fractional: 0.5 becomes 43,200 seconds.
  return HasTimePassed(
      prefKey, duration_cast<system_clock::duration>(duration<double>(days * 86400.0)), defVal);
}

bool Utils::HasTimePassed(std::string_view prefKey, std::chrono::system_clock::duration delay,
                          bool defVal) {
  const std::string text = Host::prefs().getString(std::string(prefKey), "");
  if (text.empty()) return defVal;
  int64_t binary = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), binary);
  // The whole text must be a number: "123x" counts as unreadable and gives the default, just like
  // a missing or out-of-range value.
  if (err != std::errc() || end != text.data() + text.size()) return defVal;
  const auto stored = DecodeTicks(binary);
  if (!stored) return defVal;
  using namespace std::chrono;
  // The delay is brought to ticks to match the stored value. The comparison below is strict, so at
  // exactly the delay the time has not yet passed.
  const int64_t delayTicks =
      duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(delay).count();
  // Compare in ticks: a stored time near year 1 would not fit the clock's own range.
  return ToTicks(Now()) > *stored + delayTicks;
}

// ---- text ---------------------------------------------------------------------------------

std::string Utils::UnencodeHtml(std::string_view str) {
  std::string out;
  out.reserve(str.size());
  size_t i = 0;
  while (i < str.size()) {
    const size_t start = str.find("&#", i);
    if (start == std::string_view::npos) break;
    const size_t close = str.find(';', start + 2);
    if (close == std::string_view::npos) break;
    // Copies the text before the entity and then skips past its semicolon, so numeric entities are
    // removed, not translated: "a&#39;b" becomes "ab". Without a closing semicolon the rest is
    // kept as it is.
    out.append(str.substr(i, start - i));
    i = close + 1;
  }
  out.append(str.substr(i));
  return out;
}

// ---- numbers and random -------------------------------------------------------------------

float Utils::CalcMultiplier(float current, float target, float duration) {
  // Gives the speed in units per second that covers the distance in the given time: from 2 to 5 in
  // 1.5 seconds is 2. A zero duration gives 0 instead of a division by zero, so callers must
  // handle an instant change themselves.
  return duration == 0 ? 0.0f : std::abs(target - current) / duration;
}

float Utils::CalcMultiplier(engine::Vec3 current, engine::Vec3 target, float duration) {
  return duration == 0 ? 0.0f : glm::length(target - current) / duration;
}

int Utils::RandomIndex(int count) {
  // An empty range also gives 0, so a caller must check that its list has entries before using the
  // index.
  if (count <= 1) return 0;
  if (engine::Engine* e = engine::Engine::current()) return e->random().range(0, count);
  // The bounds of this distribution are inclusive, hence count - 1.
  return std::uniform_int_distribution<int>(0, count - 1)(fallbackGenerator());
}

float Utils::RandomValue() {
  if (engine::Engine* e = engine::Engine::current()) return e->random().value();
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(fallbackGenerator());
}

bool Utils::RandomBool() {
  return RandomValue() > 0.5f;
}

std::string Utils::GetUID() {
  constexpr const char* kKey = "UID";
  // An identifier already saved is returned unchanged; a new one is made only when the preference
  // is empty, which keeps the value stable between runs.
  std::string uid = Host::prefs().getString(kKey, "");
  if (!uid.empty()) return uid;
  // A version-4 identifier. It names a device, not a secret, so a seeded generator is fine.
  std::random_device device;
  std::mt19937_64 g((uint64_t(device()) << 32) ^ device());
  std::array<uint8_t, 16> b{};
  for (auto& byte : b) byte = uint8_t(g());
  // The high half of this byte holds the version and the top two bits of byte 8 the variant: 0xAB
  // becomes 0x4B here, and 0xFF becomes 0xBF there.
  b[6] = uint8_t((b[6] & 0x0F) | 0x40);
  b[8] = uint8_t((b[8] & 0x3F) | 0x80);
  // Room for 32 hex digits, 4 hyphens and the terminating zero.
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  uid = text;
  Host::prefs().setString(kKey, uid);
  NextFrameCall::SavePrefs();
  return uid;
}

std::string Utils::Md5Sum(std::string_view text) {
  static constexpr uint32_t K[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
      0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
      0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
      0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
      0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
      0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
      0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
      0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
      0xeb86d391};
  static constexpr int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  std::vector<uint8_t> msg(text.begin(), text.end());
  // Taken before padding, because the digest covers the length of the original text. "abc" gives
  // 24 bits, then 0x80 and 52 zeros bring it to 56 bytes, and the 8 length bytes complete one
  // 64-byte block. A 56-byte text has no room left for the length and spills into a second block.
  const uint64_t bitLength = uint64_t(msg.size()) * 8;
  msg.push_back(0x80);
  while (msg.size() % 64 != 56) msg.push_back(0);
  for (int i = 0; i < 8; ++i) msg.push_back(uint8_t(bitLength >> (8 * i)));

  uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  for (size_t chunk = 0; chunk < msg.size(); chunk += 64) {
    uint32_t m[16];
    // Words are assembled byte by byte in little-endian order, so the digest does not depend on
    // the machine's byte order.
    for (int i = 0; i < 16; ++i)
      m[i] = uint32_t(msg[chunk + 4 * i]) | uint32_t(msg[chunk + 4 * i + 1]) << 8 |
             uint32_t(msg[chunk + 4 * i + 2]) << 16 | uint32_t(msg[chunk + 4 * i + 3]) << 24;
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      if (i < 16)
        f = (b & c) | (~b & d), g = i;
      else if (i < 32)
        f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
      else if (i < 48)
        f = b ^ c ^ d, g = (3 * i + 5) % 16;
      else
        f = c ^ (b | ~d), g = (7 * i) % 16;
      const uint32_t rotated = a + f + K[i] + m[g];
      a = d;
      d = c;
      c = b;
      // The shifts in S lie between 4 and 23, so neither shift reaches 32, which would be
      // undefined for a 32-bit value.
      b = b + ((rotated << S[i]) | (rotated >> (32 - S[i])));
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d;
  }
  std::string out;
  char hex[3];
  for (uint32_t word : h)
    for (int i = 0; i < 4; ++i) {
      // Each word is printed lowest byte first, as MD5 requires; printing the whole word with %08x
      // would reverse its bytes.
      std::snprintf(hex, sizeof hex, "%02x", unsigned((word >> (8 * i)) & 0xFF));
      out += hex;
    }
  return out;
}

// ---- fades ---------------------------------------------------------------------------------

engine::Routine Utils::FadeAction(engine::ui::CanvasGroup* groupIn, float target, float duration,
                                  std::function<void()> callback, bool toggle_object) {
  engine::Ref<engine::ui::CanvasGroup> group = groupIn;
  if (!group) co_return;
  target = std::clamp(target, 0.0f, 1.0f);
  // Activated before the fade starts so that a fade-in is visible; deactivation waits until the
  // fade-out has finished.
  if (toggle_object && target > 0.99f) group->object().setActive(true);
  if (duration <= 0) {
    group->alpha = target;
  } else {
    // The speed is fixed from the starting alpha: 0.2 to 1 in 2 seconds is 0.4 per second, so a
    // frame of 0.5 seconds moves it by 0.2. If alpha already equals the target, the loop is
    // skipped and the callback runs without waiting.
    const float speed = std::abs(target - group->alpha) / duration;
    // The group is tested again after every wait, since it may be gone by then; in that case the
    // routine ends without the callback.
    while (group && group->alpha != target) {
      const float step = engine::gameTime().unscaledDeltaTime * speed;
      const float left = target - group->alpha;
      // The last step lands exactly on the target. Without this, alpha could swing around it and
      // the equality test would never end the loop.
      group->alpha = std::abs(left) <= step ? target : group->alpha + (left > 0 ? step : -step);
      if (group->alpha != target) co_await engine::nextFrame();
    }
    if (!group) co_return;
  }
  if (toggle_object && target < 0.01f) group->object().setActive(false);
  if (callback) callback();
}

// ---- WeightedRandom -----------------------------------------------------------------------

std::vector<float> WeightedRandom::CalcLookups(const std::vector<float>& weights) {
  std::vector<float> lookups(weights.size());
  if (weights.empty()) return lookups;
  double sum = 0;
  for (float w : weights) sum += w;
  // A sum that is zero, negative, infinite or not a number cannot be divided by, so every entry
  // gets an equal share: four weights give 0.25, 0.5, 0.75 and 1.
  if (!(sum > 0) || !std::isfinite(sum)) {
    for (size_t i = 0; i < weights.size(); ++i)
      lookups[i] = float(double(i + 1) / double(weights.size()));
    return lookups;
  }
  double running = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    // Weights 1, 0 and 3 give 0.25, 0.25 and 1; an entry of zero weight repeats the value before
    // it. Summing in double keeps rounding errors small.
    running += weights[i] / sum;
    lookups[i] = float(running);
  }
  return lookups;
}

int WeightedRandom::PrecalculatedRandomW(const std::vector<float>& lookups) {
  if (lookups.empty()) return -1;
  return PrecalculatedRandomW(lookups, Utils::RandomValue());
}

// The lookups must be in ascending order, as CalcLookups gives for weights that are not negative,
// because the search is binary. An empty list gives -1, which callers must check before indexing.
int WeightedRandom::PrecalculatedRandomW(const std::vector<float>& lookups, float r) {
  if (lookups.empty()) return -1;
  if (lookups.size() < 2) return 0;
  const int last = int(lookups.size()) - 1;
  // The first index whose cumulative weight is not below r and whose own weight is above zero
  // (its lookup above the one before): a draw exactly on a boundary never picks an entry of
  // zero weight. A draw above the rounded last entry lands on the last index with weight.
  const auto hasWeight = [&](int i) {
    return lookups[size_t(i)] > (i > 0 ? lookups[size_t(i - 1)] : 0.0f);
  };
  // With lookups 0.25, 0.25 and 1, a draw of 0.25 finds index 0 and 0.3 finds index 2. With 0, 0.5
  // and 1, a draw of 0 finds the weightless index 0 and the forward step moves it to 1.
  int result = int(std::lower_bound(lookups.begin(), lookups.end(), r) - lookups.begin());
  // A draw above the last lookup makes the search return the end, one past the last valid index.
  result = std::min(result, last);
  while (result < last && !hasWeight(result)) ++result;
  while (result > 0 && !hasWeight(result)) --result;
  return result;
}

}  // namespace Quarn
