// What an entry lets the person type or paste: only characters the runtime's texts
// (Windows-1252) can hold, and no more characters than the entry's field takes. A text
// refused is never changed into another: the entry keeps what it had, typing past the
// limit simply stops, and a character that cannot be stored or a paste that is too long
// is reported (with the reason) so that the person is told.
#pragma once

#include <QString>
#include <QValidator>
#include <functional>
#include <string>

namespace qor::qt {

class EntryValidator : public QValidator {
  Q_OBJECT

 public:
  // `refuse` is called with the reason (Windows-1252) of a refusal the person is told of.
  EntryValidator(QObject* parent, std::function<void(const std::string&)> refuse);

  // The most characters the entry takes; 0 no limit.
  void setLimit(int limit) { limit_ = limit; }
  // The text the entry holds now (set by the program, or last accepted).
  void setAccepted(const QString& text) { accepted_ = text; }

  State validate(QString& input, int& position) const override;

  // Whether a text is taken and, when it is not, the reason the person is told (none
  // when typing merely stopped at the limit). `before` is the text it replaces: a text
  // that grows by more than one character past the limit is a paste.
  struct Verdict {
    bool taken = true;
    std::string message;  // Windows-1252
  };
  static Verdict Judge(const QString& input, const QString& before, int limit);

 private:
  std::function<void(const std::string&)> refuse_;
  int limit_ = 0;
  mutable QString accepted_;
};

}  // namespace qor::qt
