#pragma once
// What the HistoryFilter tests share: a filter created by ProgID as clients create it, the
// attribute texts of its document read back with XPath, and fakes of the open encyclopedia
// (workspaces and their tree) and of the services engine's active change request.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/tests/MainTestSupport.h"

#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/DateTime.h"
#include "platform/xml/Document.h"

#include <QString>

namespace qx::main::test {

class WorkspaceEncyclopedia : public Encyclopedia {
  Q_OBJECT
 public:
  bool workspaces = true;
  QString tree;
  Q_INVOKABLE bool IsEncyWorkspaceEnabled() override { return workspaces; }
  Q_INVOKABLE QString GetWorkspaceTree() override { return tree; }
};

// GetActiveCR: the result 0 with the change request when there is one, else 1.
class ActiveRequestServices : public qx::com::Object {
  Q_OBJECT
 public:
  QString active;
  Q_INVOKABLE qint32 GetActiveCR(QString& cr) {
    cr = active;
    return active.isEmpty() ? 1 : 0;
  }
};

class HistoryFilterTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    objectModelState().gApplication = qx::com::makePtr<Application>(nullptr);
    objectModelState().gEncyclopedia = ency;
    state().gServicesEngine = services;
    filter = qx::com::createObject(QStringLiteral("QXModeler.HistoryFilter"));
  }
  void TearDown() override {
    qx::vb::setClockForTesting({});
    filter.reset();
    MainTest::TearDown();
  }

  // The text of a filter's attribute in the filter's document ("<missing>" when absent).
  QString attr(const QString& filterName, const QString& attribute) const {
    qx::xml::Document document = qx::xml::Document::create();
    if (!document.loadXML(qx::com::get(filter, "xml").toString())) return QStringLiteral("<no document>");
    const qx::xml::Node element =
        document.selectSingleNode(QStringLiteral("//Filter[@Name='%1']").arg(filterName));
    if (element.isNull() || !element.hasAttribute(attribute)) return QStringLiteral("<missing>");
    return element.getAttribute(attribute);
  }

  static void setClock(const QDateTime& now) {
    qx::vb::setClockForTesting([now] { return now; });
  }

  qx::com::Ptr<WorkspaceEncyclopedia> ency = qx::com::makePtr<WorkspaceEncyclopedia>();
  qx::com::Ptr<ActiveRequestServices> services = qx::com::makePtr<ActiveRequestServices>();
  qx::com::Ptr<qx::com::Object> filter;
};

}  // namespace qx::main::test
