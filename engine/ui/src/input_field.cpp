/*
 * Edits a line of text from keyboard input while focused and mirrors it to a text component each
 * frame. The text is stored as UTF-8, but the caret counts code points, so edits decode it, change
 * it and encode it again. Both typed and assigned text pass through accepts. Focus starts with a
 * click or activate, and ends on deselection, Enter, Escape or loss of interactability.
 */
#include "engine/ui/input_field.h"

#include <cmath>

#include "engine/input/input.h"

namespace engine::ui {

namespace {
std::string encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) out += encodeUtf8(c);
  return out;
}
}  // namespace

// Judges one character against the text as it stands just before insertion, so callers must pass
// the growing text for the limit to hold through a long paste.
bool InputField::accepts(const std::u32string& current, size_t at, char32_t c) const {
  if (c < 32 || c == 127) return false;
  if (characterLimit > 0 && current.size() >= size_t(characterLimit)) return false;
  if (contentType == ContentType::IntegerNumber) {
    // A digit may not go in front of a leading minus: at position 0 of "-5" it is refused.
    if (c >= U'0' && c <= U'9') return !(at == 0 && !current.empty() && current[0] == U'-');
    return c == U'-' && at == 0 && (current.empty() || current[0] != U'-');
  }
  return true;
}

void InputField::setText(const std::string& value) {
  std::u32string filtered;
  for (char32_t c : decodeUtf8(value))
    if (accepts(filtered, filtered.size(), c)) filtered.push_back(c);
  const std::string next = encode(filtered);
  // The caret goes to the end even when the text is unchanged and no event fires.
  caret_ = int(filtered.size());
  if (next == text_) return;
  text_ = next;
  changed();
}

void InputField::setCaretPosition(int p) {
  const int n = int(decodeUtf8(text_).size());
  caret_ = std::clamp(p, 0, n);
}

void InputField::insert(const std::string& utf8) {
  std::u32string cur = decodeUtf8(text_);
  // The stored caret may lie beyond text that has since become shorter.
  size_t at = size_t(std::clamp(caret_, 0, int(cur.size())));
  bool any = false;
  for (char32_t c : decodeUtf8(utf8))
    if (accepts(cur, at, c)) {
      cur.insert(cur.begin() + long(at), c);
      ++at;
      any = true;
    }
  caret_ = int(at);
  if (!any) return;
  text_ = encode(cur);
  changed();
}

void InputField::changed() {
  onValueChanged.invoke(text_);
}

void InputField::activate() {
  if (focused_) return;
  // Set before selecting, so a nested activate returns at once.
  focused_ = true;
  caret_ = int(decodeUtf8(text_).size());
  if (EventSystem* es = EventSystem::current(); es && es->selected() != &object())
    es->setSelected(&object());
}

void InputField::deactivate() {
  // Ends an edit once: a deselection after Enter finds the focus gone and does not repeat
  // onEndEdit.
  if (!focused_) return;
  focused_ = false;
  onEndEdit.invoke(text_);
}

void InputField::onPointerClick(PointerEventData&) {
  if (isActiveAndEnabled() && isInteractable()) activate();
}

void InputField::onDeselect() {
  Selectable::onDeselect();
  deactivate();
}

void InputField::update() {
  if (!focused_) return;
  if (!isInteractable()) return deactivate();
  // Must precede the decoding below, because insert rewrites the text and the caret.
  if (!Input::textInput().empty()) insert(Input::textInput());
  std::u32string cur = decodeUtf8(text_);
  caret_ = std::clamp(caret_, 0, int(cur.size()));
  bool edited = false;
  if (Input::pressed(Key::Backspace) && caret_ > 0) {
    cur.erase(size_t(caret_) - 1, 1);
    --caret_;
    edited = true;
  }
  if (Input::pressed(Key::Delete) && caret_ < int(cur.size())) {
    cur.erase(size_t(caret_), 1);
    edited = true;
  }
  if (Input::pressed(Key::Left)) caret_ = std::max(0, caret_ - 1);
  if (Input::pressed(Key::Right)) caret_ = std::min(int(cur.size()), caret_ + 1);
  // Backspace and Delete in one frame share a single notification.
  if (edited) {
    text_ = encode(cur);
    changed();
  }
  if (Input::pressed(Key::Enter) || Input::pressed(Key::Escape)) deactivate();
}

void InputField::lateUpdate() {
  Selectable::lateUpdate();
  if (Text* t = textComponent.get()) {
    t->richText = false;
    // One mask character per code point, so the caret index fits the masked text too.
    if (contentType == ContentType::Password)
      t->text = encode(std::u32string(decodeUtf8(text_).size(), maskCharacter));
    else
      t->text = text_;
    // The caret blinks twice a second in real time.
    const bool blinkOn = std::fmod(gameTime().unscaledTime, 1.0f) < 0.5f;
    t->caretIndex = focused_ && blinkOn ? caret_ : -1;
  }
  if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

}  // namespace engine::ui
