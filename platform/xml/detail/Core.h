#pragma once
// Ownership of libxml2 trees behind the DOM handles.
//
// A DocCore is one DOM document: its properties and its current libxml2 tree. Loading
// replaces the tree; an earlier tree whose nodes are still held is kept ("retired") until the
// last of them is released. Every node that a handle refers to carries an Anchor in its
// _private field (the document node keeps it in the tree's TreeInfo): a reference count and a
// reference to the DocCore, so a held node keeps its document alive. Nodes taken out of a tree
// are freed as soon as nothing in their subtree is held; a held subtree stays as a detached
// "orphan" of its libxml2 document until its last handle goes. libxml2 calls that free nodes
// on their own (text merging, content replacement, attribute replacement) are never used on
// trees that may hold anchors.
#include "platform/xml/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <libxml/tree.h>

#include <memory>
#include <utility>
#include <vector>

namespace qx::xml::detail {

struct DocCore;
struct SchemaSet;

struct Anchor {
  xmlNodePtr node;
  DocCore* core;  // counted reference
  int refs;
};

// Kept in xmlDoc::_private of every tree that belongs to a DocCore.
struct TreeInfo {
  DocCore* core = nullptr;
  int anchors = 0;             // anchors on nodes of this tree, detached ones included
  Anchor* docAnchor = nullptr; // anchor of the document node itself
  std::vector<xmlNsPtr> stash; // namespaces of detached attributes (they cannot declare one)
  bool unusualNamespaces = false;  // some namespace name needs escaping when written
};

struct DocCore {
  int refs = 0;
  xmlDocPtr doc = nullptr;
  std::vector<xmlDocPtr> retired;

  bool preserveWhiteSpace = false;
  bool validateOnParse = true;
  bool resolveExternals = false;
  QString selectionLanguage = QStringLiteral("XPath");
  QString selectionNamespaces;
  std::vector<std::pair<QByteArray, QByteArray>> namespaces;  // prefix, URI
  ParseError parseError;
  std::shared_ptr<SchemaSet> schemas;
};

// Document cores.
DocCore* newCore();                        // with a new empty tree; refs 0
void retain(DocCore* core);
void release(DocCore* core);
void installTree(DocCore* core, xmlDocPtr tree);  // makes tree current; takes ownership
xmlDocPtr newEmptyTree();
inline TreeInfo* treeOf(xmlDocPtr d) { return static_cast<TreeInfo*>(d->_private); }
inline DocCore* coreOf(xmlNodePtr n) { return treeOf(n->doc)->core; }

// Anchors.
Anchor* acquire(xmlNodePtr node);          // new or existing anchor, one more reference
void retain(Anchor* a);
void release(Anchor* a);

// Node kinds.
inline bool isDocNode(xmlNodePtr n) { return n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE; }
bool isDeclaration(xmlNodePtr n);          // the XML declaration, kept as PI "xml" first in the document
xmlNodePtr declarationOf(xmlDocPtr d);     // or null

// Visits the node, its attributes with their children, and its descendants, in document
// order. Children of entity references and of the DTD (declarations) are not visited.
template <class F>
void walk(xmlNodePtr root, F&& f) {
  if (!root) return;
  if (root->type == XML_ATTRIBUTE_NODE) {
    f(root);
    for (xmlNodePtr t = root->children; t; t = t->next) f(t);
    return;
  }
  xmlNodePtr cur = root;
  while (cur) {
    f(cur);
    if (cur->type == XML_ELEMENT_NODE)
      for (xmlAttrPtr a = cur->properties; a; a = a->next) {
        f(reinterpret_cast<xmlNodePtr>(a));
        for (xmlNodePtr t = a->children; t; t = t->next) f(t);
      }
    const bool descend = cur->children && (cur->type == XML_ELEMENT_NODE || isDocNode(cur) ||
                                           cur->type == XML_DOCUMENT_FRAG_NODE);
    if (descend) {
      cur = cur->children;
      continue;
    }
    while (cur != root && !cur->next) cur = cur->parent;
    if (cur == root) break;
    cur = cur->next;
  }
}

// Visits the element and its descendant elements in document order.
template <class F>
void walkElements(xmlNodePtr root, F&& f) {
  xmlNodePtr cur = root;
  while (cur) {
    if (cur->type == XML_ELEMENT_NODE) f(cur);
    if (cur->children && (cur->type == XML_ELEMENT_NODE || isDocNode(cur))) {
      cur = cur->children;
      continue;
    }
    while (cur != root && !cur->next) cur = cur->parent;
    if (cur == root) break;
    cur = cur->next;
  }
}

// A namespace name with characters that must be escaped in a declaration (libxml2 writes
// them as they are); trees that get one are marked (TreeInfo::unusualNamespaces).
bool namespaceNeedsEscape(const xmlChar* href);
void noteNamespace(xmlDocPtr doc, const xmlChar* href);

// Tree changes that keep handles valid.
void detach(xmlNodePtr node);              // unlinks from its parent; namespaces made self-contained
void discard(xmlNodePtr detached);         // frees a detached subtree unless something in it is held
void removeAllChildren(xmlNodePtr parent); // detach + discard of every child
// Puts child (from any document, linked or not) under parent before ref (null: at the end).
// Checks what the DOM checks and raises Error::HierarchyRequest / NotFound otherwise;
// replacing is a child about to be taken out (replaceChild), ignored by those checks.
void insertChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref, xmlNodePtr replacing = nullptr);
// Puts an attribute node on an element, replacing one of the same name; returns the replaced
// attribute (detached, possibly freed: only for the caller to hand out) or null.
xmlAttrPtr setAttributeNode(xmlNodePtr element, xmlAttrPtr attr);
void setAttributeValue(xmlAttrPtr attr, const QByteArray& value);
// Gives a detached attribute (a copy, a new one) a namespace of its own.
void setDetachedNamespace(xmlAttrPtr attr, const xmlChar* href, const xmlChar* prefix);
// An element, or a DTD that has declarations to validate against.
bool hasUsableDtd(xmlDocPtr doc);
// The attribute of that qualified name, compared in place (nothing is converted or copied).
xmlAttrPtr findAttribute(xmlNodePtr element, QByteArrayView qname);  // UTF-8
xmlAttrPtr findAttribute(xmlNodePtr element, QStringView qname);
bool hasQualifiedName(xmlNodePtr n, QStringView qname);
// An attribute's value (its text children joined, entity references expanded); an attribute
// without children has the empty, non-null text.
QString attributeValue(xmlAttrPtr attr);
QByteArray qualifiedName(xmlNodePtr n);   // prefix:name of an element or attribute, else name
// Brings a node of another tree into doc (xmlDOMWrapAdoptNode), moving the anchors inside it.
void adoptInto(xmlNodePtr detached, xmlDocPtr doc);

// Temporarily takes the XML declaration node out of the tree (XPath, XSLT and schemas must
// not see it as a processing instruction); puts it back when destroyed.
class DeclarationHider {
 public:
  explicit DeclarationHider(xmlDocPtr doc, xmlNodePtr keepIf = nullptr);
  ~DeclarationHider();
  DeclarationHider(const DeclarationHider&) = delete;
  DeclarationHider& operator=(const DeclarationHider&) = delete;

 private:
  xmlDocPtr doc_;
  xmlNodePtr decl_ = nullptr;
};

// libxml2 keeps ID and IDREF tables with raw attribute pointers; the DOM moves and frees
// attributes freely, so the tables are dropped after every parse, validation and adoption.
void dropIdTables(xmlDocPtr doc);

// A private copy of a document (or of the tree below an element, as a document) without the
// XML declaration node, for libraries that keep or change the document they are given.
xmlDocPtr privateDocumentCopy(xmlNodePtr n);

// Raises Error::EmptyObject when the pointer is null.
xmlNodePtr checked(xmlNodePtr n);

}  // namespace qx::xml::detail
