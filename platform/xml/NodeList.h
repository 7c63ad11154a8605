#pragma once
// An ordered list of nodes (child lists, selections): counted, indexed and walked, either
// with a range-for or with nextNode() and its own position. Copies share the list and its
// position. The list is a snapshot: later tree changes do not change it.
#include "platform/xml/Node.h"

#include <memory>
#include <vector>

namespace qx::xml {

class NodeList {
 public:
  NodeList();
  explicit NodeList(std::vector<Node> nodes);

  int length() const;
  Node item(int index) const;  // empty outside 0 .. length - 1
  Node nextNode();             // the node at the position, then moves on; empty at the end
  void reset();                // back to the first node

  std::vector<Node>::const_iterator begin() const;
  std::vector<Node>::const_iterator end() const;

 private:
  struct State {
    std::vector<Node> nodes;
    std::size_t position = 0;
  };
  std::shared_ptr<State> s_;
};

}  // namespace qx::xml
