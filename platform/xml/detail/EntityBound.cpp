#include "platform/xml/detail/EntityBound.h"

#include "platform/xml/detail/Core.h"

#include <libxml/entities.h>

#include <unordered_map>

namespace qx::xml::detail {

namespace {

// Expanded sizes of internal general entities, worked out from their replacement text.
class EntitySizes {
 public:
  EntitySizes(xmlDocPtr doc, qint64 limit) : doc_(doc), limit_(limit) {}

  // Bytes the entity expands to; more than the limit for one that refers to itself or
  // expands too far (no need to know how far).
  qint64 sizeOf(xmlEntityPtr ent, int depth = 0) {
    if (!ent || ent->etype != XML_INTERNAL_GENERAL_ENTITY || !ent->content) return 0;
    const auto known = sizes_.find(ent);
    if (known != sizes_.end()) return known->second;
    if (depth > 40) return limit_ + 1;
    sizes_[ent] = limit_ + 1;  // while it is being worked out: a loop counts as too much
    const xmlChar* s = ent->content;
    qint64 size = 0;
    while (*s && size <= limit_) {
      if (*s != '&') {
        ++size;
        ++s;
        continue;
      }
      const xmlChar* end = s + 1;
      while (*end && *end != ';') ++end;
      if (!*end) {
        size += end - s;
        break;
      }
      if (s[1] == '#') {
        size += 4;  // a character reference: at most four bytes of UTF-8
      } else {
        const QByteArray name(reinterpret_cast<const char*>(s + 1), int(end - s - 1));
        xmlEntityPtr inner = xmlGetDocEntity(doc_, reinterpret_cast<const xmlChar*>(name.constData()));
        if (!inner) inner = xmlGetPredefinedEntity(reinterpret_cast<const xmlChar*>(name.constData()));
        size += inner && inner->etype == XML_INTERNAL_PREDEFINED_ENTITY ? 1 : sizeOf(inner, depth + 1);
      }
      s = end + 1;
    }
    sizes_[ent] = size;
    return size;
  }

 private:
  xmlDocPtr doc_;
  qint64 limit_;
  std::unordered_map<xmlEntityPtr, qint64> sizes_;
};

}  // namespace

qint64 entityExpansionLimit(qint64 sourceSize) { return 8 * sourceSize + (qint64(16) << 20); }

bool entityExpansionFits(xmlDocPtr doc, qint64 limit) {
  if (!doc || (!doc->intSubset && !doc->extSubset)) return true;  // no declarations, nothing to expand
  EntitySizes sizes(doc, limit);
  qint64 total = 0;
  bool fits = true;
  walk(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr n) {
    if (!fits || n->type != XML_ENTITY_REF_NODE) return;
    total += sizes.sizeOf(xmlGetDocEntity(doc, n->name));
    if (total > limit) fits = false;
  });
  return fits;
}

}  // namespace qx::xml::detail
