#pragma once
// Definitions the heat-map tests save in the repository through the program's IMF engine.
#include "main/heatmaps/HeatMapDefinitions.h"
#include "main/objectmodel/ImfCall.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>

namespace qx::main::test {

using Properties = std::map<QString, QString>;

// A definition created, given its properties and saved; its id.
inline qint32 defineSaved(const QString& name, qint32 type, const Properties& properties) {
  using namespace qx::main::heatmaps;
  QVariantList create{name, type, 0};
  EXPECT_EQ(ImfCall("QXCreateDefinition", create), 0) << name.toStdString();
  const qint32 handle = create[2].toInt();
  for (const auto& [property, value] : properties)
    EXPECT_EQ(SetAttribute(handle, property, value), 0) << property.toStdString();
  qint32 id = 0;
  EXPECT_EQ(SaveDefinition(handle, &id), 0);
  CloseDefinition(handle);
  return id;
}

}  // namespace qx::main::test
