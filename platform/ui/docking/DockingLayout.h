#pragma once
// The arrangement of a docking control's panes: tab groups of panes, splits that place
// groups side by side or one above the other, and the frames that hold them: the four sides
// of the main window (at most one top node each) and floating frames with their screen
// rectangles. The control changes it; views read it. Sizes are in pixels.
#include <QList>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

namespace qx::ui {

class DockingPane;

// The side of the main window a pane docks at; the numbers are the control's directions.
enum class DockSide { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// A node of the layout: a tab group of panes, or a split of nodes.
class DockNode {
 public:
  int serial = 0;               // stable identity for views, unique within the layout
  DockNode* parent = nullptr;   // the split holding the node; null for a frame's top node
  bool split = false;
  // Split: Horizontal places the children left to right, Vertical top to bottom.
  Qt::Orientation orientation = Qt::Horizontal;
  std::vector<std::unique_ptr<DockNode>> children;
  // Group: the panes in tab order and the shown tab.
  QList<DockingPane*> panes;
  DockingPane* selected = nullptr;
  QSize size;  // group: preferred size

  bool isGroup() const { return !split; }
  // A group's size; a split's is the sum along its orientation and the largest across.
  QSize extent() const;
};

// Where a top node sits: a side of the main window or a floating frame.
struct DockFrame {
  bool floating = false;
  DockSide side = DockSide::Left;
  QRect rect;  // floating frames: screen rectangle
  std::unique_ptr<DockNode> node;
};

class DockingLayout {
 public:
  const std::vector<std::unique_ptr<DockFrame>>& frames() const { return m_frames; }
  DockFrame* sideFrame(DockSide side) const;
  // The frame holding the node (null for a node outside the layout).
  DockFrame* frameOf(const DockNode* node) const;
  // The groups, frame by frame, each frame's tree in order.
  QList<DockNode*> groups() const;

  std::unique_ptr<DockNode> makeGroup(const QSize& size);
  std::unique_ptr<DockNode> makeSplit(Qt::Orientation orientation);
  // Docks the node at the outer edge of a side.
  DockNode* dockAtSide(std::unique_ptr<DockNode> node, DockSide side);
  // Docks the node beside another one (toward the side given), splitting its place.
  DockNode* dockBeside(std::unique_ptr<DockNode> node, DockNode* neighbour, DockSide side);
  DockNode* addFloating(std::unique_ptr<DockNode> node, const QRect& rect);
  // A frame without a node yet (prune drops it if it stays empty).
  DockFrame* addEmptyFrame(bool floating, DockSide side, const QRect& rect);
  // Puts a node as the top node of a side that has none.
  DockNode* setSideNode(DockSide side, std::unique_ptr<DockNode> node);
  // Adds a node as the last child of a split.
  DockNode* addChild(DockNode* split, std::unique_ptr<DockNode> node);
  // Takes the node out of the layout; a split left with one child gives way to that child
  // and a frame left empty goes.
  std::unique_ptr<DockNode> take(DockNode* node);
  // Tidies a layout built record by record: splits without children go, a split with one
  // child gives way to it, and frames without a node go.
  void prune();
  void clear() { m_frames.clear(); }

 private:
  std::unique_ptr<DockNode>& slotOf(DockNode* node);
  void placeInSlot(std::unique_ptr<DockNode>& slot, DockNode* parent, std::unique_ptr<DockNode> node);

  int m_nextSerial = 1;
  std::vector<std::unique_ptr<DockFrame>> m_frames;
};

}  // namespace qx::ui
