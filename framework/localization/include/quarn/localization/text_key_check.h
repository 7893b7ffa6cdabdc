#pragma once
// The asset check's localization part: every LanguageTextKey of the scenes and templates must
// name a key that each shipped text table (one per language the project offers) holds.

#include <filesystem>
#include <string>
#include <vector>

namespace Quarn {

// One line per problem ("<file>: <object path>: LanguageTextKey.text_key ..."); empty when
// clean. Tables come from the resource folder of `assetsRoot`, as the settings there place
// them; with texts switched off there is nothing to check.
std::vector<std::string> CheckTextKeys(const std::filesystem::path& assetsRoot);

}  // namespace Quarn
