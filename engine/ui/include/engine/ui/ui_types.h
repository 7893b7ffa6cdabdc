#pragma once
// Makes the canvas components known to scene and template files: their names, fields and
// enumerations in the data module's type registry. Call once at start-up, before the first
// scene loads (calling again is harmless).
//
//   { "type": "Image", "color": [1, 0.8, 0, 1], "imageType": "Filled", "fillAmount": 0.5 }
//
// Sprites, fonts and sprite sheets are set from code (they are not field kinds of the files).

namespace engine::ui {

void registerTypes();

}  // namespace engine::ui
