/*
 * Describes the resizer's two record structs field by field, so that the runtime's queues can work
 * on them. Each layout is built on the first call and the same object is handed out by reference
 * from then on. The order of the add calls fixes the field numbers, which is why the key comes
 * first in both.
 */
#include "windows/resizer_records.h"

#include <cstddef>
#include <string>

namespace quillet {
namespace {

// Adds the four fields of a rectangle group that starts `offset` bytes into the record.
void AddRect(qor::RecordLayout& layout, const std::string& group, std::size_t offset) {
  // A pointer to member cannot reach into a nested struct, so these fields are declared by byte
  // offset: POS:WIDTH lies 8 bytes after the start of POS. The group prefix keeps BEFORE:XPOS and
  // AFTER:XPOS apart.
  const auto add = [&](const char* name, std::size_t member) {
    layout.add(qor::FieldDecl{group + ":" + name, qor::FieldType::Int32, static_cast<std::uint32_t>(offset + member),
                              sizeof(std::int32_t)});
  };
  add("XPOS", offsetof(ResizerRect, XPOS));
  add("YPOS", offsetof(ResizerRect, YPOS));
  add("WIDTH", offsetof(ResizerRect, WIDTH));
  add("HEIGHT", offsetof(ResizerRect, HEIGHT));
}

}  // namespace

const qor::RecordLayout& ResizerControlLayout() {
  static const qor::RecordLayout layout = [] {
    qor::RecordLayout l = qor::RecordLayout::Of<ResizerControl>()
                              .add("ID", &ResizerControl::ID)
                              .add("TYPE", &ResizerControl::TYPE)
                              .add("HASCHILDREN", &ResizerControl::HASCHILDREN)
                              .add("POSITIONALSTRATEGY", &ResizerControl::POSITIONALSTRATEGY)
                              .add("RESIZESTRATEGY", &ResizerControl::RESIZESTRATEGY);
    AddRect(l, "POS", offsetof(ResizerControl, POS));
    // Added after the POS group to follow the order of the struct's members.
    l.add("PARENTID", &ResizerControl::PARENTID);
    return l;
  }();
  return layout;
}

const qor::RecordLayout& ResizerMoveLayout() {
  static const qor::RecordLayout layout = [] {
    qor::RecordLayout l = qor::RecordLayout::Of<ResizerMove>()
                              .add("PRIORITY", &ResizerMove::PRIORITY)
                              .add("CONTROLID", &ResizerMove::CONTROLID)
                              .add("TYPE", &ResizerMove::TYPE);
    AddRect(l, "BEFORE", offsetof(ResizerMove, BEFORE));
    AddRect(l, "AFTER", offsetof(ResizerMove, AFTER));
    return l;
  }();
  return layout;
}

}  // namespace quillet
