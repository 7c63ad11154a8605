#pragma once
// The real program in the test's process, as its process entry starts it (every start-up phase,
// the program's own services, the engine libraries of the build), with a copy of the sample
// encyclopedia: message boxes are answered with their default button and kept, modal dialogs go
// to the script of their name (others are rejected and noted), and the helpers a test needs to
// work the main window as a user would (menus, the explorer's tree, the store read as another
// program reads it).
#include "main/Registration.h"
#include "main/tests/ProgramRunFixture.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/ProgramServices.h"
#include "main/objectmodel/AssetDefinitions.h"
#include "main/objectmodel/AssetImport.h"
#include "main/objectmodel/AssetPublishing.h"
#include "main/objectmodel/AutomationServer.h"

#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/engine/controls/TreeBrowserModel.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/diagram/DiagramPainter.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"
#include "platform/vba/ProjectFile.h"
#include "platform/com/remote/tests/PrivateBus.h"
#include "testsupport/TestEnvironment.h"

#include QX_ROAD_TEST_PATHS

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QXmlStreamReader>
#include <QDragEnterEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMimeData>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <iostream>
#include <optional>

#include <unistd.h>


namespace qx::main::test {

inline const QString kPassword = QStringLiteral("road-password");

// One value read from the encyclopedia's file, through a connection of its own (as another
// program would read it); "" when there is none.
inline QString readStore(const QString& file, const QString& sql) {
  sqlite3* db = nullptr;
  QString value;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

inline QByteArray fileHash(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline std::string menuDump(QMainWindow* window) {
  std::string out;
  for (QAction* top : window->menuBar()->actions()) {
    out += plain(top->text()).toStdString() + ":";
    if (top->menu())
      for (QAction* a : top->menu()->actions())
        out += " [" + plain(a->text()).toStdString() + (a->isEnabled() ? "" : " (off)") + "]";
    out += "\n";
  }
  return out;
}

inline void saveShot(QWidget* w, const QString& name) {
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (!folder.isEmpty()) qx::ui::saveScreenshot(w, QString::fromLocal8Bit(folder) + u'/' + name);
}

class ProgramFixture : public ProgramRunTest {
 protected:
  ProgramFixture() : ProgramRunTest(QX_PROGRAM, QX_SAMPLE) {}

  // Every modal dialog goes to the script of its name; others are closed and noted.
  void armDialogs() override {
    qx::ui::onNextModalDialog([this](QDialog* d) {
      armDialogs();
      dialogs << d->objectName();
      auto it = script.find(d->objectName());
      if (it == script.end() || !it.value()) {
        std::cerr << "dialog without a script: " << d->objectName().toStdString() << " " << d->windowTitle().toStdString()
                  << std::endl;
        d->reject();
        return;
      }
      it.value()(d);
    });
  }

  QMainWindow* mainWindow() const { return qobject_cast<QMainWindow*>(state().gMainForm.data()); }

  // File > Open of a file with a login: the open dialog names the file, the login gives the
  // sample's user and a password.
  void scriptOpen(const QString& file, const QString& password) {
    script[QStringLiteral("frmLogin")] = [password](QDialog* d) {
      d->findChild<QLineEdit*>("auditId")->setText("SAMPLE");
      d->findChild<QLineEdit*>("password")->setText(password);
      d->findChild<QAbstractButton*>("cmdOK")->click();
    };
    // The open dialog names the file once; when it comes back after a refusal, the user
    // cancels it.
    auto shown = std::make_shared<int>(0);
    script[QStringLiteral("frmOpenEncyclopedia")] = [file, shown](QDialog* d) {
      if (++*shown > 1) {
        d->findChild<QAbstractButton*>("cmdCancel")->click();
        return;
      }
      d->findChild<QAbstractButton*>("optFile")->click();
      d->findChild<QLineEdit*>("filePath")->setText(file);
      d->findChild<QAbstractButton*>("cmdOK")->click();
    };
    script[QStringLiteral("frmChooseWorkspace")] = [](QDialog* d) {
      d->findChild<QAbstractButton*>("cmdOK")->click();
    };
  }

  bool fileOpen(const QString& file, const QString& password) {
    scriptOpen(file, password);
    QAction* open = menuAction(mainWindow(), "File", "Open Encyclopedia...");
    if (!open) {
      ADD_FAILURE() << "no File > Open Encyclopedia...\n" << menuDump(mainWindow());
      return false;
    }
    open->trigger();
    settle();
    return true;
  }

  QMainWindow* startWithSample() {
    scriptOpen(sample, kPassword);
    const EntryOutcome start = Main({});
    if (start.endNow) {
      ADD_FAILURE() << "exit code " << start.exitCode;
      return nullptr;
    }
    QMainWindow* window = mainWindow();
    if (!window) return nullptr;
    window->resize(1400, 900);
    window->show();
    settle();
    if (!window->windowTitle().contains("Sample")) {
      ADD_FAILURE() << "the sample is not open: " << window->windowTitle().toStdString();
      return nullptr;
    }
    return window;
  }

  // The classic explorer's tree, the classic explorer opened through the View menu when needed.
  engine::QXTreeBrowser* shownExplorerTree() {
    if (engine::QXTreeBrowser* tree = explorerTree()) return tree;
    if (QAction* classic = menuAction(mainWindow(), "View", "Classic Explorer")) classic->trigger();
    settle(200);
    return explorerTree();
  }

  // The diagram opened as a user opens it: a click and a double-click on it in the explorer's
  // tree (the classic explorer shown when needed), its window maximised; its view, or null.
  engine::DiagramView* openDiagramFromExplorer(qint32 diagramId) {
    engine::QXTreeBrowser* tree = shownExplorerTree();
    if (!tree || !diagramId) return nullptr;
    const QString name = readStore(sample, QStringLiteral("SELECT Name FROM Entity WHERE ddId = %1").arg(diagramId));
    const QModelIndex item = findItem(tree, 1, name);
    if (!item.isValid()) return nullptr;
    tree->view()->scrollTo(item);
    const QPoint at = tree->view()->visualRect(item).center();
    QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
    settle(300);
    QMdiSubWindow* w = mainWindow()->findChild<QMdiArea*>()->activeSubWindow();
    if (!w) return nullptr;
    w->showMaximized();
    settle(100);
    for (engine::DiagramView* v : w->findChildren<engine::DiagramView*>())
      if (v->diagram() && v->diagram()->document.ddId() == diagramId) return v;
    return nullptr;
  }

  engine::QXTreeBrowser* explorerTree() const {
    for (engine::QXTreeBrowser* t : mainWindow()->findChildren<engine::QXTreeBrowser*>())
      if (t->isVisible() && t->isLoaded()) return t;
    return nullptr;
  }

  // Expands the tree's types until an item of that class is found (the first, or the one of
  // that name); invalid when there is none.
  QModelIndex findItem(engine::QXTreeBrowser* tree, qint32 itemClass, const QString& name = {}) {
    engine::TreeBrowserModel* model = tree->model();
    std::function<QModelIndex(const QModelIndex&)> walk = [&](const QModelIndex& parent) -> QModelIndex {
      if (model->canFetchMore(parent)) model->fetchMore(parent);
      for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        const engine::TreeBrowserModel::Node* n = model->node(i);
        if (!n) continue;
        if (n->kind == engine::TreeBrowserModel::Item && n->itemClass == itemClass &&
            (name.isEmpty() || n->name == name))
          return i;
        if (n->kind != engine::TreeBrowserModel::Item) {
          tree->view()->expand(i);
          const QModelIndex found = walk(i);
          if (found.isValid()) return found;
        }
      }
      return {};
    };
    return walk(model->rootIndex());
  }

  struct ClientRun {
    bool ended = false;
    int exitCode = -1;
    QString output, errors;
  };
  // A client program in a process of its own on the private bus. This thread's events go on
  // while it runs: the program (this process) answers it over the bus.
  static ClientRun runClient(const QString& program, const QStringList& arguments, const QString& busAddress) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    client.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
    // Generous: under the sanitizers on a busy machine both processes crawl.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    client.start(program, arguments);
    if (!client.waitForStarted(30000)) return {};
    loop.exec();
    ClientRun run;
    run.ended = client.state() == QProcess::NotRunning;
    if (!run.ended) {
      client.kill();
      client.waitForFinished(10000);
    }
    run.exitCode = client.exitCode();
    run.output = QString::fromUtf8(client.readAllStandardOutput());
    run.errors = QString::fromUtf8(client.readAllStandardError());
    return run;
  }

  // The first diagram of the open encyclopedia that holds symbols; 0 when there is none.
  static qint32 diagramWithSymbols() {
    engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
    if (!ency) return 0;
    for (const qint32 d : ency->store().find(engine::ItemFilter{1, 0, {}, 0}))
      if (!ency->store().symbolsOf(d).isEmpty()) return d;
    return 0;
  }

  QStringList dialogs;
  QMap<QString, std::function<void(QDialog*)>> script;
};

}  // namespace qx::main::test
