/*
 * Builds a demonstration scene wholly in code, with meshes, textures and a user interface made on
 * the spot, which main runs in place of the game when the scene name asks for it. The helpers make
 * materials, images and the fan mesh, and shape and uiObject turn such parts into placed objects.
 * buildRenderTestScene sets up the camera, the light and the 3D shapes, then calls buildUi, which
 * looks up one of those shapes by name and so has to come last. While the scene runs, one small
 * component re-fires the coin burst and another draws debug rays.
 */
#include "render_test_scene.h"

#include <cmath>

#include "engine/core.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/ui.h"

namespace petshop {
namespace {

using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

// Each call makes a new material, so tinting one object leaves the others alone; the two crates
// share one because their caller keeps the pointer.
std::shared_ptr<Material> material(Color c, engine::BlendMode mode = engine::BlendMode::Opaque) {
  auto m = std::make_shared<Material>(c);
  m->setBlendMode(mode);
  return m;
}

SceneObject* shape(engine::Engine& eng, const char* name, std::shared_ptr<Mesh> mesh,
                   std::shared_ptr<Material> mat, Vec3 position, Vec3 euler = {0, 0, 0}) {
  SceneObject* o = eng.createObject(name);
  o->transform().setPosition(position);
  o->transform().setEulerAngles(euler);
  o->addComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  return o;
}

// A crate texture: planks with a darker frame.
std::shared_ptr<engine::Image> crateTexture() {
  auto img = std::make_shared<engine::Image>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The frame is 6 pixels wide on all four sides (0 to 5 and 58 to 63), plus a diagonal brace
      // where x and y differ by less than 4: pixel (10, 12) is on the brace, (10, 20) is plank.
      const bool frame = x < 6 || y < 6 || x >= 58 || y >= 58 || std::abs(x - y) < 4;
      // Scales the plank colour between 0.8 and 1.0 by row alone, so the light and dark bands run
      // horizontally and repeat about every 7 rows.
      const float grain = 0.9f + 0.1f * std::sin(float(y) * 0.9f);
      img->setPixel(
          x, y,
          frame ? Color(0.45f, 0.28f, 0.12f) : Color(0.8f * grain, 0.6f * grain, 0.32f * grain));
    }
  return img;
}

// A fence texture with holes, drawn with alpha testing.
std::shared_ptr<engine::Image> fenceTexture() {
  auto img = std::make_shared<engine::Image>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Bars are 4 pixels thick, every 16 columns and every 32 rows: x = 17 lies on a bar (17 % 16
      // = 1), while (5, 10) falls in a hole and gets alpha 0.
      const bool bar = (x % 16) < 4 || (y % 32) < 4;
      img->setPixel(x, y, bar ? Color(0.95f, 0.95f, 0.9f, 1) : Color(0, 0, 0, 0));
    }
  return img;
}

// The fan of a vision cone: N rays over `fov` degrees, top and bottom fans in sub-mesh 0,
// the outer wall and the two sides in sub-mesh 1.
std::shared_ptr<Mesh> fan(int n, float fov, float reach, float height) {
  // Vertex 0 is the top centre, 1 to N the top rim, N + 1 to 2N the bottom rim in reverse, and L -
  // 1 the bottom centre. The vertex below rim vertex 1 + i is therefore L - 2 - i: with N = 12, L
  // is 26 and vertex 24 lies below vertex 1. n has to be at least 1, since 6 * N - 6 further down
  // is unsigned.
  const uint32_t N = uint32_t(n), L = 2 * N + 2;
  std::vector<Vec3> v(L);
  v[0] = {0, height / 2, 0};
  for (uint32_t i = 0; i < N; ++i) {
    // Each ray runs through the middle of one of n equal slices, and angle 0 points along +z. For
    // 12 rays over 70 degrees a slice is about 5.83 degrees, so the outermost rays lie at about
    // -32.08 and +32.08.
    const float a = glm::radians((float(i) + 0.5f) * fov / float(n) - fov / 2);
    const Vec3 p = Vec3(std::sin(a), 0, std::cos(a)) * reach;
    v[1 + i] = p + Vec3(0, height / 2, 0);
    v[2 * N - i] = p - Vec3(0, height / 2, 0);
  }
  v[L - 1] = {0, -height / 2, 0};
  std::vector<uint32_t> idx;
  // One top and one bottom triangle per pair of neighbouring rays. For N = 12 and i = 0 they are
  // (0, 1, 2) and (25, 23, 24): the bottom one runs the other way round so that it faces down.
  for (uint32_t i = 0; i + 1 < N; ++i)
    idx.insert(idx.end(), {0, i + 1, i + 2, L - 1, L - 3 - i, L - 2 - i});
  // Two triangles close the outer wall between neighbouring rays; for i = 0 they join 1 and 2 on
  // top with 24 and 23 below.
  for (uint32_t i = 0; i + 1 < N; ++i)
    idx.insert(idx.end(), {i + 1, L - 2 - i, i + 2, i + 2, L - 2 - i, L - 3 - i});
  // The two flat sides, from the centre edge to the first ray and to the last one, two triangles
  // each.
  idx.insert(idx.end(), {0, L - 2, 1, 0, L - 1, L - 2, N, N + 1, 0, 0, N + 1, L - 1});
  auto m = std::make_shared<Mesh>("Vision_" + std::to_string(n));
  m->setVertices(std::move(v));
  m->setIndices(std::move(idx));
  // Start and count in indices, which must follow the order of the inserts above: with N = 12 the
  // caps take 66 from 0, and the walls take 66 + 12 = 78 from 66.
  m->setSubMeshes({{0, 6 * N - 6}, {6 * N - 6, 6 * N + 6}});
  // Needs both the vertices and the indices in place.
  m->recalculateNormals();
  return m;
}

// Turns its object slowly and re-fires the particle burst on it every `period` seconds.
class Showcase : public engine::Component {
 public:
  float spin = 20;   // degrees per second
  float period = 1;  // seconds
  void update() override {
    object().transform().rotate({0, spin * engine::gameTime().deltaTime, 0});
    // The overshoot is dropped when the timer restarts, so the real interval is rounded up to
    // whole frames: with a period of 1 and frames of 0.3 seconds a burst comes every 1.2 seconds.
    // An object without a ParticleBurst only turns.
    timer_ -= engine::gameTime().deltaTime;
    if (timer_ <= 0) {
      timer_ = period;
      if (auto* burst = object().getComponent<engine::ParticleBurst>()) burst->play();
    }
  }
  const char* typeName() const override { return "Showcase"; }

 private:
  // Starts at 0, so the first update already fires a burst.
  float timer_ = 0;
};

// Draws the fan's edge rays as debug lines (seen when debug drawing is on, F3).
class RayGizmo : public engine::Component {
 public:
  // These defaults repeat the arguments given to fan for the PickupCone; nothing links the two, so
  // change them together.
  float fov = 70, reach = 2.6f;
  int rays = 12;
  void update() override {
    const engine::Transform& t = transform();
    for (int i = 0; i < rays; ++i) {
      // The same slice-centre formula as in fan, in degrees, so the lines fall on the mesh's rays.
      // They start at the object's position, halfway between the top and bottom fans, and turn
      // with the object.
      const float a = (float(i) + 0.5f) * fov / float(rays) - fov / 2;
      const Vec3 dir = t.transformDirection(engine::quatFromEuler({0, a, 0}) * engine::kForward);
      engine::DebugLines::add(t.position(), t.position() + dir * reach, Color(1, 0.2f, 0.8f, 1));
    }
  }
  const char* typeName() const override { return "RayGizmo"; }
};

// Declared early because its body stands in the second unnamed namespace below, which is the same
// namespace within this source file.
void buildUi(engine::Engine& eng);

}  // namespace

void buildRenderTestScene(engine::Engine& eng) {
  SceneObject* cam = eng.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 6.5f, -9});
  // Aimed after the position is set, since the direction depends on it: 5.9 down over 10.5
  // forward, a view tilted about 29 degrees.
  cam->transform().lookAt({0, 0.6f, 1.5f});
  auto* camera = cam->addComponent<engine::Camera>();
  camera->clearColor = Color(0.55f, 0.75f, 0.95f);
  camera->fieldOfView = 55;

  SceneObject* sun = eng.createObject("Sun");
  sun->transform().setEulerAngles({50, -35, 0});
  auto* light = sun->addComponent<engine::DirectionalLight>();
  light->color = Color(1, 0.96f, 0.88f);
  light->ambient = Color(0.38f, 0.4f, 0.48f);

  shape(eng, "Ground", Mesh::plane({24, 24}, 4), material(Color(0.42f, 0.68f, 0.33f)), {0, 0, 2});

  // White leaves the texture's own colours untinted. Both crates hold this one material, so a
  // change to it shows on both.
  auto crate = material(Color::white());
  crate->texture = crateTexture();
  shape(eng, "Crate", Mesh::box(), crate, {-3.2f, 0.5f, 1}, {0, 20, 0});
  shape(eng, "Crate 2", Mesh::box(), crate, {-3.0f, 1.5f, 1.2f}, {0, 50, 0});
  // y is half the height of 1.2, which stands a box centred on its origin on the ground at 0; the
  // pet and the pillar are placed by the same rule.
  shape(eng, "Wall", Mesh::box({6, 1.2f, 0.4f}), material(Color(0.85f, 0.55f, 0.45f)),
        {0, 0.6f, 6});

  shape(eng, "Red ball", Mesh::sphere(), material(Color(0.9f, 0.2f, 0.2f)), {-1.2f, 0.5f, -1});
  shape(eng, "Blue ball", Mesh::sphere(0.8f), material(Color(0.25f, 0.4f, 0.95f)),
        {2.6f, 0.8f, 2.5f});
  shape(eng, "Pet", Mesh::capsule(0.4f, 1.6f), material(Color(0.98f, 0.8f, 0.25f)),
        {0.6f, 0.8f, 0.2f});
  shape(eng, "Pillar", Mesh::cylinder(0.35f, 2.4f), material(Color(0.7f, 0.7f, 0.74f)),
        {3.6f, 1.2f, -0.4f});

  // See-through shapes: a fading glass box and a fence with cut-out holes.
  shape(eng, "Glass", Mesh::box({1.2f, 1.2f, 1.2f}),
        material(Color(0.6f, 0.9f, 1, 0.45f), engine::BlendMode::Fade), {1.4f, 0.6f, -2.6f},
        {0, 30, 0});
  // The fence texture's alpha is either 0 or 1, which suits a cut-out: a pixel is drawn in full or
  // dropped.
  auto fence = material(Color::white(), engine::BlendMode::Cutout);
  fence->texture = fenceTexture();
  shape(eng, "Fence", Mesh::box({3, 1, 0.05f}), fence, {-1.6f, 0.5f, 3.4f});

  // The hero's sight: a translucent fan with separately coloured top and walls.
  SceneObject* cone = shape(eng, "PickupCone", fan(12, 70, 2.6f, 0.3f),
                            material(Color(1, 0.95f, 0.3f, 0.45f), engine::BlendMode::Fade),
                            {0.6f, 0.2f, 0.6f}, {0, -15, 0});
  // The second material goes with sub-mesh 1, the walls of the fan; the one passed to shape is the
  // first and colours the caps.
  cone->getComponent<MeshRenderer>()->materials.push_back(
      material(Color(1, 0.6f, 0.1f, 0.6f), engine::BlendMode::Transparent));
  cone->addComponent<RayGizmo>();

  // A fountain of coins above the pillar.
  SceneObject* fountain = eng.createObject("Coins");
  // Same x and z as the pillar, and 0.1 above its top at 1.2 + 1.2 = 2.4, so the two have to be
  // moved together.
  fountain->transform().setPosition({3.6f, 2.5f, -0.4f});
  auto* burst = fountain->addComponent<engine::ParticleBurst>();
  burst->count = 24;
  burst->speedMin = 2;
  burst->speedMax = 3.5f;
  burst->lifetimeMin = 0.8f;
  burst->lifetimeMax = 1.2f;
  burst->size = 0.15f;
  burst->startColor = Color(1, 0.85f, 0.1f, 1);
  burst->endColor = Color(1, 0.6f, 0.1f, 0.2f);
  // Only the re-firing is wanted here, so the turning is switched off; the period keeps its
  // default of 1 second.
  fountain->addComponent<Showcase>()->spin = 0;

  buildUi(eng);
}

namespace {

// A filled disc with a soft rim; `ring` darkens a band inside (the coin's edge).
std::shared_ptr<engine::Image> disc(int size, Color fill, Color ring, float ringFrom) {
  auto img = std::make_shared<engine::Image>(size, size, Color::clear());
  const float r = float(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance from the pixel's centre to the disc's centre as a share of the radius, so 1 is
      // the rim. Pixels beyond it keep the clear colour the image was made with.
      const float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r) / r;
      if (d > 1) continue;
      // A ringFrom of 1 gives a plain disc, as nothing past 1 gets here; 0.72 on a 64-pixel disc
      // starts the ring about 23 pixels from the centre.
      Color c = d > ringFrom ? ring : fill;
      // The product is the distance to the rim in pixels, so alpha fades over the last pixel only:
      // at d = 0.99 and size 64 it is 0.32.
      c.a *= std::clamp((1 - d) * float(size) * 0.5f, 0.0f, 1.0f);  // antialiased edge
      img->setPixel(x, y, c);
    }
  return img;
}

SceneObject* uiObject(engine::Engine& eng, const char* name, SceneObject* parent, Vec2 anchor,
                      Vec2 position, Vec2 size) {
  SceneObject* o = eng.createObject(name, parent);
  auto* rt = engine::ui::rectOf(*o);
  // With both anchors and the pivot on one point, position is the offset from that point of the
  // parent to the same point of the rectangle, and sizeDelta is its plain size. The Balance plate,
  // at {0, 1} with {24, -24}, hangs 24 units in from the top-left corner.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = anchor;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return o;
}

void buildUi(engine::Engine& eng) {
  namespace ui = engine::ui;
  eng.createObject("EventSystem")->addComponent<ui::EventSystem>();
  SceneObject* root = eng.createObject("Canvas");
  root->addComponent<ui::Canvas>();
  auto* scaler = root->addComponent<ui::CanvasScaler>();
  scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  // The positions and sizes below are chosen for this resolution.
  scaler->referenceResolution = {1280, 720};
  scaler->screenMatchMode = ui::CanvasScaler::MatchMode::Expand;
  root->addComponent<ui::GraphicRaycaster>();

  // The balance: a text with the coin icon from a sprite sheet, on a dark plate.
  auto coins = std::make_shared<ui::SpriteSheet>(
      disc(64, Color(1, 0.84f, 0.2f), Color(0.85f, 0.6f, 0.1f), 0.72f));
  // The sheet's only sprite covers the whole disc and gets index 0, the one named by the sprite
  // tag in the balance text.
  coins->add(0, 0, 64, 64, "coin");
  SceneObject* plate = uiObject(eng, "Balance", root, {0, 1}, {24, -24}, {300, 72});
  plate->addComponent<ui::Image>()->color = Color(0.1f, 0.12f, 0.2f, 0.7f);
  SceneObject* label = uiObject(eng, "Text", plate, {0.5f, 0.5f}, {0, 0}, {280, 64});
  auto* text = label->addComponent<ui::Text>();
  text->text = "1250 <sprite index=0>  <color=#9CF06B><b>+25</b></color>";
  text->spriteSheet = coins;
  text->fontSize = 40;
  text->alignment = ui::TextAnchor::MiddleCenter;
  text->color = Color::white();

  // A radial fill (a capture indicator) over its dim track, and a horizontal bar.
  auto ring = disc(128, Color::white(), Color::white(), 1);
  SceneObject* track = uiObject(eng, "Capture", root, {1, 1}, {-40, -40}, {120, 120});
  auto* trackImg = track->addComponent<ui::Image>();
  // A white disc that takes its look from the colour alone; the fill and both joystick images
  // reuse this sprite.
  trackImg->sprite = ui::Sprite::fromImage(ring);
  trackImg->color = Color(0, 0, 0, 0.35f);
  SceneObject* fill = uiObject(eng, "Fill", track, {0.5f, 0.5f}, {0, 0}, {120, 120});
  auto* fillImg = fill->addComponent<ui::Image>();
  fillImg->sprite = trackImg->sprite;
  fillImg->type = ui::Image::Type::Filled;
  fillImg->fillMethod = ui::Image::FillMethod::Radial360;
  fillImg->fillOrigin = ui::Image::RadialTop;
  // 0.7 of a full turn is 252 degrees, starting at the top.
  fillImg->setFillAmount(0.7f);
  fillImg->color = Color(0.3f, 0.85f, 0.35f, 0.95f);
  SceneObject* bar = uiObject(eng, "Bar", root, {1, 1}, {-180, -180}, {260, 26});
  bar->addComponent<ui::Image>()->color = Color(0, 0, 0, 0.4f);
  // 254 by 20 inside 260 by 26, moved 3 to the right, leaves an even margin of 3 on all sides.
  SceneObject* barFill = uiObject(eng, "BarFill", bar, {0, 0.5f}, {3, 0}, {254, 20});
  auto* barImg = barFill->addComponent<ui::Image>();
  barImg->type = ui::Image::Type::Filled;
  barImg->fillMethod = ui::Image::FillMethod::Horizontal;
  // Shows 0.6 of the 254 units, about 152.
  barImg->setFillAmount(0.6f);
  barImg->color = Color(1, 0.55f, 0.15f);

  // A list in a masked panel: the third row is cut at the panel's lower edge.
  SceneObject* panel = uiObject(eng, "Offers", root, {1, 1}, {-40, -230}, {260, 140});
  panel->addComponent<ui::Image>()->color = Color(1, 1, 1, 0.55f);
  panel->addComponent<ui::Mask>();
  const char* offers[] = {"Cat  30", "Dog  45", "Parrot  80", "Fox  120"};
  // Rows start 60 apart, at 10, 70, 130 and 190 below the panel's top, and are 50 high. With a
  // panel height of 140 the third shows only its upper 10 units, and the fourth is hidden entirely
  // by the mask.
  for (int i = 0; i < 4; ++i) {
    SceneObject* row =
        uiObject(eng, offers[i], panel, {0, 1}, {10, -10 - 60 * float(i)}, {240, 50});
    row->addComponent<ui::Image>()->color =
        i % 2 ? Color(0.3f, 0.5f, 0.9f, 0.9f) : Color(0.9f, 0.4f, 0.5f, 0.9f);
    SceneObject* caption = uiObject(eng, "Caption", row, {0.5f, 0.5f}, {0, 0}, {220, 44});
    auto* t = caption->addComponent<ui::Text>();
    t->text = offers[i];
    t->fontSize = 28;
    t->alignment = ui::TextAnchor::MiddleLeft;
    t->color = Color::white();
  }

  // The joystick: its area is the lower-left of the screen; shown at rest for the picture.
  SceneObject* area = uiObject(eng, "Joystick", root, {0, 0}, {0, 0}, {640, 400});
  auto* stick = area->addComponent<ui::Joystick>();
  stick->hideWhenIdle = false;
  SceneObject* base = uiObject(eng, "Base", area, {0, 0}, {110, 90}, {200, 200});
  auto* baseImg = base->addComponent<ui::Image>();
  baseImg->sprite = trackImg->sprite;
  baseImg->color = Color(1, 1, 1, 0.35f);
  // The pictures do not take touches themselves, so they cannot get in the way of the stick's area
  // beneath them.
  baseImg->raycastTarget = false;
  SceneObject* knob = uiObject(eng, "Handle", base, {0.5f, 0.5f}, {0, 0}, {90, 90});
  auto* knobImg = knob->addComponent<ui::Image>();
  knobImg->sprite = trackImg->sprite;
  knobImg->color = Color(1, 1, 1, 0.85f);
  knobImg->raycastTarget = false;
  knob->getComponent<ui::RectTransform>()->pivot = {0.5f, 0.5f};
  // Both rectangles must exist before the stick can refer to them, hence the assignment at the
  // end.
  stick->background = base->getComponent<ui::RectTransform>()->ref<ui::RectTransform>();
  stick->handle = knob->getComponent<ui::RectTransform>()->ref<ui::RectTransform>();

  // A label over the hero, in the world.
  if (SceneObject* pet = eng.find("Pet")) {
    auto* tag = pet->addComponent<ui::WorldLabel>();
    tag->text = "MAX";
    tag->offset = {0, 1.3f, 0};
    tag->fontSize = 40;
    tag->color = Color(1, 0.3f, 0.25f);
  }
}

}  // namespace

}  // namespace petshop
