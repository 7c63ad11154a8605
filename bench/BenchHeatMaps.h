#pragma once
// What the heat-map benchmarks share: the stand-ins of the components the object model creates
// by class name, qxdesign linked in, the diagram of entity symbols they measure on, and the
// object model started over the engine stand-in as the program starts it.
#include "bench/BenchDiagrams.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/libs/qxdesign.h"

#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace qx::bench::heatmaps {

constexpr qint32 kDiagramType = 2, kEntity = 50, kAnalyticType = 798;

// The file utilities the Encyclopedia creates; nothing of them is used here.
class TempFiles : public qx::com::Object {
  Q_OBJECT
};

// The string table: style names and messages are looked up by id.
class Strings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("text %1").arg(id); }
};

// The utilities' settings: none is set (logging off, defaults everywhere).
class Utilities : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QXGetSetting(const QString&, QVariant& value, qint32, const QString&) {
    value = QString();
    return 0;
  }
};

// qxdesign linked into the benchmark (the program loads it by name from its own folder).
class LinkedQxdesign : public qx::main::QxdesignCalls {
 public:
  qint32 hCreateNewFontInner(const QByteArray& face, qint32 height, qint32 flags, qint32& out, qint32 reserved) override {
    return ::hCreateNewFontInner(face.constData(), height, flags, &out, reserved);
  }
  qint32 iGetTextExtentXY(qint32 dc, qint32 font, const QByteArray& text, qint32 length, qint32& width,
                          qint32& height) override {
    return ::iGetTextExtentXY(dc, font, text.constData(), length, &width, &height);
  }
};

// A new encyclopedia in `dir`, the engine's open one, holding one saved diagram "Large" of
// `count` entities ("Entity <i>", 160 by 110, 50 to a row) and what `addRecords` saves.
// Returns the diagram's id.
inline qint32 openDiagramOfEntities(const QTemporaryDir& dir, int count,
                                    const std::function<void(qx::engine::Encyclopedia&)>& addRecords = {}) {
  constexpr int kColumns = 50;
  return openDiagramOfNodes(
      dir, kDiagramType, QStringLiteral("Large"), kEntity, count, QStringLiteral("Entity"),
      [](int i) { return QRect((i % kColumns) * 220 + 40, (i / kColumns) * 170 + 40, 160, 110); }, addRecords);
}

// The object model over the open encyclopedia: the components it creates by class name (the
// utilities of class `UtilitiesT`), the engines, the program running and an Encyclopedia
// initialised as the current one, with the Application object if `withApplication`.
template <class UtilitiesT = Utilities>
qx::com::Ptr<qx::main::Encyclopedia> startObjectModel(bool withApplication) {
  qx::com::registerClass<TempFiles>(QStringLiteral("QXUtils.QX_File_Utils"), {}, qx::com::Instancing::GlobalMultiUse);
  qx::com::registerClass<UtilitiesT>(QStringLiteral("QXUtils.QXUtilities"), {}, qx::com::Instancing::GlobalMultiUse);
  qx::com::registerClass<Strings>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
  qx::main::state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
  // The metamodel objects create their own engine object by class id, as the program does.
  qx::com::registerClass(QString(), [] { return qx::com::Ptr<qx::com::Object>(new qx::engine::ImfEngine); },
                         QUuid::fromString(QLatin1String(qx::main::kImfEngineClassId)));
  qx::main::state().gAppRunning = true;
  qx::main::state().gServicesEngine = qx::com::makePtr<qx::engine::ServicesEngine>();
  auto ency = qx::com::makePtr<qx::main::Encyclopedia>();
  ency->InitEncyclopedia();
  qx::main::objectModelState().gEncyclopedia = ency;
  if (withApplication) qx::main::objectModelState().gApplication = qx::com::makePtr<qx::main::Application>();
  return ency;
}

// The object model's globals released before the program's statics go.
inline void stopObjectModel() {
  qx::main::objectModelState().gApplication.reset();
  qx::main::objectModelState().gEncyclopedia.reset();
  qx::main::state().gImfEngine.reset();
  qx::main::state().gServicesEngine.reset();
}

// Every line of the heat-map log counted in `lines` and written to stderr.
inline void countLogLines(int& lines) {
  qx::main::heatmaps::setHeatMapLogSink([&lines](const QString& line) {
    ++lines;
    std::fprintf(stderr, "%s\n", qPrintable(line));
  });
}

}  // namespace qx::bench::heatmaps
