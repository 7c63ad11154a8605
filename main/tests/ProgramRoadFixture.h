#pragma once
// The program's road in this process, as its user walks it: the process entry with every start-up
// phase and the program's own services, the real engine libraries registered from the build, and
// a copy of the sample encyclopedia. Message boxes are answered with their default button and
// kept; every modal dialog goes to the script of its object name (others are closed and noted).
// A test runs the program with Main({}) once per process; it includes the header of its build
// paths (QX_PROGRAM, QX_SAMPLE) before this one.
#include "main/Registration.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/FQXMain.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/ProgramServices.h"

#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/engine/controls/TreeBrowserModel.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <iostream>
#include <string>

namespace qx::main::test {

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

inline QString plain(QString text) { return text.section(u'\t', 0, 0).remove(u'&'); }

// The action at a path of the menu bar's menus, by the texts shown (without "&" and shortcut):
// {"Diagram", "Align", "Align Left"}; null when there is none.
inline QAction* menuItem(QMainWindow* window, const QStringList& path) {
  QList<QAction*> actions = window->menuBar()->actions();
  QAction* found = nullptr;
  for (const QString& text : path) {
    found = nullptr;
    for (QAction* a : actions)
      if (plain(a->text()) == text) found = a;
    if (!found) return nullptr;
    if (QMenu* menu = found->menu()) {
      emit menu->aboutToShow();  // popups are brought up to date as they open
      actions = menu->actions();
    }
  }
  return found;
}

// The action of a menu of the menu bar, by the texts shown.
inline QAction* menuAction(QMainWindow* window, const QString& menuTitle, const QString& text) {
  return menuItem(window, {menuTitle, text});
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

inline void settle(int ms = 50) {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(ms / 5);
  }
}

class ProgramRoadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const QStringList failures =
        registerInstallation(QString::fromUtf8(QX_PROGRAM), UiMarkers::Full);
    ASSERT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    QFile::remove(sample);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(QX_SAMPLE), sample));
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallProgramServices();
    // Message boxes are answered with their default button, and kept for the checks.
    qx::win::MessageBoxService::setPresenter([this](const qx::win::MessageBoxRequest& r) {
      messages << r.text;
      std::cerr << "message box: " << r.text.toStdString() << std::endl;
      return qx::win::messageBoxDefaultAnswer(r.style);
    });
    // Every modal dialog goes to the script of its name; others are closed and noted.
    armDialogs();
  }

  // As the process entry does after its event loop: no window outlives the run, and the
  // scripts that refer to this fixture go with it.
  void TearDown() override {
    qx::ui::clearModalHandlers();
    ReleaseWindowsBeforeExit();
    qx::win::MessageBoxService::setPresenter({});
  }

  void armDialogs() {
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

  // The first diagram of the open encyclopedia that holds symbols; 0 when there is none.
  static qint32 diagramWithSymbols() {
    engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
    if (!ency) return 0;
    for (const qint32 d : ency->store().find(engine::ItemFilter{1, 0, {}, 0}))
      if (!ency->store().symbolsOf(d).isEmpty()) return d;
    return 0;
  }

  QString sample;
  QStringList messages;
  QStringList dialogs;
  QMap<QString, std::function<void(QDialog*)>> script;
};

}  // namespace qx::main::test
