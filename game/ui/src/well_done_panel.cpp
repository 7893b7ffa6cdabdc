/*
 * Runs a popup that congratulates the player on a purchase and leads on to an advert. SetBoughtPen
 * or SetBoughtBed first records the item in kind_, bed_ and itemKey_, and Show then reads that
 * state to pick the icon, tint and name, so the setter has to come before Show. Show also starts
 * the pop and the sparks and hooks up the confirm button, whose press goes through ShowAds to Hide
 * and then to the interstitial.
 */
#include "game/ui/well_done_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/display.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ui/audio_controller.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/localization/localization_text.h"

namespace petshop {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters because tolower is undefined for negative values, which a plain char can hold
  // for non-ASCII bytes.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Builds a fresh action on each call. Removal relies on two actions bound to the same object and
// method matching, so add and remove both go through here.
engine::Action<void()> WellDonePanel::ConfirmAction() {
  return engine::Action<void()>::bind(this, &WellDonePanel::ShowAds);
}

void WellDonePanel::StopAnim() {
  if (_showTweenAnim.active()) _showTweenAnim.kill();
  // Clearing the handle makes a repeated call harmless.
  _showTweenAnim = {};
}

engine::Color WellDonePanel::KindColor(std::string_view kind) {
  struct Entry {
    const char* kind;
    engine::Color color;
  };
  static const Entry table[] = {
      {"hamster", {0.96f, 0.70f, 0.36f, 1}}, {"cat", {1.00f, 0.62f, 0.25f, 1}},
      {"penguin", {0.30f, 0.45f, 0.75f, 1}}, {"dog", {0.62f, 0.42f, 0.27f, 1}},
      {"piggy", {1.00f, 0.64f, 0.74f, 1}},   {"panda", {0.25f, 0.25f, 0.28f, 1}},
      {"parrot", {0.20f, 0.75f, 0.35f, 1}},  {"kangaroo", {0.80f, 0.52f, 0.30f, 1}}};
  const std::string k = lower(kind);
  for (const Entry& e : table)
    if (k == e.kind) return e.color;
  // An empty or unlisted kind gets light grey; "Cat" is lowered to "cat" and matches the table.
  return {0.8f, 0.8f, 0.8f, 1};
}

void WellDonePanel::SetBoughtPen(const std::string& kind) {
  kind_ = kind;
  bed_ = false;
  // "Cat" gives the key "aviary.cat".
  itemKey_ = "aviary." + lower(kind);
}

// The argument is ignored: every bed shares one name key.
void WellDonePanel::SetBoughtBed(const std::string&) {
  kind_.clear();
  bed_ = true;
  itemKey_ = kBedKey;
}

void WellDonePanel::ShowItem() {
  if (engine::SceneObject* o = penIcon.get()) {
    o->setActive(!bed_ && !itemKey_.empty());
    const engine::Color c = KindColor(kind_);
    for (engine::ui::Image* img : o->getComponentsInChildren<engine::ui::Image>(true))
      img->color = engine::Color(c.r, c.g, c.b, img->color.a);
  }
  if (engine::SceneObject* o = bedIcon.get()) o->setActive(bed_);
  if (engine::ui::Text* t = itemName.get()) {
    const Quarn::LocalizationText* table = Quarn::LocalizationManager::localization_text();
    const std::string* name = table && !itemKey_.empty() ? table->Find(itemKey_) : nullptr;
    // A missing table, key or entry blanks the label, so the previous item's name cannot linger.
    t->text = name ? *name : std::string();
  }
}

void WellDonePanel::Show() {
  object().setActive(true);
  ShowItem();
  if (engine::SceneObject* panel = panelObject.get()) {
    // A pop still running from an earlier Show would overwrite the starting scale set next.
    StopAnim();
    panel->transform().setLocalScale(engine::Vec3(kPopScale));
    panel->setActive(true);
    // Springs past its size and settles: a reward, not a notice.
    _showTweenAnim =
        engine::Tween::scale(*panel, engine::Vec3(1), kPopTime).setEase(engine::Ease::OutBack);
  }
  if (engine::ui::Button* b = confirmButton.get()) {
    // A second purchase while the panel is up must not stack a second advert request.
    b->onClick.remove(ConfirmAction());
    b->onClick.add(ConfirmAction());
  }
  Celebrate();
  if (!celebrationSound.empty()) AudioController::PlaySound(celebrationSound, StreamGroup::FX);
}

void WellDonePanel::Celebrate() {
  if (!engine::Display::shown()) return;
  for (size_t i = 0; i < sparks.size(); ++i) {
    engine::SceneObject* s = sparks[i].get();
    auto* rt = s ? engine::ui::rectOf(*s) : nullptr;
    if (!rt) continue;
    // Ends a spark's earlier flight, which would otherwise fight over its position.
    engine::Tween::kill(*s);
    s->setActive(true);
    // Spreads the sparks evenly, offset by half a step: with 8 of them, the first flies at 22.5
    // degrees and the next at 67.5.
    const float angle = 6.2831853f * (float(i) + 0.5f) / float(sparks.size());
    const engine::Vec2 dir{std::cos(angle), std::sin(angle)};
    // The tween can outlive the spark, so its callbacks hold checked references instead of raw
    // pointers.
    engine::Ref<engine::ui::RectTransform> ref = rt;
    engine::Ref<engine::SceneObject> obj = s->ref();
    engine::Tween::value(0, 1, kSparkTime,
                         [ref, dir](float t) {
                           engine::ui::RectTransform* r = ref.get();
                           if (!r) return;
                           r->anchoredPosition = dir * (kSparkReach * t);
                           // Shrinks from 1.2 to 0.2 over the flight, after which the spark is
                           // hidden.
                           const float size = 1.2f - t;
                           r->object().transform().setLocalScale({size, size, 1});
                         })
        .setEase(engine::Ease::OutQuad)
        .setUnscaled()
        .setTarget(*s)
        .onComplete([obj] {
          if (engine::SceneObject* o = obj.get()) o->setActive(false);
        });
  }
}

void WellDonePanel::update() {
  if (!engine::Display::shown()) return;
  // The angle comes straight from unscaled time, a full turn every 14.4 seconds, so slowing or
  // pausing game time does not affect it.
  if (engine::SceneObject* r = rays.get())
    r->transform().setLocalEulerAngles({0, 0, engine::gameTime().unscaledTimeF() * 25.0f});
}

void WellDonePanel::ShowAds() {
  Hide();
  Quarn::AdsManager::ShowInterstitial();
}

void WellDonePanel::Hide() {
  object().setActive(false);
  if (engine::SceneObject* panel = panelObject.get()) panel->setActive(false);
  StopAnim();
  if (engine::ui::Button* b = confirmButton.get()) b->onClick.remove(ConfirmAction());
}

// Repeats Hide's cleanup for a panel disabled by another route, leaving no tween or listener
// behind.
void WellDonePanel::onDisable() {
  StopAnim();
  if (engine::ui::Button* b = confirmButton.get()) b->onClick.remove(ConfirmAction());
}

// Points a cloned panel at its own copied parts.
void WellDonePanel::remapReferences(const engine::CloneMap& map) {
  panelObject = map.map(panelObject);
  confirmButton = map.map(confirmButton);
  penIcon = map.map(penIcon);
  bedIcon = map.map(bedIcon);
  itemName = map.map(itemName);
  rays = map.map(rays);
  for (auto& s : sparks) s = map.map(s);
}

}  // namespace petshop
