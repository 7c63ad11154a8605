/*
 * Works on repository definitions that are open by handle, through the calls of
 * HeatMapDefinitions.h. One part reads two filter attributes and tests the current diagram against
 * them. The other rewrites an analytic's Parameters attribute, one name per CRLF-separated entry,
 * so that it names the depiction kind, then opens or creates the matching parameter definition and
 * stores the fill colour there. The caller keeps the analytic open meanwhile and shares its id and
 * open flag by reference, so it learns of a new id or a closed handle.
 */
#include "main/heatmaps/HMMgrRoutines.h"

#include "main/diagram/Diagram.h"
#include "main/heatmaps/HeatMapDefinitions.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"

#include <exception>

namespace qx::main::heatmaps {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The critical region around the creation of a parameter definition.
constexpr qint32 kParameterRegion = 8301;

QString readParameters(qint32 handle) {
  QString list;
  GetAttribute(handle, QStringLiteral("Parameters"), 1024, &list);
  return list;
}

QStringList parameterEntries(qint32 handle) {
  QStringList entries;
  SplitIntoCollection(readParameters(handle), entries, kCrLf);
  return entries;
}

// The attribute is replaced as a whole, so entries must also hold the parameters that are to stay.
// id goes in and out: SaveDefinition changes it once the save succeeds.
void writeParameters(qint32 handle, qint32& id, const QStringList& entries) {
  SetAttribute(handle, QStringLiteral("Parameters"), entries.join(kCrLf));
  SaveDefinition(handle, &id);
}

// Deletes the parameter definition when it can be opened for writing.
void deleteParameter(qint32 id) {
  qint32 handle = -1;
  OpenLockDefinition(true, id, &handle);
  if (handle < 0) return;
  QVariantList args{handle};
  ImfCall("QXDeleteDefinition", args);
}

// Returns a handle, not an id: the engine puts it into the third argument of QXCreateDefinition.
// The encyclopedia lock is taken outside the critical region and given back after it; -1 enters
// the region and 0 leaves it.
qint32 createParameter(const QString& analyticName, const QString& kind) {
  QVariantList none;
  QVariantList enter{-1, kParameterRegion};
  QVariantList leave{0, kParameterRegion};
  QVariantList create{AnalyticParameterName(analyticName, kind), kAnalyticParameterType, 0};
  ImfCall("QXOpenLockEncyclopedia", none);
  ImfCall("QXCriticalRegion", enter);
  ImfCall("QXCreateDefinition", create);
  ImfCall("QXCriticalRegion", leave);
  ImfCall("QXCloseUnlockEncyclopedia", none);
  return create[2].toInt();
}

// Gives the parameter definition open with that handle the fill colour as default value.
void writeDefaultValue(qint32 handle, const Depictions& depictions) {
  // The save needs an id to write back to, but no caller wants it. The handle is closed at the end
  // and must not be used afterwards.
  qint32 id = 0;
  SetAttribute(handle, QStringLiteral("Default Value"), GetDepictionValue(kDepictFillColor, depictions));
  SaveDefinition(handle, &id);
  CloseDefinition(handle);
}

}  // namespace

QString DepictionKindName(qint32 mask) {
  switch (mask) {
    case kDepictIcon: return QStringLiteral("Icon");
    case kDepictFillColor: return QStringLiteral("Color");
    case kDepictFont: return QStringLiteral("Font");
    case kDepictPen: return QStringLiteral("Pen");
    case kDepictSelect: return QStringLiteral("Select");
    default: return QString();
  }
}

QString StripQuotes(const QString& name) { return QString(name).remove(u'"'); }

// Only name loses its quotes; the parts are compared whole, with case and spaces. A quoted "A B"
// is found in A B;C, while C is not found in A B; C because that part starts with a space.
bool IsNameInList(const QString& name, const QString& list) {
  return list.split(u';').contains(StripQuotes(name));
}

bool MatchesDiagramFilter(qint32 handle) {
  try {
    QString property, values;
    // A nonzero result counts as "no such attribute", so a filter applies only when both
    // attributes can be read.
    if (GetAttribute(handle, QStringLiteral("Filter Property Name"), 1024, &property) != 0) return true;
    if (GetAttribute(handle, QStringLiteral("Filter Property Values"), 1024, &values) != 0) return true;
    // A filter property left empty is no filter either.
    if (property.isEmpty()) return true;
    const qx::com::Ptr<Application>& app = objectModelState().gApplication;
    const qx::com::ObjectRef encyRef = app ? app->encyclopedia() : qx::com::ObjectRef();
    auto* ency = encyRef.as<Encyclopedia>();
    const qx::com::ObjectRef diagramRef = ency ? ency->GetCurrentDiagram() : qx::com::ObjectRef();
    auto* diagram = diagramRef.as<Diagram>();
    if (!diagram) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    QString first, second;
    // The list may give a diagram type by name or by number, so both are tried. Other properties
    // have a single value and leave second empty.
    if (property.toUpper() == u"QXDIAGRAMTYPE") {
      first = diagram->TypeName();
      second = QString::number(diagram->QXType());
    } else {
      first = diagram->GetProperty(property);
    }
    // A diagram without a value for the property is turned away, even when the list has an empty
    // part, as in A;;B.
    if (first.isEmpty()) return false;
    return IsNameInList(first, values) || (!second.isEmpty() && IsNameInList(second, values));
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("Error in check for filters ") + QString::fromUtf8(e.what()));
    return false;
  }
}

void UpdateAnalyticParameters(const QString& analyticName, qint32& analyticId, qint32 analyticHandle, qint32 mask,
                              Depictions& depictions, bool& analyticOpen) {
  qint32 parameterHandle = -1;
  bool passOn = false;  // failures from writing the default value on reach the caller
  try {
    if (mask == 0) mask = ReadAnalyticDepiction(analyticName, depictions);
    const QString kind = DepictionKindName(mask);
    // No depiction, or several kinds at once: no single parameter to keep in step.
    if (kind.isEmpty()) return;

    const QStringList entries = parameterEntries(analyticHandle);
    bool needsUpdate = true;
    QString replaced = QuoteName(kind);
    // The first colour or icon entry decides. If it is of the other kind and its definition
    // exists, that definition is deleted and the entry marked for replacement; otherwise the list
    // stays as it is. With no such entry needsUpdate stays true and replaced is the kind itself.
    for (const QString& entry : entries) {
      if (kind == u"Icon" && (entry == u"Color" || entry == u"color")) {
        QString name = QStringLiteral("Color");
        qint32 id = FindAnalyticParameter(analyticName, name);
        if (!id) id = FindAnalyticParameter(analyticName, name = QStringLiteral("color"));
        if (id) {
          deleteParameter(id);
          replaced = QuoteName(name);
          break;
        }
      }
      if (kind == u"Color" && entry == u"Icon") {
        if (const qint32 id = FindAnalyticParameter(analyticName, QStringLiteral("Icon"))) {
          deleteParameter(id);
          replaced = QuoteName(QStringLiteral("Icon"));
          break;
        }
      }
      if (entry == u"Color" || entry == u"color" || entry == u"Icon") {
        needsUpdate = false;
        break;
      }
    }

    if (needsUpdate) {
      // The replaced entry becomes the kind; the other parameters keep their places.
      QStringList list;
      bool found = false;
      // With the entries Region and Icon and the kind Color, replaced is Icon and the list becomes
      // Region, Color. With Region alone nothing matches, so found stays false and Color is added
      // further down.
      for (const QString& entry : parameterEntries(analyticHandle)) {
        if (entry == replaced) {
          found = true;
          list << kind;
        } else {
          list << entry;
        }
      }
      writeParameters(analyticHandle, analyticId, list);
      if (const qint32 id = FindAnalyticParameter(analyticName, kind))
        OpenLockDefinition(true, id, &parameterHandle);
      else
        parameterHandle = createParameter(analyticName, kind);
      passOn = true;
      writeDefaultValue(parameterHandle, depictions);
      // A kind that was not in the list is appended only after its definition exists and has its
      // default value, which takes a second write of the list.
      if (!found) {
        list << kind;
        writeParameters(analyticHandle, analyticId, list);
      }
      return;
    }

    // The list already fits, so just the default value is refreshed, in the first definition found
    // in this order.
    for (const char* name : {"Icon", "color", "Color"}) {
      if (const qint32 id = FindAnalyticParameter(analyticName, QString::fromLatin1(name))) {
        OpenLockDefinition(true, id, &parameterHandle);
        writeDefaultValue(parameterHandle, depictions);
        break;
      }
    }
  } catch (const std::exception& e) {
    // The analytic stays open on a rethrow, so closing it is then up to the caller. Otherwise it
    // is closed here, a second failure is swallowed, and the cleared flag keeps the caller from
    // closing the handle again.
    if (passOn) throw;
    WriteHeatMapLog(QString::fromUtf8(e.what()) + QStringLiteral(" -- in UpdateAnalyticParameters "));
    if (analyticOpen) {
      try {
        CloseDefinition(analyticHandle);
      } catch (const std::exception&) {
      }
      analyticOpen = false;
    }
  }
}

}  // namespace qx::main::heatmaps
