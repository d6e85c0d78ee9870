/*
 * Decides at an edit of an entry whether the new text is kept. validate hands the text, the last
 * accepted one and the limit to Judge, then remembers an accepted text, or beeps or reports the
 * reason and answers Invalid, on which Qt keeps the old text.
 */
#include "platform/qt/qt_entry_validator.h"

#include <QApplication>
#include <cstdio>
#include <utility>

#include "platform/core/text.h"

namespace qor::qt {

namespace {

// "U+0105": a character named by its code, as a Windows-1252 message can show any.
std::string CodeOf(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

}  // namespace

EntryValidator::EntryValidator(QObject* parent, std::function<void(const std::string&)> refuse)
    : QValidator(parent), refuse_(std::move(refuse)) {}

EntryValidator::Verdict EntryValidator::Judge(const QString& input, const QString& before, int limit) {
  for (const char32_t code : input.toUcs4()) {
    std::size_t replaced = 0;
    Utf8ToCp1252(QString::fromUcs4(&code, 1).toUtf8().toStdString(), &replaced);
    if (replaced != 0) {
      return {false, "The character " + CodeOf(code) +
                         " cannot be stored in this file: its texts hold only the characters of Windows-1252."};
    }
  }
  if (limit > 0 && input.size() > limit) {
    // Growth is measured from the last accepted text: with a limit of 10, going from 10 to 11
    // characters just stops, while going from 5 to 12 is reported as a paste.
    if (input.size() - before.size() <= 1) return {false, {}};  // typing stops at the limit
    return {false, "The text pasted would make " + std::to_string(input.size()) +
                       " characters; this entry holds at most " + std::to_string(limit) + "."};
  }
  return {};
}

QValidator::State EntryValidator::validate(QString& input, int& /*position*/) const {
  const Verdict verdict = Judge(input, accepted_, limit_);
  if (verdict.taken) {
    // Moves forward on acceptance alone, so a refused text does not become the base for measuring
    // the next one.
    accepted_ = input;
    return Acceptable;
  }
  if (verdict.message.empty()) {
    QApplication::beep();
  } else if (refuse_) {
    refuse_(verdict.message);
  }
  return Invalid;
}

}  // namespace qor::qt
