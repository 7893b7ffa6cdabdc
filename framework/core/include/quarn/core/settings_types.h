#pragma once
// Value types stored in the project settings: languages, content text formats, content
// paths, transition kinds and the audio group records.

#include <cstdint>
#include <string>
#include <string_view>

#include "quarn/core/enum_names.h"

namespace Quarn {

// Languages; 1..39 follow the device language numbering. Stored as a 32-bit integer.
enum class Language : int32_t {
  None = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  Hindi = 50,
  Filipino = 51,
  Kazakh = 52,
  Taiwanese = 53,
};

template <>
struct EnumNames<Language> {
  using L = Language;
  static constexpr std::array<std::pair<Language, std::string_view>, 44> entries{{
      {L::None, "None"},
      {L::Arabic, "Arabic"},
      {L::Basque, "Basque"},
      {L::Belarusian, "Belarusian"},
      {L::Bulgarian, "Bulgarian"},
      {L::Catalan, "Catalan"},
      {L::Chinese, "Chinese"},
      {L::Czech, "Czech"},
      {L::Danish, "Danish"},
      {L::Dutch, "Dutch"},
      {L::English, "English"},
      {L::Estonian, "Estonian"},
      {L::Faroese, "Faroese"},
      {L::Finnish, "Finnish"},
      {L::French, "French"},
      {L::German, "German"},
      {L::Greek, "Greek"},
      {L::Hebrew, "Hebrew"},
      {L::Hungarian, "Hungarian"},
      {L::Icelandic, "Icelandic"},
      {L::Indonesian, "Indonesian"},
      {L::Italian, "Italian"},
      {L::Japanese, "Japanese"},
      {L::Korean, "Korean"},
      {L::Latvian, "Latvian"},
      {L::Lithuanian, "Lithuanian"},
      {L::Norwegian, "Norwegian"},
      {L::Polish, "Polish"},
      {L::Portuguese, "Portuguese"},
      {L::Romanian, "Romanian"},
      {L::Russian, "Russian"},
      {L::SerboCroatian, "SerboCroatian"},
      {L::Slovak, "Slovak"},
      {L::Slovenian, "Slovenian"},
      {L::Spanish, "Spanish"},
      {L::Swedish, "Swedish"},
      {L::Thai, "Thai"},
      {L::Turkish, "Turkish"},
      {L::Ukrainian, "Ukrainian"},
      {L::Vietnamese, "Vietnamese"},
      {L::Hindi, "Hindi"},
      {L::Filipino, "Filipino"},
      {L::Kazakh, "Kazakh"},
      {L::Taiwanese, "Taiwanese"},
  }};
};

// Format of text content (one byte).
enum class TextFormat : uint8_t {
  none = 0,
  JsonSingleRoot = 1,
  XmlSingleRoot = 2,
  Obsolete = 3,
  JsonSeveralRoot = 4,
  XmlSeveralRoot = 5,
};

template <>
struct EnumNames<TextFormat> {
  using F = TextFormat;
  static constexpr std::array<std::pair<TextFormat, std::string_view>, 6> entries{{
      {F::none, "none"},
      {F::JsonSingleRoot, "JsonSingleRoot"},
      {F::XmlSingleRoot, "XmlSingleRoot"},
      {F::Obsolete, "Obsolete"},
      {F::JsonSeveralRoot, "JsonSeveralRoot"},
      {F::XmlSeveralRoot, "XmlSeveralRoot"},
  }};
};

// How a scene switch covers the screen.
enum class TransitionMethod : int32_t { Default = 0, Tween = 1, None = 2 };

template <>
struct EnumNames<TransitionMethod> {
  using T = TransitionMethod;
  static constexpr std::array<std::pair<TransitionMethod, std::string_view>, 3> entries{{
      {T::Default, "Default"},
      {T::Tween, "Tween"},
      {T::None, "None"},
  }};
};

// Where a piece of content lies: a root ("main" = the global content storage, empty = local
// only) and the file name (or its end) after the optional language name.
struct PathInfo {
  static constexpr std::string_view postfix_bundles = "Bundles";
  static constexpr std::string_view osx_standalone_unified = "StandaloneOSX";
  static constexpr std::string_view windows_standalone_unified = "StandaloneWindows";
  static constexpr std::string_view android_unified = "Android";
  static constexpr std::string_view ios_unified = "iOS";
  static constexpr std::string_view separator = "/";
  static constexpr std::string_view main_project_folder = "main";
  static constexpr uint32_t without_version_folder = 4294967295u;

  std::string prefix;
  std::string postfix;
  friend bool operator==(const PathInfo&, const PathInfo&) = default;
};

// One audio group's settings record.
struct AudioGroupSettings {
  static constexpr int FX = 0;
  static constexpr int VOICE = 1;
  static constexpr int MUSIC = 2;

  bool isMusicLike = false;
  bool isSoloGroup = false;
  float volume_multiplier = 1.0f;

  // "FX", "VOICE", "MUSIC", or "Id " + the index for any other group.
  static std::string GetDefaultNameGroup(int index);
  friend bool operator==(const AudioGroupSettings&, const AudioGroupSettings&) = default;
};

}  // namespace Quarn
