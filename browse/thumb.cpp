/*
 * Setup replaces the whole set of option bits; earlier bits are not merged.
 */
#include "browse/thumb.h"

namespace quillet {

void Thumb::Setup(std::uint8_t flags) { CONTROLS = flags; }

}  // namespace quillet
