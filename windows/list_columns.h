// The number of columns of a list box, as the runtime tells them one by one.
#pragma once

#include "platform/core/field_types.h"
#include "platform/ui/properties.h"

namespace quillet {

// Columns 1, 2, ... of `list` on the target window while property 32266 says they exist,
// at most `most` of them.
inline int ListColumnCount(qor::ControlId list, int most = 255) {
  int columns = 0;
  while (columns < most && qor::GetPropV(qor::prop::ColumnExists, list, columns + 1) == 1) ++columns;
  return columns;
}

}  // namespace quillet
