/*
 * Records where the controls of a window stand and, when its size changes, works out new places
 * from those records and moves the controls. Setup binds the object to the current target window,
 * captures the layout and may derive parents; OnSized then runs Relayout, where PlaceChildren
 * walks down from the window and lists before and after rectangles in RESIZELIST. control_ and
 * move_ are the record buffers of the two queues, so a row is changed by setting its key, fetching
 * it, editing the buffer and putting it back.
 */
#include "windows/window_resizer.h"

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "windows/queue_rows.h"
#include "windows/resizer_rules.h"

namespace quillet {
namespace {

// Control types the resizer treats by name.
constexpr std::int32_t kTypeEntry = qor::ctl::Entry;
constexpr std::int32_t kTypeList = qor::ctl::List;
constexpr std::int32_t kTypeTab = qor::ctl::Tab;
// Types never recorded besides tabs (their rectangles follow other controls).
constexpr std::int32_t kTypeNotRecordedA = 19;
constexpr std::int32_t kTypeNotRecordedB = 20;

// Inserts and lookups share this key; a lookup takes its ID from control_, which must be set
// first.
const qor::QueueKey kById{1};

// Makes the resizer's window the thread's target for the scope of one operation, so
// that an event handled while another window is the target still acts on the right one.
// A window that has been closed or released is not made the target: the operation
// must then leave everything alone (usable() false) rather than act on another window.
class TargetScope {
 public:
  // Nested scopes are cheap: when the window is already the target, as in the recursion of
  // PlaceChildren, nothing is switched and nothing is restored.
  explicit TargetScope(qor::Window window)
      : saved_(qor::TARGET()), usable_(qor::IsWindowOpen(window)), switched_(usable_ && window != saved_) {
    if (switched_) qor::SETTARGET(window);
  }
  ~TargetScope() {
    if (switched_) qor::SETTARGET(saved_);
  }
  // A copy would restore the saved target a second time.
  TargetScope(const TargetScope&) = delete;
  TargetScope& operator=(const TargetScope&) = delete;

  bool usable() const { return usable_; }

 private:
  // Declaration order matters: switched_ is initialised from the two members above it.
  qor::Window saved_;
  bool usable_;
  bool switched_;
};

std::int64_t Prop(int property, qor::ControlId control, int index = 0) {
  return qor::GetPropV(property, control, index);
}

// The control's rectangle; for the window (0) its width and height are its own
// properties (the client area) rather than what GETPOSITION answers for its frame.
ResizerRect ReadRect(qor::ControlId control) {
  ResizerRect r = FromRect(qor::GetPosition(control));
  if (control == 0) {
    r.WIDTH = static_cast<std::int32_t>(Prop(qor::prop::WindowWidth, 0));
    r.HEIGHT = static_cast<std::int32_t>(Prop(qor::prop::WindowHeight, 0));
  }
  return r;
}

// Moves `control` to `r` unless it is there already; a control with a fixed width keeps it.
void MoveIfChanged(qor::ControlId control, const ResizerRect& r) {
  if (ReadRect(control) == r) return;
  // The comparison above includes the width, so a fixed-width control can still get here when only
  // its width differs; its position and height are then set again.
  const std::int32_t width = Prop(qor::prop::FixedWidth, control) != 0 ? qor::kUnchanged : r.WIDTH;
  qor::SETPOSITION(control, r.XPOS, r.YPOS, width, r.HEIGHT);
}

// Both edges are inclusive: XPOS 10 with WIDTH 5 covers 10 to 14, and a zero width or height
// contains no point. The sums are 64-bit so that large coordinates cannot wrap.
bool ContainsPoint(const ResizerRect& area, std::int32_t x, std::int32_t y) {
  const std::int64_t right = std::int64_t(area.XPOS) + area.WIDTH - 1;
  const std::int64_t bottom = std::int64_t(area.YPOS) + area.HEIGHT - 1;
  return x >= area.XPOS && x <= right && y >= area.YPOS && y <= bottom;
}

// Squared distances can exceed 32 bits: x = 60000 alone gives 3,600,000,000, which becomes
// 2,147,483,647. Controls beyond that limit tie in the sort.
std::int32_t ClampedPriority(std::int64_t value) {
  return value > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(value);
}

// Serves only to compare two sizes, so no square root is needed.
std::int64_t SquaredDiagonal(const ResizerRect& r) {
  return std::int64_t(r.WIDTH) * r.WIDTH + std::int64_t(r.HEIGHT) * r.HEIGHT;
}

}  // namespace

// The qualified name shows that no override in a derived class runs here. The handler has to be
// unregistered before the object it points to is gone.
WindowResizer::~WindowResizer() { WindowResizer::Teardown(); }

// ---- Set-up and tear-down -------------------------------------------------------------

void WindowResizer::Setup(ResizeStrategy appStrategy, std::uint8_t limitMinimum, std::uint8_t limitMaximum) {
  // Makes a repeated Setup start afresh; rules and parents assigned since the previous one are
  // lost with the queues.
  Teardown();
  // The caller must have made the window to be resized the current target.
  window_ = qor::TARGET();
  control_ = ResizerControl{};
  move_ = ResizerMove{};
  CONTROLQUEUE = qor::NEWqueue(ResizerControlLayout(), &control_);
  RESIZELIST = qor::NEWqueue(ResizerMoveLayout(), &move_);
  // Must be set before CaptureLayout, which picks the default rules from it.
  APPSTRATEGY = appStrategy;
  qor::REGISTEREVENT<&WindowResizer::OnSized>(qor::event::Sized, this);
  qor::SetPropV(qor::prop::Resizable, 0, 1);
  // The steps below depend on this one: parents are derived from the recorded rows and the limits
  // come from ORIGWIN.
  CaptureLayout();
  if (appStrategy == ResizeStrategy::Stretching) DeriveParents();
  // With both limits requested, minimum and maximum are the same size, so the window stays at its
  // recorded size.
  if (limitMinimum != 0) {
    qor::SetPropV(qor::prop::MinWidth, 0, ORIGWIN.WIDTH);
    qor::SetPropV(qor::prop::MinHeight, 0, ORIGWIN.HEIGHT);
  }
  if (limitMaximum != 0) {
    qor::SetPropV(qor::prop::MaxWidth, 0, ORIGWIN.WIDTH);
    qor::SetPropV(qor::prop::MaxHeight, 0, ORIGWIN.HEIGHT);
  }
  // Overwrites an earlier choice; to have controls moved one at a time, DEFERMOVES must be cleared
  // after Setup.
  DEFERMOVES = 1;
}

void WindowResizer::Teardown() {
  // Setup creates the queues before it registers the handler, so with neither queue there is
  // nothing to undo.
  if (CONTROLQUEUE == nullptr && RESIZELIST == nullptr) return;
  qor::UNREGISTEREVENT<&WindowResizer::OnSized>(qor::event::Sized, this);
  qor::DISPOSEqueue(CONTROLQUEUE);
  qor::DISPOSEqueue(RESIZELIST);
  control_ = ResizerControl{};
  move_ = ResizerMove{};
  window_ = {};
}

// Relayout answers Proceed on each of its paths, so the resizer does not end the handling of the
// event.
int WindowResizer::OnSized() { return CodeOf(Relayout()); }

// ---- Recording ------------------------------------------------------------------------

bool WindowResizer::FindEntry(qor::ControlId control, ResizerControl& entry) const {
  // The walk has no early exit, so the flag keeps the first match. Without a match, `entry` stays
  // as the caller passed it.
  bool found = false;
  ForEachRow<ResizerControl>(CONTROLQUEUE, [&](const ResizerControl& row) {
    if (!found && row.ID == control) {
      entry = row;
      found = true;
    }
  });
  return found;
}

// Takes the type from control_, not from a parameter: control_.TYPE must be filled in before the
// call, as CaptureLayout does.
std::uint16_t WindowResizer::DefaultSizeRule(ResizeStrategy strategy) const {
  return DefaultSizeRuleFor(control_.TYPE, strategy);
}

std::uint16_t WindowResizer::DefaultPlaceRule(std::int32_t type, ResizeStrategy strategy) const {
  return DefaultPlaceRuleFor(type, strategy);
}

// May run again on a recorded window: known controls get only a new rectangle and keep their rules
// and parent, while new ones are added with default rules. The current window size becomes the new
// reference.
void WindowResizer::CaptureLayout() {
  if (CONTROLQUEUE == nullptr) return;
  TargetScope scope(window_);
  if (!scope.usable()) return;
  const ResizerRect window = ReadRect(0);
  ORIGWIN = {window.XPOS,
             window.YPOS,
             window.WIDTH,
             window.HEIGHT,
             static_cast<std::uint8_t>(Prop(qor::prop::Maximized, 0)),
             static_cast<std::uint8_t>(Prop(qor::prop::Iconized, 0))};
  PREVIOUSWIN = window;

  std::set<qor::ControlId> walked;  // a runtime that answered a cycle cannot hold the walk
  for (auto c = static_cast<qor::ControlId>(Prop(qor::prop::NextControl, 0, 0)); c != 0 && walked.insert(c).second;
       c = static_cast<qor::ControlId>(Prop(qor::prop::NextControl, 0, c))) {
    ResizerControl known;
    if (FindEntry(c, known)) {
      control_.ID = c;
      // Loads the whole row, so that the put below changes the rectangle alone and does not write
      // leftovers of another control.
      qor::GETqueuekey(*CONTROLQUEUE, kById);
      control_.POS = ReadRect(c);
      qor::PUTqueue(*CONTROLQUEUE);
      continue;
    }
    std::int32_t type = static_cast<std::int32_t>(Prop(qor::prop::Type, c));
    if (Prop(qor::prop::Skip, c) != 0 || type < 1 || type > 127 || type == kTypeTab || type == kTypeNotRecordedA ||
        type == kTypeNotRecordedB) {
      continue;
    }
    // A drop-down list is stored as an entry and so gets the entry's default rules.
    if (type == kTypeList && Prop(qor::prop::Drop, c) != 0) type = kTypeEntry;
    // Clears what the previous row left in the buffer, such as its parent and HASCHILDREN.
    control_ = ResizerControl{};
    control_.ID = c;
    control_.TYPE = type;
    control_.POS = ReadRect(c);
    control_.POSITIONALSTRATEGY = DefaultPlaceRule(type, APPSTRATEGY);
    control_.RESIZESTRATEGY = DefaultSizeRule(APPSTRATEGY);
    qor::ADDqueuekey(*CONTROLQUEUE, kById);
  }
  // Lets the next effective Relayout run the transparency step again.
  RESIZECALLED = 0;
}

// Replaces both rules of a recorded control and ignores others. Nothing moves now; the rules count
// from the next relayout.
void WindowResizer::SetStrategy(qor::ControlId control, std::uint16_t place, std::uint16_t size) {
  ResizerControl entry;
  if (CONTROLQUEUE == nullptr || !FindEntry(control, entry)) return;
  control_.ID = control;
  qor::GETqueuekey(*CONTROLQUEUE, kById);
  control_.POSITIONALSTRATEGY = place;
  control_.RESIZESTRATEGY = size;
  qor::PUTqueue(*CONTROLQUEUE);
}

// ---- Parents --------------------------------------------------------------------------

qor::ControlId WindowResizer::ParentOf(qor::ControlId control) {
  ResizerControl entry;
  return FindEntry(control, entry) ? entry.PARENTID : 0;
}

// Parent 0 means the window itself. If either control is unrecorded, or the link would close a
// cycle, the existing parent stays.
void WindowResizer::AssignParent(qor::ControlId control, qor::ControlId parent) {
  if (control == parent || CONTROLQUEUE == nullptr) return;
  ResizerControl entry;
  if (!FindEntry(control, entry)) return;
  if (parent != 0) {
    if (!FindEntry(parent, entry)) return;
    // A control inside its own descendant would never be placed: refuse the cycle.
    qor::ControlId ancestor = parent;
    // With B already inside A, assigning A to B climbs from B to A, meets the control itself and
    // stops. The record count bounds the climb, as no chain can be longer.
    for (int steps = qor::RECORDSqueue(*CONTROLQUEUE); ancestor != 0 && steps > 0; --steps) {
      if (ancestor == control) return;
      ancestor = FindEntry(ancestor, entry) ? entry.PARENTID : 0;
    }
  }
  control_.ID = control;
  qor::GETqueuekey(*CONTROLQUEUE, kById);
  control_.PARENTID = parent;
  // The child's row must be stored before the parent's is fetched, because both pass through
  // control_.
  qor::PUTqueue(*CONTROLQUEUE);
  if (parent != 0) {
    control_.ID = parent;
    qor::GETqueuekey(*CONTROLQUEUE, kById);
    // PlaceChildren descends only into controls with this flag. It is not cleared on a former
    // parent, which merely costs a scan that finds no children.
    control_.HASCHILDREN = 1;
    qor::PUTqueue(*CONTROLQUEUE);
  }
}

void WindowResizer::DeriveParents() {
  if (CONTROLQUEUE == nullptr) return;
  TargetScope scope(window_);
  if (!scope.usable()) return;
  // Works on copies, since AssignParent rewrites rows while the loops run.
  std::vector<ResizerControl> entries;
  ForEachRow<ResizerControl>(CONTROLQUEUE, [&](const ResizerControl& entry) { entries.push_back(entry); });

  for (const ResizerControl& entry : entries) {
    auto parent = static_cast<qor::ControlId>(Prop(qor::prop::Parent, entry.ID));
    if (parent != 0) {
      // Tabs are not recorded: a control on a tab belongs to the tab's sheet.
      std::set<qor::ControlId> climbed;
      while (parent != 0 && Prop(qor::prop::Type, parent) == kTypeTab && climbed.insert(parent).second) {
        parent = static_cast<qor::ControlId>(Prop(qor::prop::Parent, parent));
      }
      AssignParent(entry.ID, parent);
      continue;
    }
    // Without a parent from the runtime, containment decides: a control whose top-left corner lies
    // in this one becomes its child. A later container replaces an earlier one unless that makes a
    // cycle; of two controls sharing a corner, the first visited becomes the parent.
    for (const ResizerControl& inner : entries) {
      if (inner.ID != entry.ID && ContainsPoint(entry.POS, inner.POS.XPOS, inner.POS.YPOS)) {
        AssignParent(inner.ID, entry.ID);
      }
    }
  }
}

// ---- Relayout -------------------------------------------------------------------------

ResizerRect WindowResizer::ComputePlace(qor::ControlId control, const ResizerRect& oldParent,
                                        const ResizerRect& newParent, const ResizerRect& recorded) {
  ResizerControl entry;
  // An unrecorded control is placed by the rules of an empty entry.
  if (!FindEntry(control, entry)) entry = ResizerControl{};
  return PlaceByRules(entry.POSITIONALSTRATEGY, entry.RESIZESTRATEGY, oldParent, newParent, recorded);
}

// Only lists moves; Relayout carries them out. Recursion ends because AssignParent refuses cycles.
void WindowResizer::PlaceChildren(qor::ControlId parent, const ResizerRect& oldParent, const ResizerRect& newParent) {
  if (CONTROLQUEUE == nullptr || RESIZELIST == nullptr) return;
  TargetScope scope(window_);
  if (!scope.usable()) return;
  for (int position = 1; position <= CONTROLQUEUE->records(); ++position) {
    const ResizerControl entry = *static_cast<const ResizerControl*>(CONTROLQUEUE->row(position));
    if (entry.PARENTID != parent) continue;
    const ResizerRect before = ReadRect(entry.ID);
    // Starts from the recorded rectangle, not the current one, so rounding does not add up over
    // many resizes.
    const ResizerRect after = ComputePlace(entry.ID, oldParent, newParent, entry.POS);
    move_ = ResizerMove{};
    move_.CONTROLID = entry.ID;
    move_.TYPE = entry.TYPE;
    move_.BEFORE = before;
    move_.AFTER = after;
    qor::ADDqueue(*RESIZELIST);
    // Children are placed relative to this control's recorded and new rectangles, and are visited
    // only if it leaves its current place.
    if (before != after && entry.HASCHILDREN != 0) PlaceChildren(entry.ID, entry.POS, after);
  }
}

// Acts on the current target, so callers hold a TargetScope.
void WindowResizer::RestoreControls() {
  ForEachRow<ResizerControl>(CONTROLQUEUE, [](const ResizerControl& entry) { MoveIfChanged(entry.ID, entry.POS); });
}

Outcome WindowResizer::Relayout() {
  if (CONTROLQUEUE == nullptr || RESIZELIST == nullptr) return Outcome::Proceed;
  TargetScope scope(window_);
  // Emptied before the early returns, so that moves of an earlier relayout do not linger.
  qor::FREEqueue(*RESIZELIST);
  if (!scope.usable()) return Outcome::Proceed;
  const ResizerRect now = ReadRect(0);
  // Nothing to do without controls or when the size is unchanged, as after a mere move of the
  // window.
  if (qor::LASTFIELD() == 0 || (now.WIDTH == PREVIOUSWIN.WIDTH && now.HEIGHT == PREVIOUSWIN.HEIGHT)) {
    return Outcome::Proceed;
  }

  // Done once per capture, and only for controls that are not transparent yet.
  if (RESIZECALLED == 0 && AUTOTRANSPARENT != 0) {
    ForEachRow<ResizerControl>(CONTROLQUEUE, [](const ResizerControl& entry) {
      const bool textDisplay = entry.TYPE == 10 || entry.TYPE == 1 || entry.TYPE == qor::ctl::Text;
      if (textDisplay && Prop(qor::prop::Transparent, entry.ID) == 0) {
        qor::SetPropV(qor::prop::Transparent, entry.ID, 1);
      }
    });
  }

  std::int64_t deferredBefore = 0;
  if (DEFERMOVES != 0) {
    deferredBefore = qor::GetPropV(qor::prop::DeferMoves, 0, 0, qor::kSystemTarget);
    qor::SetPropV(qor::prop::DeferMoves, 0, qor::RECORDSqueue(*CONTROLQUEUE), 0, qor::kSystemTarget);
  }

  if (now.WIDTH == ORIGWIN.WIDTH && now.HEIGHT == ORIGWIN.HEIGHT) {
    // At the recorded size the recorded rectangles are exact, whatever earlier
    // relayouts rounded.
    RestoreControls();
  } else {
    // The origin is zero on both sides, so the window's position on the screen has no influence on
    // its controls.
    PlaceChildren(0, {0, 0, ORIGWIN.WIDTH, ORIGWIN.HEIGHT}, {0, 0, now.WIDTH, now.HEIGHT});
    if (DEFERMOVES == 0) {
      // Moved one at a time, controls are moved in an order that keeps them from
      // running over each other: towards the shrinking edge first.
      const bool widthChanged = now.WIDTH != PREVIOUSWIN.WIDTH;
      const bool heightChanged = now.HEIGHT != PREVIOUSWIN.HEIGHT;
      for (int position = 1; position <= qor::RECORDSqueue(*RESIZELIST); ++position) {
        qor::GETqueueptr(*RESIZELIST, position);
        const std::int64_t x = move_.AFTER.XPOS;
        const std::int64_t y = move_.AFTER.YPOS;
        // A change in one direction ranks by that coordinate alone; a change in both ranks by
        // squared distance from the origin, so (30, 40) gives 2500.
        move_.PRIORITY = ClampedPriority(widthChanged && !heightChanged   ? x
                                         : heightChanged && !widthChanged ? y
                                                                          : x * x + y * y);
        qor::PUTqueue(*RESIZELIST);
      }
      // Going from 300x400 to 300x300 lowers the value from 250000 to 180000 and counts as
      // shrinking. From 400x300 to 500x200 it rises to 290000, so the descending order applies
      // although the height fell.
      const bool shrank = SquaredDiagonal(PREVIOUSWIN) > SquaredDiagonal(now);
      qor::SORTqueuekey(*RESIZELIST, shrank ? qor::QueueKey{1} : qor::QueueKey{-1});
    }
    ForEachRow<ResizerMove>(RESIZELIST, [](const ResizerMove& move) {
      if (move.BEFORE != move.AFTER) MoveIfChanged(move.CONTROLID, move.AFTER);
    });
  }

  if (DEFERMOVES != 0) {
    // Only a negative earlier setting is put back: -1 returns as -1, while 12 ends as 0.
    qor::SetPropV(qor::prop::DeferMoves, 0, deferredBefore < 0 ? deferredBefore : 0, 0, qor::kSystemTarget);
  }
  RESIZECALLED = 1;
  // Stored last, because the comparisons above need the size of the previous relayout.
  PREVIOUSWIN = now;
  return Outcome::Proceed;
}

void WindowResizer::RestoreLayout() {
  if (CONTROLQUEUE == nullptr) return;
  TargetScope scope(window_);
  if (!scope.usable()) return;
  qor::SetPropV(qor::prop::Maximized, 0, ORIGWIN.MAXIMIZED);
  qor::SetPropV(qor::prop::Iconized, 0, ORIGWIN.ICONIZED);
  // Restores the size only; the window stays where it is on the screen.
  qor::SETPOSITION(0, qor::kUnchanged, qor::kUnchanged, ORIGWIN.WIDTH, ORIGWIN.HEIGHT);
  // Puts the controls back directly instead of relying on a later size event.
  RestoreControls();
}

}  // namespace quillet
