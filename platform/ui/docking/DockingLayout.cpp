/*
 * Edits one tree of nodes per frame, in which tab groups are the leaves and splits the inner
 * nodes. Ownership runs downward through unique_ptr, from the frame to its top node and on through
 * the children, while the raw parent pointers run upward and must be set again at every move. A
 * node is made detached, handed over when it is docked, and handed back by take. Docking joins a
 * split that already runs the right way before it makes a new one, and take removes splits that no
 * longer divide anything. prune does similar work for trees assembled with addChild and
 * addEmptyFrame.
 */
#include "platform/ui/docking/DockingLayout.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace qx::ui {
namespace {

// The direction in which nodes docked one after another at a side line up: Left and Right grow in
// width, Top and Bottom in height.
Qt::Orientation acrossSide(DockSide side) {
  return side == DockSide::Left || side == DockSide::Right ? Qt::Horizontal : Qt::Vertical;
}

// Children run left to right or top to bottom, so toward Left or Top means in front of the
// existing node.
bool beforeOnSide(DockSide side) { return side == DockSide::Left || side == DockSide::Top; }

}  // namespace

// Recurses to the groups and ignores a split's own size field. A horizontal split of 200x300 and
// 100x400 gives 300x400; the same two stacked vertically give 200x700.
QSize DockNode::extent() const {
  if (!split) return size;
  QSize total(0, 0);
  for (const auto& child : children) {
    const QSize s = child->extent();
    if (orientation == Qt::Horizontal)
      total = QSize(total.width() + s.width(), std::max(total.height(), s.height()));
    else
      total = QSize(std::max(total.width(), s.width()), total.height() + s.height());
  }
  return total;
}

// Floating frames carry a side value too (Left by default), so they have to be ruled out before
// the sides are compared.
DockFrame* DockingLayout::sideFrame(DockSide side) const {
  for (const auto& f : m_frames)
    if (!f->floating && f->side == side) return f.get();
  return nullptr;
}

// Climbs to the top node and looks for the frame that owns it. A detached tree ends at a top node
// no frame owns, which gives null.
DockFrame* DockingLayout::frameOf(const DockNode* node) const {
  if (!node) return nullptr;
  while (node->parent) node = node->parent;
  for (const auto& f : m_frames)
    if (f->node.get() == node) return f.get();
  return nullptr;
}

// The pointers are borrowed from the layout and hold only until a node is taken or pruned.
QList<DockNode*> DockingLayout::groups() const {
  QList<DockNode*> result;
  std::function<void(DockNode*)> walk = [&](DockNode* n) {
    if (n->isGroup()) {
      result.append(n);
      return;
    }
    for (const auto& c : n->children) walk(c.get());
  };
  for (const auto& f : m_frames)
    if (f->node) walk(f->node.get());
  return result;
}

std::unique_ptr<DockNode> DockingLayout::makeGroup(const QSize& size) {
  auto node = std::make_unique<DockNode>();
  // Groups and splits draw on one counter, and clear() does not reset it, so a serial is not given
  // out again after the layout is emptied.
  node->serial = m_nextSerial++;
  node->size = size;
  return node;
}

std::unique_ptr<DockNode> DockingLayout::makeSplit(Qt::Orientation orientation) {
  auto node = std::make_unique<DockNode>();
  node->serial = m_nextSerial++;
  node->split = true;
  node->orientation = orientation;
  return node;
}

// Returns the owning pointer itself, inside the parent's children or the frame. The node must be
// in the layout, and the reference holds only until that vector gains or loses an element.
std::unique_ptr<DockNode>& DockingLayout::slotOf(DockNode* node) {
  if (DockNode* p = node->parent) {
    auto it = std::find_if(p->children.begin(), p->children.end(), [node](const auto& c) { return c.get() == node; });
    return *it;
  }
  return frameOf(node)->node;
}

// The assignment destroys whatever the slot still holds, so a node that is to survive must be
// moved out first.
void DockingLayout::placeInSlot(std::unique_ptr<DockNode>& slot, DockNode* parent, std::unique_ptr<DockNode> node) {
  node->parent = parent;
  slot = std::move(node);
}

// The returned pointer stays valid when m_frames grows, because the vector holds pointers to
// frames rather than the frames.
DockFrame* DockingLayout::addEmptyFrame(bool floating, DockSide side, const QRect& rect) {
  auto frame = std::make_unique<DockFrame>();
  frame->floating = floating;
  frame->side = side;
  frame->rect = rect;
  m_frames.push_back(std::move(frame));
  return m_frames.back().get();
}

// Does not look for an existing frame: the side must be free, since sideFrame finds only the first
// frame of a side.
DockNode* DockingLayout::setSideNode(DockSide side, std::unique_ptr<DockNode> node) {
  auto frame = std::make_unique<DockFrame>();
  frame->side = side;
  node->parent = nullptr;
  frame->node = std::move(node);
  DockNode* placed = frame->node.get();
  m_frames.push_back(std::move(frame));
  return placed;
}

DockNode* DockingLayout::addChild(DockNode* split, std::unique_ptr<DockNode> node) {
  node->parent = split;
  split->children.push_back(std::move(node));
  return split->children.back().get();
}

DockNode* DockingLayout::dockAtSide(std::unique_ptr<DockNode> node, DockSide side) {
  DockFrame* frame = sideFrame(side);
  if (!frame) return setSideNode(side, std::move(node));
  const Qt::Orientation across = acrossSide(side);
  // Kept as a raw pointer because node is empty after the move.
  DockNode* placed = node.get();
  DockNode* top = frame->node.get();
  // At the left side h[A,B] becomes h[N,A,B], while v[A,B] is wrapped as h[N,v[A,B]].
  if (top->split && top->orientation == across) {
    node->parent = top;
    top->children.insert(beforeOnSide(side) ? top->children.begin() : top->children.end(), std::move(node));
    return placed;
  }
  auto split = makeSplit(across);
  std::unique_ptr<DockNode> old = std::move(frame->node);
  old->parent = split.get();
  node->parent = split.get();
  if (beforeOnSide(side)) {
    split->children.push_back(std::move(node));
    split->children.push_back(std::move(old));
  } else {
    split->children.push_back(std::move(old));
    split->children.push_back(std::move(node));
  }
  split->parent = nullptr;
  frame->node = std::move(split);
  return placed;
}

DockNode* DockingLayout::dockBeside(std::unique_ptr<DockNode> node, DockNode* neighbour, DockSide side) {
  const Qt::Orientation across = acrossSide(side);
  DockNode* placed = node.get();
  DockNode* p = neighbour->parent;
  // The neighbour's row already runs the right way: docking N to the right of A turns h[A,B] into
  // h[A,N,B].
  if (p && p->orientation == across) {
    auto it = std::find_if(p->children.begin(), p->children.end(), [neighbour](const auto& c) { return c.get() == neighbour; });
    // insert places in front of the iterator, so Right and Bottom step past the neighbour first.
    if (!beforeOnSide(side)) ++it;
    node->parent = p;
    p->children.insert(it, std::move(node));
    return placed;
  }
  std::unique_ptr<DockNode>& slot = slotOf(neighbour);
  auto split = makeSplit(across);
  std::unique_ptr<DockNode> old = std::move(slot);
  old->parent = split.get();
  node->parent = split.get();
  if (beforeOnSide(side)) {
    split->children.push_back(std::move(node));
    split->children.push_back(std::move(old));
  } else {
    split->children.push_back(std::move(old));
    split->children.push_back(std::move(node));
  }
  // p was read before the move; the neighbour's own parent is the new split by now.
  placeInSlot(slot, p, std::move(split));
  return placed;
}

DockNode* DockingLayout::addFloating(std::unique_ptr<DockNode> node, const QRect& rect) {
  auto frame = std::make_unique<DockFrame>();
  frame->floating = true;
  frame->rect = rect;
  node->parent = nullptr;
  frame->node = std::move(node);
  DockNode* placed = frame->node.get();
  m_frames.push_back(std::move(frame));
  return placed;
}

std::unique_ptr<DockNode> DockingLayout::take(DockNode* node) {
  if (DockNode* p = node->parent) {
    auto it = std::find_if(p->children.begin(), p->children.end(), [node](const auto& c) { return c.get() == node; });
    std::unique_ptr<DockNode> taken = std::move(*it);
    p->children.erase(it);
    taken->parent = nullptr;
    if (p->children.size() == 1) {
      // The split gives way to its last child.
      std::unique_ptr<DockNode> only = std::move(p->children.front());
      // The child was moved out beforehand, because deleting the split deletes whatever it still
      // owns.
      p->children.clear();
      DockNode* grand = p->parent;
      // Taking B from h[A,v[B,h[C,D]]] leaves v with h[C,D] alone, and the result is h[A,C,D].
      if (grand && only->split && only->orientation == grand->orientation) {
        // Same direction as the parent: the grandchildren join the parent's row.
        auto pos = std::find_if(grand->children.begin(), grand->children.end(), [p](const auto& c) { return c.get() == p; });
        // Kept as an index because the erase and the inserts invalidate iterators.
        auto index = pos - grand->children.begin();
        grand->children.erase(pos);  // deletes the split
        for (auto& c : only->children) {
          c->parent = grand;
          grand->children.insert(grand->children.begin() + index++, std::move(c));
        }
      } else {
        placeInSlot(slotOf(p), grand, std::move(only));  // deletes the split
      }
    } else if (p->children.empty()) {
      // The split held nothing else, so it is taken out in turn and destroyed with the discarded
      // result; this may climb up to the frame.
      take(p);
    }
    return taken;
  }
  auto it = std::find_if(m_frames.begin(), m_frames.end(), [node](const auto& f) { return f->node.get() == node; });
  if (it == m_frames.end()) return nullptr;
  std::unique_ptr<DockNode> taken = std::move((*it)->node);
  m_frames.erase(it);
  return taken;
}

// Works from the leaves up, so a split emptied by its children goes in the same pass: v[h[]]
// vanishes whole. Unlike take, it does not merge a child split into a parent of the same
// direction.
void DockingLayout::prune() {
  std::function<void(std::unique_ptr<DockNode>&)> tidy = [&](std::unique_ptr<DockNode>& slot) {
    DockNode* n = slot.get();
    if (!n->split) return;
    for (auto& c : n->children) tidy(c);
    // tidy resets the slots of empty child splits, and those nulls must go before the children are
    // counted.
    std::erase_if(n->children, [](const auto& c) { return !c; });
    if (n->children.empty()) {
      slot.reset();
    } else if (n->children.size() == 1) {
      std::unique_ptr<DockNode> only = std::move(n->children.front());
      // Read while n is alive; the assignment to slot below destroys it.
      only->parent = n->parent;
      slot = std::move(only);
    }
  };
  for (auto& f : m_frames)
    if (f->node) tidy(f->node);
  std::erase_if(m_frames, [](const auto& f) { return !f->node; });
}

}  // namespace qx::ui
