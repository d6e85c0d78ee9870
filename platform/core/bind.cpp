/*
 * Resolves names to fields through a stack of scopes held per thread: binding writes to the
 * innermost scope, and lookup walks outwards from it to the first match. A name bound on one
 * thread is not found on another.
 */
#include "platform/core/bind.h"

#include <vector>

#include "platform/core/text.h"

namespace qor {
namespace {

struct Binding {
  std::string key;  // the name upper-cased, so that lookup ignores case
  FieldRef field;
};

struct Scope {
  bool inherit = true;
  std::vector<Binding> names;
};

// The calling thread's scopes, outermost first; the first is the program-wide scope and
// is never closed.
std::vector<Scope>& Scopes() {
  thread_local std::vector<Scope> scopes(1);
  return scopes;
}

}  // namespace

void PushBind2(int inherit) { Scopes().push_back(Scope{inherit != 0, {}}); }

void PopBind() {
  auto& scopes = Scopes();
  if (scopes.size() > 1) scopes.pop_back();
}

void BIND(std::string_view name, FieldRef field) {
  std::string key = Upper(name);
  auto& names = Scopes().back().names;
  for (Binding& binding : names) {
    if (binding.key == key) {
      // Rebinding replaces the field in this scope only; the same name in an outer scope is hidden
      // until PopBind.
      binding.field = field;
      return;
    }
  }
  names.push_back({std::move(key), field});
}

void BindG(const RecordLayout& layout, void* record) {
  for (int n = 1; n <= layout.fieldCount(); ++n) {
    const FieldDecl& field = layout.field(n);
    if (!field.label.empty()) BIND(field.label, layout.ref(record, n));
  }
}

FieldRef LookupBound(std::string_view name) {
  const std::string key = Upper(name);
  const auto& scopes = Scopes();
  for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
    for (const Binding& binding : scope->names) {
      if (binding.key == key) return binding.field;
    }
    // Checked after the scope's own names, so a scope pushed with inherit 0 still answers for
    // those but cuts off everything outside it.
    if (!scope->inherit) break;
  }
  return {};
}

}  // namespace qor
