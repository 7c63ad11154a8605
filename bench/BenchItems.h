#pragma once
// Fills a benchmark's encyclopedia with numbered definitions of type "Entity", each with a
// description, saved in one step.
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include <cstdio>

namespace qx::bench {

inline void addEntities(qx::engine::Encyclopedia& e, int count) {
  qx::engine::Error err;
  const qx::engine::MetaType* entity = e.metamodel().typeByName(3, QStringLiteral("Entity"));
  QList<qx::engine::ItemRecord> records;
  for (int i = 0; i < count; ++i) {
    qx::engine::ItemRecord r;
    if (!e.store().prepareNew(3, entity->number, QStringLiteral("Item %1").arg(i), &r, &err)) break;
    r.properties.set(QStringLiteral("Description"), QStringLiteral("Description of item %1").arg(i));
    records << r;
  }
  if (!e.store().saveAll(records, &err)) std::fprintf(stderr, "save: %s\n", qPrintable(err.message));
}

}  // namespace qx::bench
