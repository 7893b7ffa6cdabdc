#include "quarn/localization/text_key_check.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/data/json_text.h"
#include "engine/data/resources.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/scenes/path_info_paths.h"

namespace Quarn {

namespace {

using nlohmann::json;

// The text is null when the table was missing or did not parse; Walk passes over such a table, so
// the problem is reported once and not again for each key.
struct Table {
  std::string file;
  std::shared_ptr<LocalizationText> text;
};

// Words a player reads: letters outside rich-text tags ("<sprite index=0>", "<b>"). Digits,
// signs and icons alone ("10<sprite index=0>", "3 / 5") read the same in every language.
bool HasWords(const std::string& text) {
  bool inTag = false;
  for (unsigned char c : text) {
    if (c == '<') inTag = true;
    if (!inTag && (std::isalpha(c) || c >= 0x80)) return true;
    if (c == '>') inTag = false;
  }
  return false;
}

// An object whose Text or WorldLabel holds words but has no LanguageTextKey to replace them.
void CheckLiterals(const json& components, const std::string& path, const std::string& file,
                   std::vector<std::string>& out) {
  bool keyed = false;
  for (const json& c : components)
    if (c.is_object() && c.value("type", "") == "LanguageTextKey") keyed = true;
  if (keyed) return;
  for (const json& c : components) {
    if (!c.is_object()) continue;
    const std::string type = c.value("type", "");
    if (type != "Text" && type != "WorldLabel") continue;
    const auto fields = c.find("fields");
    if (fields == c.end() || !fields->is_object()) continue;
    const auto text = fields->find("text");
    if (text != fields->end() && text->is_string() && HasWords(text->get<std::string>()))
      out.push_back(file + ": " + path + ": " + type + ".text " + text->dump() +
                    " is a literal, not from the text tables (add a LanguageTextKey)");
  }
}

// Walks objects ("name", "components", "children", a template's "root") and reports each
// LanguageTextKey whose key a table lacks, and each literal text. The document is at most
// kMaxJsonDepth deep, so the recursion is too.
void Walk(const json& node, const std::string& path, const std::string& file,
          const std::vector<Table>& tables, std::vector<std::string>& out) {
  if (node.is_array()) {
    for (const json& item : node) Walk(item, path, file, tables, out);
    return;
  }
  if (!node.is_object()) return;
  std::string here = path;
  if (const auto name = node.find("name"); name != node.end() && name->is_string())
    here = (path.empty() ? "" : path + "/") + name->get<std::string>();
  if (const auto components = node.find("components");
      components != node.end() && components->is_array())
    CheckLiterals(*components, here, file, out);
  if (const auto type = node.find("type"); type != node.end() && *type == "LanguageTextKey") {
    const json* fields = node.contains("fields") ? &node["fields"] : nullptr;
    const json* key = fields && fields->contains("text_key") ? &(*fields)["text_key"] : nullptr;
    const std::string k = key && key->is_string() ? key->get<std::string>() : "";
    if (k.empty()) out.push_back(file + ": " + path + ": LanguageTextKey.text_key is empty");
    for (const Table& t : tables)
      if (!k.empty() && t.text && !t.text->Find(k))
        out.push_back(file + ": " + path + ": LanguageTextKey.text_key \"" + k +
                      "\" is missing from " + t.file);
    return;
  }
  for (const auto& [member, value] : node.items())
    if (value.is_structured()) Walk(value, here, file, tables, out);
}

}  // namespace

std::vector<std::string> CheckTextKeys(const std::filesystem::path& assetsRoot,
                                       const std::vector<std::string>& codeKeys) {
  std::vector<std::string> out;
  const auto settingsText = engine::readFileText(assetsRoot / "Resources" / "ProjectSettings.json");
  const QuarnSettingsData settings =
      QuarnSettingsData::FromJson(settingsText.value_or("{}"), "ProjectSettings");
  const std::string extension = LocalizationManager::FileExtension(settings.locale_text_format);
  if (extension.empty()) return out;  // texts off, or a form that is never loaded

  std::vector<Table> tables;
  for (Language lang : settings.available_languages) {
    const std::string name =
        PathInfoExtensions::PathResource(settings.localized_text_path, lang, true, false);
    if (name.rfind("https://", 0) == 0) continue;  // downloaded, not shipped
    Table t{"Resources/" + name, nullptr};
    std::string why;
    const auto text = engine::readFileText(assetsRoot / "Resources" / (name + extension));
    if (!text)
      out.push_back(t.file + ": the " + EnumName(lang) + " text table is missing");
    else if (!LocalizationText::TryParse(*text, settings.locale_text_format, t.text, EnumName(lang),
                                         &why))
      out.push_back(t.file + ": " + why);
    tables.push_back(std::move(t));
  }

  for (const std::string& key : codeKeys)
    for (const Table& t : tables)
      if (t.text && !t.text->Find(key))
        out.push_back(t.file + ": the key \"" + key + "\" that the code asks for is missing");

  // The resource folder's layouts too (the loading cover, the dialogs); its tables and
  // settings hold no objects.
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"scenes", "templates", "Resources"}) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(assetsRoot / folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // Read as the loaders read it, within the same depth, so the walk stays shallow; a file
    // that does not parse is the general check's to report.
    json doc;
    std::string why;
    if (!engine::parseJsonText(engine::readFileText(file).value_or(""), doc, why)) continue;
    Walk(doc, "", std::filesystem::relative(file, assetsRoot).string(), tables, out);
  }
  return out;
}

}  // namespace Quarn
