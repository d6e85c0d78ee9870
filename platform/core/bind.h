// Bound names: the names by which the expression evaluator of views and filters knows
// fields and variables ("PER:NAME" in an order or filter text).
//
// Names live in nested scopes. A window controller opens a scope when it is set up
// (PushBind2) and closes it when it is torn down (PopBind); names bound meanwhile vanish
// with the scope. Lookup goes from the innermost scope outwards and ignores case.
// Scopes belong to the calling thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/field_ref.h"
#include "platform/core/record_layout.h"

namespace qor {

// Opens a new scope. With `inherit` non-zero the names of the enclosing scopes stay
// visible; with 0 the new scope starts with none visible.
void PushBind2(int inherit);
// Closes the innermost scope; without one it does nothing.
void PopBind();

// Binds one name in the innermost scope (a program-wide scope exists at start); binding a
// name again in the same scope replaces the earlier binding.
void BIND(std::string_view name, FieldRef field);
// Binds every labelled field of a record (a group) by its label.
void BindG(const RecordLayout& layout, void* record);
// The field bound to `name`, or an empty FieldRef.
FieldRef LookupBound(std::string_view name);

}  // namespace qor
