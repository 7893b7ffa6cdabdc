// The https address check of loadables: any text is answered without throwing, and an address
// it accepts starts with the scheme and holds only the characters an address may hold.

#include <algorithm>
#include <cctype>
#include <memory>

#include "fuzz_target.h"
#include "quarn/scenes/loadable_object.h"

namespace {
class Named final : public Quarn::LoadableObject {
 public:
  using LoadableObject::LoadableObject;
  float progress() const override { return 0; }

 protected:
  Quarn::EnumeratorPtr GetInstruction() override { return nullptr; }
};
}  // namespace

PETSHOP_FUZZ_TARGET(https_address) {
  const std::string text = fuzz::text(data, size);
  const auto named = std::make_shared<Named>(text);
  if (!named->IsValidURL()) return 0;
  std::string scheme = text.substr(0, 8);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (scheme != "https://" || text.size() == 8) fuzz::fail("accepted without scheme and host");
  for (unsigned char c : text)
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
        c == '`' || c == '{' || c == '|' || c == '}')
      fuzz::fail("accepted a character that must be escaped");
  if (std::count(text.begin(), text.end(), '#') > 1) fuzz::fail("accepted two fragments");
  return 0;
}
