/*
 * Keeps libxml2 trees alive while handles point into them, and edits them without leaving dangling
 * namespace pointers. acquire() gives a node one shared Anchor, counts it in the tree's TreeInfo
 * and takes a reference on the DocCore; release() undoes this and frees detached subtrees and
 * replaced trees that nothing refers to any more. insertChild() checks first, then detaches,
 * adopts and links. A document's _private holds its TreeInfo, so a tree must go through
 * installTree() before its nodes are anchored.
 */
#include "platform/xml/detail/Core.h"

#include "platform/xml/detail/Library.h"

#include <libxml/valid.h>

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace qx::xml::detail {

namespace {

// A document's _private is taken by its TreeInfo, so its anchor lies in docAnchor; other nodes
// keep theirs in _private itself.
Anchor* getAnchor(xmlNodePtr n) {
  if (isDocNode(n)) {
    TreeInfo* t = treeOf(reinterpret_cast<xmlDocPtr>(n));
    return t ? t->docAnchor : nullptr;
  }
  return static_cast<Anchor*>(n->_private);
}

void setAnchor(xmlNodePtr n, Anchor* a) {
  if (isDocNode(n))
    treeOf(reinterpret_cast<xmlDocPtr>(n))->docAnchor = a;
  else
    n->_private = a;
}

// Tells whether a handle points to root or anything below it; such a subtree must not be freed.
bool hasAnchors(xmlNodePtr root) {
  bool found = false;
  walk(root, [&](xmlNodePtr n) {
    if (!found && getAnchor(n)) found = true;
  });
  return found;
}

void freeDetached(xmlNodePtr n) {
  if (n->type == XML_ATTRIBUTE_NODE)
    xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
  else
    xmlFreeNode(n);
}

// Namespaces in the stash hang on no element, so xmlFreeDoc() does not reach them and they are
// freed by hand. The TreeInfo is fetched first because the document is gone by then.
void freeTree(xmlDocPtr d) {
  TreeInfo* t = treeOf(d);
  d->_private = nullptr;
  xmlFreeDoc(d);
  for (xmlNsPtr ns : t->stash) xmlFreeNs(ns);
  delete t;
}

// Does nothing for a tree that is not on the retired list, so the core's current tree cannot be
// freed this way.
void freeRetiredTree(DocCore* core, xmlDocPtr d) {
  for (auto it = core->retired.begin(); it != core->retired.end(); ++it)
    if (*it == d) {
      core->retired.erase(it);
      freeTree(d);
      return;
    }
}

xmlNodePtr rootOf(xmlNodePtr n) {
  while (n->parent) n = n->parent;
  return n;
}

// The xml prefix is bound in every document without a declaration, so the namespace repairs leave
// it alone.
bool isXmlNs(xmlNsPtr ns) { return ns->prefix && xmlStrEqual(ns->prefix, BAD_CAST "xml"); }

// A declaration of href under prefix on el: an existing equal one, a new one, or (when the
// prefix is taken by another namespace on el) a new one under an invented prefix.
xmlNsPtr declareOn(xmlNodePtr el, const xmlChar* href, const xmlChar* prefix) {
  bool clash = false;
  for (xmlNsPtr ns = el->nsDef; ns; ns = ns->next)
    if (xmlStrEqual(ns->prefix, prefix)) {
      if (xmlStrEqual(ns->href, href)) return ns;
      clash = true;
    }
  if (!clash)
    if (xmlNsPtr ns = xmlNewNs(el, href, prefix)) return ns;
  for (int i = 1;; ++i) {
    const QByteArray p = "ns" + QByteArray::number(i);
    // Prefixes in scope from ancestors are avoided as well as those on el, since hiding one could
    // change the meaning of names below. If p is taken on el and ns1 is in scope, the result is
    // ns2.
    bool taken = xmlSearchNs(el->doc, el, xc(p)) != nullptr;
    for (xmlNsPtr ns = el->nsDef; ns && !taken; ns = ns->next) taken = xmlStrEqual(ns->prefix, xc(p));
    if (!taken) return xmlNewNs(el, href, xc(p));
  }
}

// After a subtree left its parent: every namespace its nodes use is declared inside it.
void fixNamespaces(xmlNodePtr root) {
  // The first walk collects the declarations that travel with the subtree; the second redirects
  // references to any others. Without it they would point at declarations of former ancestors,
  // which may be freed earlier.
  std::unordered_set<xmlNsPtr> inside;
  bool any = false;
  walk(root, [&](xmlNodePtr n) {
    if (n->type == XML_ELEMENT_NODE) {
      for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) inside.insert(ns);
      if (n->ns) any = true;
    } else if (n->type == XML_ATTRIBUTE_NODE && reinterpret_cast<xmlAttrPtr>(n)->ns) {
      any = true;
    }
  });
  if (!any) return;
  // Maps an outer namespace to its replacement, so many nodes using it share one new declaration
  // on root.
  std::unordered_map<xmlNsPtr, xmlNsPtr> repl;
  auto fix = [&](xmlNsPtr& ref) {
    if (!ref || inside.count(ref) || isXmlNs(ref)) return;
    auto it = repl.find(ref);
    if (it != repl.end()) {
      ref = it->second;
      return;
    }
    // An element p:b cut from a parent that declares p as urn:x gets its own declaration of p as
    // urn:x, and its reference moves there.
    xmlNsPtr r = declareOn(root, ref->href, ref->prefix);
    repl[ref] = r;
    inside.insert(r);
    ref = r;
  };
  walk(root, [&](xmlNodePtr n) {
    if (n->type == XML_ELEMENT_NODE)
      fix(n->ns);
    else if (n->type == XML_ATTRIBUTE_NODE)
      fix(reinterpret_cast<xmlAttrPtr>(n)->ns);
  });
}

// A detached attribute keeps a private copy of its namespace, owned by its tree.
void fixDetachedAttribute(xmlAttrPtr a) {
  if (!a->ns || isXmlNs(a->ns)) return;
  setDetachedNamespace(a, a->ns->href, a->ns->prefix);
}

// Moves the references below root from one declaration to another, so that the first can be freed.
void repoint(xmlNodePtr root, xmlNsPtr from, xmlNsPtr to) {
  walk(root, [&](xmlNodePtr n) {
    if (n->type == XML_ELEMENT_NODE && n->ns == from)
      n->ns = to;
    else if (n->type == XML_ATTRIBUTE_NODE && reinterpret_cast<xmlAttrPtr>(n)->ns == from)
      reinterpret_cast<xmlAttrPtr>(n)->ns = to;
  });
}

// After el went under parent: declarations on el that repeat one in scope are dropped, and
// an element without namespace under a default namespace declares xmlns="" (so that its
// text reads back the same).
void tidyNamespacesAfterInsert(xmlNodePtr el, xmlNodePtr parent) {
  xmlNsPtr prev = nullptr;
  for (xmlNsPtr ns = el->nsDef; ns;) {
    xmlNsPtr next = ns->next;
    // The search starts at the parent, so it finds what would be in scope if el declared nothing.
    // With p as urn:x on both, the one on el is dropped; with p as urn:y outside, it stays.
    xmlNsPtr outer = xmlSearchNs(el->doc, parent, ns->prefix);
    // An empty default declaration only cancels an outer default, so it is redundant when there is
    // none to cancel.
    const bool emptyDefault = !ns->prefix && (!ns->href || !*ns->href);
    bool redundant;
    if (emptyDefault)
      redundant = !outer || !outer->href || !*outer->href;
    else
      redundant = outer && xmlStrEqual(outer->href, ns->href);
    if (redundant) {
      // References must move before the declaration is freed. Nodes that used an empty default end
      // up with no namespace at all.
      repoint(el, ns, emptyDefault ? nullptr : outer);
      if (prev)
        prev->next = next;
      else
        el->nsDef = next;
      ns->next = nullptr;
      xmlFreeNs(ns);
    } else {
      prev = ns;
    }
    ns = next;
  }
  if (!el->ns) {
    bool ownDefault = false;
    for (xmlNsPtr ns = el->nsDef; ns; ns = ns->next)
      if (!ns->prefix) ownDefault = true;
    if (!ownDefault) {
      // The parent's default namespace would otherwise claim this element when its text is read
      // back.
      xmlNsPtr outer = xmlSearchNs(el->doc, parent, nullptr);
      if (outer && outer->href && *outer->href) xmlNewNs(el, BAD_CAST "", nullptr);
    }
  }
}

// Puts child before ref, or last when ref is null. The child must already be unlinked and belong
// to the same document. xmlAddChild() is not used because it can merge a text node into its
// neighbour and free it, which would break handles to it.
void link(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
  child->parent = parent;
  if (ref) {
    child->next = ref;
    child->prev = ref->prev;
    if (ref->prev)
      ref->prev->next = child;
    else
      parent->children = child;
    ref->prev = child;
  } else {
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
      parent->last->next = child;
    else
      parent->children = child;
    parent->last = child;
  }
}

bool isDeclarationName(xmlNodePtr n) { return n->type == XML_PI_NODE && xmlStrEqual(n->name, BAD_CAST "xml"); }

[[noreturn]] void hierarchy(const char* what) { throw Error(Error::HierarchyRequest, QString::fromUtf8(what)); }

}  // namespace

// The copy stays in the stash until the tree is freed, even if the attribute later gets another
// namespace.
void setDetachedNamespace(xmlAttrPtr attr, const xmlChar* href, const xmlChar* prefix) {
  xmlNsPtr copy = xmlNewNs(nullptr, href, prefix);
  if (!copy) throw std::bad_alloc();
  treeOf(attr->doc)->stash.push_back(copy);
  attr->ns = copy;
}

bool namespaceNeedsEscape(const xmlChar* s) {
  for (; s && *s; ++s)
    if (*s == '&' || *s == '<' || *s == '>' || *s == '\n' || *s == '\r' || *s == '\t') return true;
  return false;
}

// The flag is only ever raised here; a later harmless namespace does not clear it.
void noteNamespace(xmlDocPtr doc, const xmlChar* href) {
  if (namespaceNeedsEscape(href)) treeOf(doc)->unusualNamespaces = true;
}

// A document type that names an external subset counts only if that subset was loaded; after that,
// at least one element declaration is needed in either subset.
bool hasUsableDtd(xmlDocPtr doc) {
  if (!doc->intSubset) return false;
  if ((doc->intSubset->SystemID || doc->intSubset->ExternalID) && !doc->extSubset) return false;
  return doc->intSubset->elements || (doc->extSubset && doc->extSubset->elements);
}

xmlDocPtr newEmptyTree() {
  ensureInitialised();
  xmlDocPtr d = xmlNewDoc(BAD_CAST "1.0");
  if (!d) throw std::bad_alloc();
  return d;
}

DocCore* newCore() {
  auto* core = new DocCore;
  installTree(core, newEmptyTree());
  return core;
}

void retain(DocCore* core) { ++core->refs; }

// An anchor holds a reference on its core, so at zero no handle points into the current or the
// retired trees and they can all be freed.
void release(DocCore* core) {
  if (--core->refs > 0) return;
  for (xmlDocPtr d : core->retired) freeTree(d);
  core->retired.clear();
  if (core->doc) freeTree(core->doc);
  delete core;
}

// The core takes ownership of tree. The previous tree is freed at once, unless anchors still point
// into it; then it waits in retired until the last of them is released or moved away.
void installTree(DocCore* core, xmlDocPtr tree) {
  auto* info = new TreeInfo;
  info->core = core;
  tree->_private = info;
  if (tree->encoding) xmlFree(const_cast<xmlChar*>(tree->encoding));
  // Output is UTF-8; with the encoding set libxml2 writes characters as they are instead of
  // character references.
  tree->encoding = xmlStrdup(BAD_CAST "UTF-8");
  dropIdTables(tree);
  xmlDocPtr old = core->doc;
  // The new tree is in place before the old one is freed or retired, because release() compares
  // with core->doc to recognise replaced trees.
  core->doc = tree;
  if (old) {
    if (treeOf(old)->anchors > 0)
      core->retired.push_back(old);
    else
      freeTree(old);
  }
}

// A node has at most one Anchor. Two handles to the same node give it refs 2, but count as one in
// the tree's anchors and hold one reference on the core.
Anchor* acquire(xmlNodePtr node) {
  if (Anchor* a = getAnchor(node)) {
    ++a->refs;
    return a;
  }
  TreeInfo* t = treeOf(node->doc);
  auto* a = new Anchor{node, t->core, 1};
  setAnchor(node, a);
  ++t->anchors;
  retain(t->core);
  return a;
}

void retain(Anchor* a) { ++a->refs; }

void release(Anchor* a) {
  if (--a->refs > 0) return;
  xmlNodePtr n = a->node;
  DocCore* core = a->core;
  // Read now, because the node may be freed below while its tree is still needed.
  xmlDocPtr d = n->doc;
  setAnchor(n, nullptr);
  delete a;
  TreeInfo* t = treeOf(d);
  --t->anchors;
  // A detached subtree is kept only by its anchors. With handles to an element and to its child,
  // dropping the first frees nothing; dropping the second frees the subtree from its topmost node.
  if (!isDocNode(n)) {
    xmlNodePtr root = rootOf(n);
    if (!isDocNode(root) && !hasAnchors(root)) freeDetached(root);
  }
  // A replaced tree goes with its last anchor; the current tree stays even without anchors.
  if (t->anchors == 0 && d != core->doc) freeRetiredTree(core, d);
  // Must come last, since it may delete the core together with its trees.
  release(core);
}

bool isDeclaration(xmlNodePtr n) { return isDeclarationName(n) && n->parent && isDocNode(n->parent); }

// Only the first child is looked at, the one place where insertChild() lets a declaration stand.
xmlNodePtr declarationOf(xmlDocPtr d) {
  xmlNodePtr first = d->children;
  return first && isDeclaration(first) ? first : nullptr;
}

// Unlinks a node and makes it independent of its old ancestors' namespace declarations. The node
// is not freed: that is left to discard() or to the release of its last anchor.
void detach(xmlNodePtr node) {
  if (!node->parent) return;
  xmlUnlinkNode(node);
  if (node->type == XML_ELEMENT_NODE)
    fixNamespaces(node);
  else if (node->type == XML_ATTRIBUTE_NODE)
    fixDetachedAttribute(reinterpret_cast<xmlAttrPtr>(node));
}

// For a node just taken out of its tree: frees it when no handle points into it, otherwise leaves
// that to release(). A node that still has a parent is left alone.
void discard(xmlNodePtr detached) {
  if (!detached || detached->parent) return;
  if (!hasAnchors(detached)) freeDetached(detached);
}

void removeAllChildren(xmlNodePtr parent) {
  // A child that a handle can still reach is only detached. Either way the first child leaves the
  // list, so the loop ends.
  while (xmlNodePtr c = parent->children) {
    if (hasAnchors(c)) {
      detach(c);
    } else {
      xmlUnlinkNode(c);
      freeDetached(c);
    }
  }
}

void adoptInto(xmlNodePtr node, xmlDocPtr doc) {
  xmlDocPtr src = node->doc;
  if (src == doc) return;
  // The counts change only after the adoption has succeeded, so a raise leaves them as they were.
  std::vector<Anchor*> moved;
  walk(node, [&](xmlNodePtr n) {
    if (Anchor* a = getAnchor(n)) moved.push_back(a);
  });
  if (xmlDOMWrapAdoptNode(nullptr, src, node, doc, nullptr, 0) != 0)
    throw Error(Error::InvalidArgument, QStringLiteral("the node cannot be moved to the other document"));
  dropIdTables(doc);
  TreeInfo* from = treeOf(src);
  TreeInfo* to = treeOf(doc);
  // The flag belongs to a whole tree, so the target takes it over even if the moved nodes are not
  // the reason for it.
  to->unusualNamespaces |= from->unusualNamespaces;
  std::vector<DocCore*> released;
  for (Anchor* a : moved) {
    --from->anchors;
    ++to->anchors;
    // Two trees can share a core, a retired one and the current one; then the anchor's reference
    // on it is already right.
    if (a->core != to->core) {
      retain(to->core);
      released.push_back(a->core);
      a->core = to->core;
    }
  }
  DocCore* srcCore = from->core;
  // When the last anchors have just left a retired tree, no later release() would find it, so it
  // is freed here.
  if (from->anchors == 0 && srcCore->doc != src) freeRetiredTree(srcCore, src);
  // Old cores are released at the end, because the last reference may delete the source core,
  // which the step above still uses.
  for (DocCore* c : released) release(c);
}

// The checks come before the first change, so a refused insertion leaves both trees as they were.
// replacing is a node about to be removed; it does not count as the document's existing root or
// declaration.
void insertChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref, xmlNodePtr replacing) {
  checked(parent);
  checked(child);
  switch (child->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
      break;
    default:
      hierarchy("a node of this type cannot be inserted as a child");
  }
  const bool toDoc = isDocNode(parent);
  if (parent->type == XML_ATTRIBUTE_NODE) {
    if (child->type != XML_TEXT_NODE && child->type != XML_ENTITY_REF_NODE)
      hierarchy("an attribute can only hold text");
  } else if (parent->type != XML_ELEMENT_NODE && !toDoc && parent->type != XML_DOCUMENT_FRAG_NODE) {
    hierarchy("this node cannot have children");
  }
  if (ref && ref->parent != parent) throw Error(Error::NotFound, QStringLiteral("the reference node is not a child of this node"));
  // A node placed before itself is already where it belongs.
  if (ref == child) return;
  // Walks up from parent: an ancestor put below itself would form a loop cut off from the tree.
  for (xmlNodePtr p = parent; p; p = p->parent)
    if (p == child) hierarchy("a node cannot be inserted below itself");
  if (isDeclarationName(child) && !toDoc) hierarchy("the XML declaration can only be the first node of a document");
  if (toDoc) {
    auto* doc = reinterpret_cast<xmlDocPtr>(parent);
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE || child->type == XML_ENTITY_REF_NODE)
      hierarchy("text cannot be put at the top level of a document");
    if (child->type == XML_ELEMENT_NODE) {
      xmlNodePtr root = xmlDocGetRootElement(doc);
      // The root may be the child itself, which is then only moved among the top-level nodes.
      if (root && root != child && root != replacing) hierarchy("a document has only one top-level element");
      if (doc->intSubset && ref)
        for (xmlNodePtr c = ref; c; c = c->next)
          if (c == reinterpret_cast<xmlNodePtr>(doc->intSubset)) hierarchy("the top-level element must follow the document type");
    }
    xmlNodePtr decl = declarationOf(doc);
    if (isDeclarationName(child)) {
      // The declaration must become the first node: ref has to be the current first child, or null
      // in a document without children.
      if ((decl && decl != child && decl != replacing) || (ref != doc->children && !(ref == nullptr && !doc->children)))
        hierarchy("the XML declaration can only be the first node of a document");
    } else if (decl && ref == decl && replacing != decl) {
      hierarchy("nothing can come before the XML declaration");
    }
  }
  // Order matters: detaching gives the child its own namespace declarations before it changes
  // documents, and link() expects a node without old neighbours.
  if (child->parent) detach(child);
  if (child->doc != parent->doc) adoptInto(child, parent->doc);
  link(parent, child, ref);
  if (child->type == XML_ELEMENT_NODE && parent->type == XML_ELEMENT_NODE) tidyNamespacesAfterInsert(child, parent);
}

QByteArray qualifiedName(xmlNodePtr n) {
  const xmlChar* prefix = nullptr;
  if (n->type == XML_ELEMENT_NODE && n->ns)
    prefix = n->ns->prefix;
  else if (n->type == XML_ATTRIBUTE_NODE && reinterpret_cast<xmlAttrPtr>(n)->ns)
    prefix = reinterpret_cast<xmlAttrPtr>(n)->ns->prefix;
  QByteArray name(reinterpret_cast<const char*>(n->name ? n->name : BAD_CAST ""));
  if (prefix) return QByteArray(reinterpret_cast<const char*>(prefix)) + ':' + name;
  return name;
}

namespace {

// Whether UTF-16 text equals UTF-8 bytes; ASCII is compared in place, anything else decoded
// as it goes (no copy either way).
bool sameText(QStringView text, const xmlChar* utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : BAD_CAST "");
  for (qsizetype i = 0; i < text.size(); ++i, ++p) {
    const char16_t c = text[i].unicode();
    // The first character outside ASCII on either side hands the rest to a decoding comparison.
    // What came before was ASCII, one byte per character, so both positions still match.
    if (c >= 0x80 || *p >= 0x80)
      return QtPrivate::compareStrings(text.sliced(i), QUtf8StringView(reinterpret_cast<const char*>(p))) == 0;
    if (c != *p) return false;
  }
  // Catches a text that is only the beginning of the bytes, such as "ab" against "abc".
  return *p == 0;
}

bool sameText(QByteArrayView text, const xmlChar* utf8) {
  const auto* p = reinterpret_cast<const char*>(utf8 ? utf8 : BAD_CAST "");
  const std::size_t n = std::strlen(p);
  return std::size_t(text.size()) == n && std::memcmp(text.data(), p, n) == 0;
}

const xmlChar* prefixOf(xmlNodePtr n) {
  if (n->type == XML_ELEMENT_NODE && n->ns) return n->ns->prefix;
  if (n->type == XML_ATTRIBUTE_NODE && reinterpret_cast<xmlAttrPtr>(n)->ns)
    return reinterpret_cast<xmlAttrPtr>(n)->ns->prefix;
  return nullptr;
}

// Whether qname is n's qualified name (prefix:name), compared where the names lie. A prefix
// holds no colon, so a prefixed name is the part of qname before its first colon.
template <typename View>
bool hasQualifiedNameOf(xmlNodePtr n, View qname) {
  const xmlChar* prefix = prefixOf(n);
  if (!prefix) return sameText(qname, n->name);
  const qsizetype colon = qname.indexOf(std::remove_const_t<typename View::value_type>(u':'));
  // For p:a the colon is at 1, so the first character is compared with the prefix and the part
  // from 2 with the local name.
  return colon >= 0 && sameText(qname.first(colon), prefix) && sameText(qname.sliced(colon + 1), n->name);
}

// Matches the name as written, prefix included, not the namespace behind it; setAttributeNode()
// compares by namespace instead.
template <typename View>
xmlAttrPtr findAttributeOf(xmlNodePtr element, View qname) {
  for (xmlAttrPtr a = element->properties; a; a = a->next)
    if (hasQualifiedNameOf(reinterpret_cast<xmlNodePtr>(a), qname)) return a;
  return nullptr;
}

}  // namespace

bool hasQualifiedName(xmlNodePtr n, QStringView qname) { return hasQualifiedNameOf(n, qname); }

xmlAttrPtr findAttribute(xmlNodePtr element, QByteArrayView qname) { return findAttributeOf(element, qname); }

xmlAttrPtr findAttribute(xmlNodePtr element, QStringView qname) { return findAttributeOf(element, qname); }

QString attributeValue(xmlAttrPtr attr) {
  // The usual attribute holds one text node: its text is read straight into the QString.
  const xmlNodePtr c = attr->children;
  // An attribute without children has an empty value, returned as an empty but not null string.
  if (!c) return QStringLiteral("");
  if (!c->next && (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE))
    return c->content && *c->content ? toQString(c->content) : QStringLiteral("");
  // Several children, or an entity reference, are joined by libxml2 into a new string that has to
  // be freed here.
  xmlChar* joined = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
  QString r = joined ? toQString(joined) : QStringLiteral("");
  if (joined) xmlFree(joined);
  return r;
}

// The value becomes one literal text node, so an ampersand in it is not read as the start of an
// entity. Old text nodes with handles are detached, not freed.
void setAttributeValue(xmlAttrPtr attr, const QByteArray& value) {
  removeAllChildren(reinterpret_cast<xmlNodePtr>(attr));
  if (value.isEmpty()) return;
  xmlNodePtr t = xmlNewDocTextLen(attr->doc, xc(value), int(value.size()));
  if (!t) throw std::bad_alloc();
  link(reinterpret_cast<xmlNodePtr>(attr), t, nullptr);
}

// Returns the attribute that was replaced, now detached and left to the caller, or null when there
// was none.
xmlAttrPtr setAttributeNode(xmlNodePtr element, xmlAttrPtr attr) {
  if (element->type != XML_ELEMENT_NODE) throw Error(Error::WrongNodeType, QStringLiteral("only elements have attributes"));
  if (attr->type != XML_ATTRIBUTE_NODE) throw Error(Error::WrongNodeType, QStringLiteral("the node is not an attribute"));
  if (attr->parent == element) return nullptr;
  if (attr->parent) hierarchy("the attribute belongs to another element");
  if (attr->doc != element->doc) adoptInto(reinterpret_cast<xmlNodePtr>(attr), element->doc);
  if (attr->ns && !isXmlNs(attr->ns)) {
    // Uses a declaration in scope only if both prefix and namespace agree; otherwise the element
    // gets its own, possibly under an invented prefix.
    xmlNsPtr found = xmlSearchNs(element->doc, element, attr->ns->prefix);
    attr->ns = (found && xmlStrEqual(found->href, attr->ns->href)) ? found
                                                                    : declareOn(element, attr->ns->href, attr->ns->prefix);
  }
  xmlAttrPtr old = nullptr;
  for (xmlAttrPtr a = element->properties; a; a = a->next) {
    if (!xmlStrEqual(a->name, attr->name)) continue;
    // Attributes are the same when local name and namespace agree, whatever the prefix: p:a and
    // q:a, both in urn:x, replace each other.
    if ((!a->ns && !attr->ns) || (a->ns && attr->ns && xmlStrEqual(a->ns->href, attr->ns->href))) {
      old = a;
      break;
    }
  }
  attr->parent = element;
  if (old) {
    // The new attribute takes the old one's place in the list, so the order of attributes is kept.
    attr->prev = old->prev;
    attr->next = old->next;
    if (old->prev)
      old->prev->next = attr;
    else
      element->properties = attr;
    if (old->next) old->next->prev = attr;
    old->prev = old->next = nullptr;
    old->parent = nullptr;
    // The old attribute may use a declaration on this element or above it, so it gets its own
    // copy, as in detach().
    fixDetachedAttribute(old);
  } else {
    attr->next = nullptr;
    attr->prev = nullptr;
    if (!element->properties) {
      element->properties = attr;
    } else {
      xmlAttrPtr last = element->properties;
      while (last->next) last = last->next;
      last->next = attr;
      attr->prev = last;
    }
  }
  return old;
}

// Hides the XML declaration node for the lifetime of this object, which the document must outlive.
// Nothing happens without a declaration or when it is keepIf.
DeclarationHider::DeclarationHider(xmlDocPtr doc, xmlNodePtr keepIf) : doc_(doc) {
  xmlNodePtr decl = declarationOf(doc);
  if (!decl || decl == keepIf) return;
  // Out of the child list only; the parent pointer stays so the node never looks detached.
  doc->children = decl->next;
  if (decl->next)
    decl->next->prev = nullptr;
  else
    doc->last = nullptr;
  decl->next = nullptr;
  decl_ = decl;
}

DeclarationHider::~DeclarationHider() {
  if (!decl_) return;
  // The first child is read afresh, since the list may have changed while the declaration was
  // hidden.
  xmlNodePtr first = doc_->children;
  decl_->next = first;
  decl_->prev = nullptr;
  if (first)
    first->prev = decl_;
  else
    doc_->last = decl_;
  doc_->children = decl_;
}

void dropIdTables(xmlDocPtr doc) {
  if (doc->ids) {
    xmlFreeIDTable(static_cast<xmlIDTablePtr>(doc->ids));
    // The pointer is cleared because xmlFreeDoc() would otherwise free the table a second time.
    doc->ids = nullptr;
  }
  if (doc->refs) {
    xmlFreeRefTable(static_cast<xmlRefTablePtr>(doc->refs));
    doc->refs = nullptr;
  }
}

// A private copy of a schema or style sheet document (or of the tree below an element),
// without the XML declaration node, for libraries that keep or change the document.
xmlDocPtr privateDocumentCopy(xmlNodePtr n) {
  xmlDocPtr copy;
  if (isDocNode(n)) {
    copy = xmlCopyDoc(reinterpret_cast<xmlDocPtr>(n), 1);
    if (!copy) throw std::bad_alloc();
  } else if (n->type == XML_ELEMENT_NODE) {
    copy = xmlNewDoc(BAD_CAST "1.0");
    if (!copy) throw std::bad_alloc();
    xmlNodePtr root = xmlDocCopyNode(n, copy, 1);
    if (!root) {
      xmlFreeDoc(copy);
      throw std::bad_alloc();
    }
    xmlDocSetRootElement(copy, root);
    // The URL goes along so that relative imports and includes still resolve beside the original.
    if (n->doc && n->doc->URL) copy->URL = xmlStrdup(n->doc->URL);
  } else {
    throw Error(Error::WrongNodeType, QStringLiteral("a document or an element is needed"));
  }
  // libxml2 writes the declaration itself and does not expect it as a node, so the copy is handed
  // over without one.
  if (xmlNodePtr decl = declarationOf(copy)) {
    xmlUnlinkNode(decl);
    xmlFreeNode(decl);
  }
  return copy;
}

// Returns its argument, so a call can wrap the expression that fetches the node.
xmlNodePtr checked(xmlNodePtr n) {
  if (!n) throw Error(Error::EmptyObject, QStringLiteral("the object is empty"));
  return n;
}

}  // namespace qx::xml::detail
