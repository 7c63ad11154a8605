/*
 * Copies work on one shared state object, so nextNode() through one copy moves the position for
 * the others, while item() and the iterators leave it alone.
 */
#include "platform/xml/NodeList.h"

namespace qx::xml {

NodeList::NodeList() : s_(std::make_shared<State>()) {}

NodeList::NodeList(std::vector<Node> nodes) : s_(std::make_shared<State>()) { s_->nodes = std::move(nodes); }

int NodeList::length() const { return int(s_->nodes.size()); }

Node NodeList::item(int index) const {
  if (index < 0 || std::size_t(index) >= s_->nodes.size()) return {};
  return s_->nodes[std::size_t(index)];
}

Node NodeList::nextNode() {
  // The position stops at the list size, so further calls keep returning an empty node until
  // reset().
  if (s_->position >= s_->nodes.size()) return {};
  return s_->nodes[s_->position++];
}

void NodeList::reset() { s_->position = 0; }

std::vector<Node>::const_iterator NodeList::begin() const { return s_->nodes.cbegin(); }
std::vector<Node>::const_iterator NodeList::end() const { return s_->nodes.cend(); }

}  // namespace qx::xml
