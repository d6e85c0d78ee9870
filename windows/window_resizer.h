// WindowResizer: makes a window's controls follow changes of the window's size.
//
// Setup records the window's size and, for every control, its rectangle, its type and
// two rules chosen by the application strategy and the control's type: how it moves and
// how it changes size (resizer_rules.h). It works out which controls lie inside which
// (DeriveParents). On every size change of the window (the Sized event, handled through a
// registration made by Setup) Relayout computes each control's rectangle from the
// recorded ones, parents before children, and moves only the controls whose rectangle
// differs; at the recorded size every control goes back to its recorded rectangle.
//
// Tabs, controls of types 19 and 20 and controls whose property 31257 is set are never
// recorded, so never moved. A control whose parent property names a tab is given the
// tab's sheet (the first ancestor that is not a tab) as its parent, so it follows the
// sheet.
//
// The resizer reports nothing: a runtime call that fails leaves the control where it is.
// It belongs to the window's thread. Lifecycle: constructed zero → Setup (after the
// window is open; the owner hands it to the window controller with AttachResizer) →
// relayouts → Teardown (by the controller). The destructor runs Teardown.
#pragma once

#include <cstdint>

#include "errors/outcome.h"
#include "platform/core/field_types.h"
#include "platform/core/queue.h"
#include "platform/ui/windows.h"
#include "windows/resizer_records.h"
#include "windows/resizer_rules.h"
#include "windows/window_extensions.h"

namespace quillet {

class WindowResizer : public AttachedResizer {
 public:
  WindowResizer() = default;
  WindowResizer(const WindowResizer&) = delete;
  WindowResizer& operator=(const WindowResizer&) = delete;
  virtual ~WindowResizer();

  // --- Virtual operations, in slot order ---------------------------------------------

  // The recorded parent of `control`; 0 for the window and for a control not recorded.
  virtual qor::ControlId ParentOf(qor::ControlId control);
  // Records the window (ORIGWIN, PREVIOUSWIN) and every control of it: a control
  // recorded before only gets its rectangle read again; a new one is recorded with its
  // type and the default rules, unless it is skipped (property 31257 set, a type outside
  // 1..127, a tab, type 19 or 20). Clears RESIZECALLED.
  virtual void CaptureLayout();
  // The size-change handler: places every control for the window's current size (see
  // the class comment). Nothing happens when the window has no controls or its width
  // and height are those of the last relayout. Always answers Proceed.
  virtual Outcome Relayout();
  // Gives the window back its recorded maximized and iconized state and size (its
  // position stays) and moves every control back to its recorded rectangle.
  virtual void RestoreLayout();
  // Gives every recorded control its parent: a control whose parent property is set
  // gets its first ancestor that is not a tab; every other control is the parent of
  // each recorded control whose recorded top-left corner lies inside its recorded
  // rectangle (later controls, in number order, win). Never makes a control its own
  // ancestor.
  virtual void DeriveParents();
  // The new rectangle of `control`, recorded at `recorded`, when its parent moves from
  // `oldParent` (recorded) to `newParent`, by the control's recorded rules (rules 0 for
  // a control not recorded).
  virtual ResizerRect ComputePlace(qor::ControlId control, const ResizerRect& oldParent, const ResizerRect& newParent,
                                   const ResizerRect& recorded);

  // --- Non-virtual -------------------------------------------------------------------

  // Set up on the window that is the thread's target (open already): creates the
  // queues, registers the Sized event's handler, makes the window resizable (31850),
  // records the layout, derives parents under Stretching, makes the recorded size the
  // window's minimum (limitMinimum) and maximum (limitMaximum) size, turns DEFERMOVES
  // on. A second Setup starts over.
  void Setup(ResizeStrategy appStrategy, std::uint8_t limitMinimum, std::uint8_t limitMaximum);
  // Unregisters the handler and disposes of the queues; nothing when not set up.
  void Teardown() override;
  // Makes `parent` the parent of `control` and marks `parent` as having children.
  // Nothing when they are equal, when `control` is not recorded, when `parent` (not 0)
  // is not recorded, or when `control` is an ancestor of `parent`.
  void AssignParent(qor::ControlId control, qor::ControlId parent);
  // Gives the recorded `control` its own placement and size rules (resizer_rules.h) in
  // place of its type's defaults; nothing when it is not recorded.
  void SetStrategy(qor::ControlId control, std::uint16_t place, std::uint16_t size);
  // The default size rule under `strategy` for the type of the current control entry
  // (CONTROLQUEUE's record buffer).
  std::uint16_t DefaultSizeRule(ResizeStrategy strategy) const;
  // The default placement rule for `type` under `strategy`.
  std::uint16_t DefaultPlaceRule(std::int32_t type, ResizeStrategy strategy) const;
  // Computes a move for every recorded child of `parent` (0: the window) whose parent
  // moves from `oldParent` to `newParent`, appending it to RESIZELIST; goes on with the
  // children of each child that moves.
  void PlaceChildren(qor::ControlId parent, const ResizerRect& oldParent, const ResizerRect& newParent);

  // --- Fields, in declared order -----------------------------------------------------

  ResizeStrategy APPSTRATEGY{};        // chooses the default rules
  std::uint8_t AUTOTRANSPARENT = 0;    // on the first relayout make text displays transparent
  ResizerWindow ORIGWIN;               // the window as recorded
  qor::Queue* CONTROLQUEUE = nullptr;  // ResizerControl, in ID order; owned
  std::uint8_t DEFERMOVES = 0;         // collect a relayout's moves and apply them together
  ResizerRect PREVIOUSWIN;             // the window at the last relayout
  std::uint8_t RESIZECALLED = 0;       // a relayout ran since the last CaptureLayout
  qor::Queue* RESIZELIST = nullptr;    // ResizerMove, the moves of the current relayout; owned

 private:
  int OnSized();
  // The recorded entry of `control` (a copy; the record buffer is left alone).
  bool FindEntry(qor::ControlId control, ResizerControl& entry) const;
  // Moves every recorded control back to its recorded rectangle.
  void RestoreControls();

  qor::Window window_;      // the window set up on
  ResizerControl control_;  // the record buffer of CONTROLQUEUE
  ResizerMove move_;        // the record buffer of RESIZELIST
};

}  // namespace quillet
