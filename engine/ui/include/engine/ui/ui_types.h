#pragma once
// Makes the canvas components known to scene and template files: their names, fields and
// enumerations in the data module's type registry. Call once at start-up, before the first
// scene loads (calling again is harmless).
//
//   {"type": "Image", "fields": {"sprite": "builtin:circle", "imageType": "Filled",
//                                "fillAmount": 0.5, "color": [1, 0.8, 0, 1]}}
//
// Sprites are "builtin:coin" (circle, ring) or image names of the resource folder
// ("Sprites/Coin"); a text's sprite sheet is "builtin" or an image name with its grid
// ("Sprites/Icons#4x2"). Fonts are set from code.

namespace engine::ui {

void registerTypes();

}  // namespace engine::ui
