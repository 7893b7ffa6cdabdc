#pragma once
// The asset check's localization part: every text a player reads comes from the text tables.
// Every LanguageTextKey of the scenes, templates and resources must name a key that each
// shipped text table (one per language the project offers) holds; a Text or WorldLabel with
// words in it and no LanguageTextKey beside it is a literal that no language changes; and the
// keys the code asks for itself must be in every table too.

#include <filesystem>
#include <string>
#include <vector>

namespace Quarn {

// One line per problem ("<file>: <object path>: LanguageTextKey.text_key ..."); empty when
// clean. Tables come from the resource folder of `assetsRoot`, as the settings there place
// them; with texts switched off there is nothing to check. `codeKeys` are the keys that code
// looks up (a label built from a pattern, a loading view's number format).
std::vector<std::string> CheckTextKeys(const std::filesystem::path& assetsRoot,
                                       const std::vector<std::string>& codeKeys = {});

}  // namespace Quarn
