// Fuzzes the expression parser and evaluator: the input is a filter text (or, when it
// starts with '@', an order text), parsed against a record of every field type and, when
// it parses, evaluated on two records.
#include <cstring>
#include <string_view>

#include "platform/core/field_types.h"
#include "platform/core/record_layout.h"
#include "platform/storage/expression.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

#pragma pack(push, 1)
struct Sample {
  char NAME[12];
  qor::CStr<8> CODE;
  std::int32_t AGE;
  double SCORE;
  qor::Date BORN;
};
#pragma pack(pop)

const qor::RecordLayout& Layout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<Sample>()
                                              .add("S:NAME", &Sample::NAME)
                                              .add("S:CODE", &Sample::CODE)
                                              .add("S:AGE", &Sample::AGE)
                                              .add("S:SCORE", &Sample::SCORE)
                                              .add("S:BORN", &Sample::BORN);
  return layout;
}

void Evaluate(const qor::Expression& expression) {
  Sample blank{};
  std::memset(blank.NAME, ' ', sizeof blank.NAME);
  Sample full{};
  std::memcpy(full.NAME, "O'Brien     ", sizeof full.NAME);
  std::memcpy(full.CODE.bytes, "AB12\0\0\0", sizeof full.CODE.bytes);
  full.AGE = -2147483647 - 1;
  full.SCORE = 1e308;
  full.BORN.days = 2147483647;
  expression.evaluate(&blank);
  expression.evaluate(&full);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (!text.empty() && text[0] == '@') {
    bool ok = false;
    for (const qor::OrderTerm& term : qor::ParseOrder(text.substr(1), &Layout(), error, ok)) Evaluate(*term.expression);
  } else if (auto expression = qor::Expression::Parse(text, &Layout(), error)) {
    Evaluate(*expression);
  }
  return 0;
}
