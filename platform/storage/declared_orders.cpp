/*
 * Turns sort orders into stored text lines and back, and decides whether an order may join a
 * file's keys. OrderOn builds an order from chosen fields, OrderLine writes it as words, and
 * ParseOrderLine reads such words and passes the result to OrderProblem. That check appends the
 * orders to the declared keys through WithOrders, so both kinds meet the same tests. Writer and
 * parser must agree on the sequence of words.
 */
#include "platform/storage/declared_orders.h"

#include <algorithm>
#include <sstream>

#include "platform/core/text.h"

namespace qor {
namespace {

constexpr std::string_view kOrderWord = "order ";

// Whether the components of one lead the other's (a view reads either by the same index).
bool OneLeadsTheOther(const KeyDecl& a, const KeyDecl& b) {
  // Comparing only the shorter list makes a prefix count as the same order: +4 matches +4 +1,
  // while +4 and -4 differ.
  const std::size_t common = std::min(a.components.size(), b.components.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a.components[i].field != b.components[i].field || a.components[i].ascending != b.components[i].ascending)
      return false;
  }
  return a.noCase == b.noCase;
}

}  // namespace

std::string OrderLine(const KeyDecl& order) {
  std::string line = std::string(kOrderWord) + Upper(order.label) + (order.duplicates ? " dup" : " unique") +
                     (order.noCase ? " nocase" : " case") + " on";
  for (const KeyComponentDecl& component : order.components) {
    line += (component.ascending ? " +" : " -") + std::to_string(component.field);
  }
  return line;
}

bool IsOrderLine(std::string_view line) { return line.substr(0, kOrderWord.size()) == kOrderWord; }

bool ParseOrderLine(const FileDecl& decl, const std::vector<KeyDecl>& before, std::string_view line, KeyDecl& order,
                    std::string& problem) {
  order = {};
  // Words missing from a short line stay empty and so fail the shape test below. The label is read
  // as one word, so it must not contain a space.
  std::istringstream words{std::string(line)};
  std::string word, dup, nocase, on;
  words >> word >> order.label >> dup >> nocase >> on;
  const bool shaped =
      word == "order" && (dup == "dup" || dup == "unique") && (nocase == "nocase" || nocase == "case") && on == "on";
  order.duplicates = dup == "dup";
  order.noCase = nocase == "nocase";
  std::string term;
  bool termsSound = true;
  while (words >> term) {
    const bool ascending = term.front() == '+';
    const std::string digits = term.substr(1);
    // At most four digits keep std::stoi within int, with 9999 the largest number let through. +0
    // passes here too and is turned away by the field range test in OrderProblem.
    if ((term.front() != '+' && term.front() != '-') || digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      termsSound = false;
      break;
    }
    order.components.push_back({std::stoi(digits), ascending});
  }
  if (!shaped || !termsSound) {
    problem = "the order \"" + std::string(line) + "\" is not one its driver wrote";
    return false;
  }
  problem = OrderProblem(decl, before, order);
  if (!problem.empty()) problem = "the order \"" + std::string(line) + "\" cannot be kept: " + problem;
  return problem.empty();
}

KeyDecl OrderOn(const FileDecl& decl, std::vector<KeyComponentDecl> components) {
  KeyDecl order;
  order.duplicates = true;
  order.noCase = true;
  std::string label = Upper(decl.prefix) + ":BY";
  for (const KeyComponentDecl& component : components) {
    // A field outside the record has no column name to look up, so its bare number goes into the
    // label and OrderProblem can report it later.
    if (component.field < 1 || component.field > decl.layout.fieldCount()) {
      label += "_" + std::to_string(component.field);
      continue;
    }
    label += "_" + Upper(ColumnNameOf(decl.layout.field(component.field).label));
    if (!component.ascending) label += "_DESC";
  }
  order.label = label;
  order.components = std::move(components);
  // Components appended here are searched as well, so two keys that both start with field 1 add it
  // once: +4 becomes +4 +1. The label was built before this and does not show them.
  for (const KeyDecl& key : decl.keys) {
    if (key.components.empty()) continue;
    const KeyComponentDecl& first = key.components.front();
    bool named = false;
    for (const KeyComponentDecl& component : order.components) named = named || component.field == first.field;
    if (!named) order.components.push_back(first);
  }
  return order;
}

std::string OrderProblem(const FileDecl& decl, const std::vector<KeyDecl>& orders, const KeyDecl& order) {
  if (order.components.empty()) return "it names no field";
  for (const KeyComponentDecl& component : order.components) {
    if (component.field < 1 || component.field > decl.layout.fieldCount())
      return "field " + std::to_string(component.field) + " does not exist";
  }
  if (order.primary) return "an order is never the file's primary key";
  const FileDecl all = WithOrders(decl, orders);
  for (const KeyDecl& key : all.keys) {
    if (OneLeadsTheOther(key, order)) return "the key " + key.label + " gives that order already";
  }
  // The new order goes last, after the existing ones, and the declaration is validated as a whole
  // with it.
  std::vector<KeyDecl> more = orders;
  more.push_back(order);
  return ValidateDeclaration(WithOrders(decl, more));
}

FileDecl WithOrders(const FileDecl& decl, const std::vector<KeyDecl>& orders) {
  FileDecl all = decl;
  all.keys.insert(all.keys.end(), orders.begin(), orders.end());
  return all;
}

}  // namespace qor
