#pragma once
// Voiced lines follow the language: localization reads its sound folders through the audio
// layer's clip loader, and the audio controller asks localization for sounds by name once a
// language is ready (before that, the controller's own non-language clips answer).
//
//   petshop::ConnectLocalizedSounds();  // once, at start-up

namespace petshop {

void ConnectLocalizedSounds();

}  // namespace petshop
