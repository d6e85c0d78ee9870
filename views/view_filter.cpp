// Composing the view's filter from the current sort order's range limit and named
// filters, and following changed range-limit values.
#include <cstring>

#include "errors/error_ids.h"
#include "files/buffered_pair_list.h"
#include "files/file_manager.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/view.h"
#include "views/filter_text.h"
#include "views/view_manager.h"

namespace quillet {

namespace {

// Working limits of the composed texts.
constexpr std::size_t kFilterLimit = 4999;
constexpr std::size_t kFieldNameLimit = 499;
constexpr std::size_t kLimitValueLimit = 1999;

}  // namespace

// LEFT's type alone decides whether a literal is written; RIGHT supplies the value. With the name
// UPPER(NAME) and the value O'Brien the result is UPPER('O''Brien'), so both sides of the
// comparison are in upper case.
std::string FormatLimitValue(std::string_view name, const qor::FieldRef& left, const qor::FieldRef& right) {
  if (!left.isText()) return right.text();
  std::string value = right.text();
  // The cut comes before the quoting, so it can neither split a doubled quote nor drop the closing
  // one. A value of 1999 quotes still grows to 2 * 1999 + 2 = 4000 characters.
  if (value.size() > kLimitValueLimit) value.resize(kLimitValueLimit);
  std::string quoted = QuoteFilterText(value);
  if (NamesUpperCase(name)) return "UPPER(" + quoted + ")";
  return quoted;
}

// Expects `text` to be empty on entry: the equality loop writes its first condition without a
// leading AND. Pairs and key components are both numbered from 1.
void ViewManager::AppendLimitText(std::string& text) const {
  const SortOrder& order = *current_;
  const BufferedPairList* pairs = order.RANGELIST;
  FileManager* manager = PrimaryManager();
  if (pairs == nullptr) return;
  const int count = pairs->PairCount();
  const auto name = [&](int component) {
    std::string term =
        order.MAINKEY != nullptr && manager != nullptr ? manager->ComponentName(*order.MAINKEY, component) : "";
    if (term.size() > kFieldNameLimit) term.resize(kFieldNameLimit);
    return term;
  };
  // `component` names the key component the pair's value belongs to (and so decides
  // the upper-case wrapping of its literal).
  const auto appendCondition = [&](int component, const char* op, int pair) {
    const std::string term = name(component);
    const BufferedPairEntry entry = pairs->EntryAt(pair);
    text += term;
    text += op;
    text += FormatLimitValue(term, entry.LEFT, entry.RIGHT);
  };
  // For a LimitRange of 3 pairs this is 1: pair 1 gives component 1 = value, then pairs 2 and 3
  // bound component 2. With exactly 2 pairs it is 0 and the bounds fall on component 1.
  const int equal = EqualityPairCount(order.LIMITTYPE, count);
  for (int i = 1; i <= equal; ++i) {
    if (i > 1) text += " AND ";
    appendCondition(i, " = ", i);
  }
  // A range then bounds the next component; it needs a lower and an upper bound, and a
  // shorter list limits nothing.
  if (order.LIMITTYPE == limit::Range && count >= 2) {
    // Text is present here only if equality conditions were written; a range of just two pairs
    // starts directly with its lower bound.
    if (!text.empty()) text += " AND ";
    appendCondition(count - 1, " >= ", count - 1);
    text += " AND ";
    // The upper bound belongs to the same component as the lower bound.
    appendCondition(count - 1, " <= ", count);
  }
}

// Reads the queues without calling the view, so it can be asked for at any time. The range limit
// comes first and each named filter follows in its own parentheses, which keeps an OR inside one
// filter from reaching into its neighbours.
std::string ViewManager::ComposedFilterText() const {
  std::string text;
  if (current_ == nullptr || ORDER == nullptr || qor::POINTERqueue(*ORDER) == 0) return text;
  AppendLimitText(text);
  if (const qor::Queue* filters = current_->FILTER) {
    for (int n = 1; n <= filters->records(); ++n) {
      const auto* entry = static_cast<const NamedFilter*>(filters->row(n));
      // The first part written gets no AND, whether that is a range condition or, without a limit,
      // the first named filter.
      text += text.empty() ? "(" : " AND (";
      text += entry->FILTER.view();
      text += ')';
    }
  }
  if (text.size() > kFilterLimit) text.resize(kFilterLimit);
  return text;
}

std::string ViewManager::NamedFilterText(std::string_view id) const {
  if (current_ == nullptr || ORDER == nullptr || qor::POINTERqueue(*ORDER) == 0 || current_->FILTER == nullptr)
    return {};
  NamedFilter wanted{};
  // The wanted id is cut or padded exactly as SetNamedFilter stores it, so the comparison of all
  // 30 bytes also matches short ids and ids that were cut.
  qor::StoreFixed(wanted.ID, sizeof wanted.ID, id);
  const qor::Queue& filters = *current_->FILTER;
  for (int n = 1; n <= filters.records(); ++n) {
    const auto* entry = static_cast<const NamedFilter*>(filters.row(n));
    if (std::memcmp(entry->ID, wanted.ID, sizeof wanted.ID) == 0) return std::string(entry->FILTER.view());
  }
  return {};
}

void ViewManager::ComposeFilter() {
  if (VIEW == nullptr) return;
  qor::FILE_SET_PROPERTY(*VIEW, qor::prop::ViewFilter, 0, ComposedFilterText());
  // The outcome is recorded before RaiseOnFailure passes control to the file manager's error
  // report.
  filterRefused_ = qor::ERRCODE() != 0;
  RaiseOnFailure(error_id::kViewOpenError);
}

void ViewManager::SendOrder() {
  if (VIEW == nullptr || current_ == nullptr) return;
  qor::FILE_SET_PROPERTY(*VIEW, qor::prop::ViewOrder, 0, current_->ORDER.view());
  RaiseOnFailure(error_id::kViewOpenError);
}

// LimitCurrent and LimitRange detect a change by comparing LEFT with RIGHT, LimitLinked by
// comparing RIGHT with BUFFER. In each case the pair is brought up to date before ComposeFilter,
// so the new text holds the new values and a second call without further changes answers false.
bool ViewManager::RefreshRange() {
  if (current_ == nullptr || current_->RANGELIST == nullptr) return false;
  BufferedPairList& pairs = *current_->RANGELIST;
  const int count = pairs.PairCount();
  // Copies a pair's watched LEFT into its RIGHT when they differ; true when it did.
  const auto follow = [&](int pair) {
    // The entry is a local copy, but its LEFT and RIGHT refer to the fields themselves, so the
    // assign below changes the real value.
    BufferedPairEntry entry = pairs.EntryAt(pair);
    if (entry.LEFT.compare(entry.RIGHT) == 0) return false;
    entry.RIGHT.assign(entry.LEFT);
    return true;
  };
  switch (current_->LIMITTYPE) {
    case limit::Range:
      if (count < 2) return false;
      // When the lower bound moved, the upper one is copied without a comparison and the filter is
      // composed once for both. When it did not move, the fall-through checks the last pair, which
      // is the upper bound.
      if (follow(count - 1)) {
        BufferedPairEntry upper = pairs.EntryAt(count);
        upper.RIGHT.assign(upper.LEFT);
        ComposeFilter();
        return true;
      }
      [[fallthrough]];
    case limit::Current:
      if (count < 1 || !follow(count)) return false;
      ComposeFilter();
      return true;
    case limit::Linked:
      if (pairs.RightEqualsBuffer()) return false;
      pairs.SetBufferFromRight();
      ComposeFilter();
      return true;
    default: return false;
  }
}

// The answer 0 covers a missing order, key or manager as well as a key whose components are all
// used up.
std::uint8_t ViewManager::FreeComponentPosition() {
  if (current_ == nullptr || current_->MAINKEY == nullptr || PrimaryManager() == nullptr) return 0;
  const int pairs = current_->RANGELIST != nullptr ? current_->RANGELIST->PairCount() : 0;
  // A range limit uses two pairs for its bounded component.
  const int position = pairs + (current_->LIMITTYPE == limit::Range ? 0 : 1);
  // With a key of 3 components, a LimitFixed of 2 pairs gives 3, and so does a LimitRange of 3
  // pairs (one equal, one bounded); a LimitFixed of 3 pairs gives 4, which is past the key and so
  // becomes 0.
  if (position > PrimaryManager()->ComponentCount(*current_->MAINKEY)) return 0;
  return static_cast<std::uint8_t>(position);
}

std::string ViewManager::FreeComponentName() {
  const std::uint8_t position = FreeComponentPosition();
  if (position == 0) return {};
  // A position above 0 implies that the current order, its key and the primary manager are all
  // present, so they are used here without further checks.
  return PrimaryManager()->ComponentName(*current_->MAINKEY, position);
}

}  // namespace quillet
