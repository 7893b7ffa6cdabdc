#pragma once
// The project settings: one data asset ("ProjectSettings" in the resource folder), loaded on
// first access and never absent afterwards; and the start-up switch that can cancel all of
// the framework's start-up routines at once.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "quarn/core/settings_types.h"

namespace Quarn {

class QuarnSettingsData {
 public:
  QuarnSettingsData() = default;
  virtual ~QuarnSettingsData() = default;
  QuarnSettingsData(const QuarnSettingsData&) = default;
  QuarnSettingsData& operator=(const QuarnSettingsData&) = default;

  // Fields in declaration order, with the defaults of a fresh asset.
  std::string android_policy_url = "https://quarn.example.com/privacy/android";
  std::string ios_policy_url = "https://quarn.example.com/privacy/ios";
  std::string android_terms_url = "https://quarn.example.com/terms/android";
  std::string ios_terms_url = "https://quarn.example.com/terms/ios";
  std::string click_btn_sound = "Button - Click";
  bool audio_controller_debug = false;               // Audio log channel and per-clip audio log
  Language audio_standard_lang = Language::Russian;  // stored only
  std::vector<AudioGroupSettings> audio_groups = {
      {false, false, 0.8f}, {false, false, 1.0f}, {true, true, 0.3f}};
  bool scene_loader_debug = false;            // SceneLoader log channel
  float transition_duration = 0.5f;           // seconds, default fade of scene transitions
  std::string first_scene_name = "MainMenu";  // opened after the initialization scene
  std::string video_player_scene_name = "VideoPlayer";  // stored only
  std::string splash_video_path;                        // empty: no splash video
  TransitionMethod transition_method = TransitionMethod::Tween;
  std::vector<Language> available_languages = {Language::English, Language::Russian};
  std::vector<Language> localized_local_storage;
  TextFormat locale_text_format = TextFormat::none;
  PathInfo localized_text_path = {"LanguageText/Text", ""};
  // Seconds a text-table download may take before it counts as failed (> 0); the first scene
  // waits for it.
  float localized_text_timeout = 5;
  bool asset_bundle_storage_enabled = false;
  std::string global_bundle_storage_path;
  uint32_t custom_global_assets_version = 4294967295u;  // all bits set: no version folder
  int32_t asset_bundle_request_timeout = 30;            // stored only
  std::vector<PathInfo> asssetbundle_pathes;            // stored only
  bool experimental_logic = false;                      // stored only
  bool portrait_orientation_only = false;               // stored only
  bool static_awake_initialization = true;  // false cancels every framework start-up routine
  engine::Key resized_capture_hotkey = engine::Key::F12;  // stored only
  bool locking_capture_aspects = false;                   // stored only
  // The hidden menu's code: four digits, as text (a leading zero counts). Empty or malformed
  // keeps the menu locked. Never logged or shown.
  std::string hidden_menu_access_code;
  int32_t hidden_menu_error_log_entries = 200;  // newest errors the testers' overlay keeps, >= 1

  // 1 for the all-bits value, the application's version number for 0, else the custom one.
  uint32_t global_assets_version() const;
  // Empty for the all-bits value, else the decimal text of global_assets_version().
  std::string global_assets_version_folder() const;

  // Reads the JSON form. Missing fields keep their defaults; a field of the wrong kind keeps
  // its default and adds one line naming `source` and the field to `problems`.
  static QuarnSettingsData FromJson(std::string_view text, std::string_view source,
                                    std::vector<std::string>* problems = nullptr);
  std::string ToJson() const;
};

// The concrete class of the asset in the resource folder; it adds nothing.
class ProjectSettingsContainer final : public QuarnSettingsData {};

class QuarnSettings {
 public:
  static constexpr const char* kResourceName = "ProjectSettings";

  // The loaded settings; the first access loads them.
  static const QuarnSettingsData& settings();
  // Loads "ProjectSettings" once; a missing or unreadable resource gives the defaults. Then
  // copies static_awake_initialization into the start-up switch.
  static void Init();
  static bool loaded();
  // Whether content packages come from the download storage.
  static bool AllowedAssetBundles();

  // Set only by the hidden menu's "Unlock progress" toggle.
  static bool isUnlockedProgress;
  static void ToggleUnlockProgressInHiddenMenu(bool enabled) { isUnlockedProgress = enabled; }

  // Forgets the loaded settings (tests, a restarted engine).
  static void Reset();
};

// The start-up switch of the framework's start-up routines.
class AwakeStatic {
 public:
  // Ends the calling start-up routine when the settings switched start-up off.
  class SkipAwakeStatic : public std::exception {
   public:
    const char* what() const noexcept override { return "by Quarn Settings."; }
    std::string Message() const { return what(); }
    std::string StackTrace() const { return {}; }
    std::string HelpLink() const { return {}; }
    void HelpLink(const std::string&) {}
    std::string Source() const { return {}; }
    void Source(const std::string&) {}
  };

  // True until the settings are loaded, then static_awake_initialization.
  static bool enabled();
  static void setEnabled(bool enabled);
  // Returns when start-up is enabled; otherwise throws SkipAwakeStatic. Loads the settings
  // first, so the switch holds even when nothing else has touched them yet. `target` names
  // the calling routine and is not used.
  static void Done(const char* target = nullptr);
};

using SkipAwakeStatic = AwakeStatic::SkipAwakeStatic;

}  // namespace Quarn
