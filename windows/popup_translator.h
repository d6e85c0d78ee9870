// TextTranslator: maps a text shown to the person to the text in the program's language.
//
// A popup menu hands every item caption through its translator (when it has one) just
// before the caption is shown, in the menu and on the toolbox. The program itself sets
// none.
#pragma once

#include <string>
#include <string_view>

namespace quillet {

class TextTranslator {
 public:
  // Answers the translated form of `text` (Windows-1252); a text it does not know comes
  // back unchanged. Called from the thread that shows the text (the menu's owner or the
  // toolbox thread), so an implementation used with a toolbox must be thread-safe.
  virtual std::string TranslateText(std::string_view text) = 0;

 protected:
  ~TextTranslator() = default;
};

}  // namespace quillet
