#pragma once
// A one-line text field: click to focus, typed text (Input::textInput) is inserted at the
// caret, Backspace/Delete remove, Left/Right/Home/End move the caret, Enter ends the edit.

#include <string>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine::ui {

class InputField : public Selectable, public PointerClickListener {
 public:
  enum class ContentType { Standard, IntegerNumber, Password };

  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // code points, 0: none
  char32_t maskCharacter = U'*';
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the field is empty
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Filters by content type and limit; moves the caret to the end.
  void setText(const std::string& value);
  bool isFocused() const { return focused_; }
  void activate();    // focus and show the caret at the end
  void deactivate();  // lose focus (raises onEndEdit)
  int caretPosition() const { return caret_; }
  void setCaretPosition(int p);
  // Inserts typed text as if it came from the keyboard.
  void insert(const std::string& utf8);

  void onPointerClick(PointerEventData& e) override;
  void onDeselect() override;
  void update() override;
  void lateUpdate() override;
  void remapReferences(const CloneMap& map) override {
    Selectable::remapReferences(map);
    textComponent = map.map(textComponent);
    placeholder = map.map(placeholder);
  }
  const char* typeName() const override { return "InputField"; }

 private:
  bool accepts(const std::u32string& current, size_t at, char32_t c) const;
  void changed();
  std::string text_;
  int caret_ = 0;
  bool focused_ = false;
};

}  // namespace engine::ui
