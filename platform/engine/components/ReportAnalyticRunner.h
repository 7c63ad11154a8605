#pragma once
// The report-analytic runner (ProgID "ReportAnalyticRunner") and the analytic wizard
// (ProgID "QXAnalyticWizard.MainClass") that the heat-map manager creates by name.
//
// The runner applies a report-based analytic to the diagram current in the engine: the symbols
// whose definitions have the analytic's "Filter Property Name" with a value among its
// ";"-separated "Filter Property Values" (without a filter name: every symbol with a
// definition) take the analytic's fill colour, font and pen. Each symbol keeps its earlier look
// in its property "HeatMapEarlierLook <analytic id>" (kept from the first apply until the
// unapply), so that unapplying puts it back. Both answer the number of symbols changed, or
// -999 for an id that is no report-based analytic, -997 without a current diagram, -996 when
// the diagram refuses the change.
#include "platform/com/Object.h"

#include <QString>

namespace qx::engine {

class ReportAnalyticRunner : public qx::com::Object {
  Q_OBJECT
 public:
  enum Result : qint32 { NoReportAnalytic = -999, NoCurrentDiagram = -997, ChangeRefused = -996 };

  Q_INVOKABLE qint32 ApplyReportAnalytic(qint32 analyticId);
  Q_INVOKABLE qint32 UnapplyReportAnalytic(qint32 analyticId);

  // The symbol property that keeps the look a symbol had before the analytic's apply.
  static QString earlierLookProperty(qint32 analyticId);
};

// The analytic wizard: this engine has no wizard to show, so every run counts as cancelled.
class AnalyticWizard : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void SetDgmTypeName(const QString& name) { m_typeName = name; }
  Q_INVOKABLE void RunThisWizard(qint32 mode) { m_mode = mode; }
  Q_INVOKABLE bool GetUserCancelled() const { return true; }

 private:
  QString m_typeName;
  qint32 m_mode = 0;
};

}  // namespace qx::engine
