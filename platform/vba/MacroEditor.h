#pragma once
// The macro editor window of the host: the project tree (hidden projects left out), the code
// of one module with line numbers and VB colouring, and the immediate pane where Debug.Print
// lines and errors ("Module:line: text") appear; double-clicking an error line opens the
// module at that line. Leaving a module, compiling, running and saving hand the text to the
// module, which reads it again (ProcedureAdd / ProcedureDelete).
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSyntaxHighlighter>

class QTreeWidget;
class QTreeWidgetItem;
class QAction;

namespace qx::vba {

class Host;
class VBProject;
class ProjectItem;

// VB colouring: keywords, comments, strings.
class VbHighlighter : public QSyntaxHighlighter {
 public:
  explicit VbHighlighter(QTextDocument* document);

 protected:
  void highlightBlock(const QString& text) override;
};

// A code view with a line-number margin.
class CodeEdit : public QPlainTextEdit {
 public:
  explicit CodeEdit(QWidget* parent = nullptr);
  int marginWidth() const;
  void paintMargin(QPaintEvent* event);
  // Puts the cursor at the start of a 1-based line.
  void goToLine(int line);
  int currentLine() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* m_margin;
};

class MacroEditor : public QMainWindow {
  Q_OBJECT
 public:
  explicit MacroEditor(Host* host, QWidget* parent = nullptr);
  ~MacroEditor() override;

  // Rebuilds the project tree from the host.
  void refresh();
  void showProjectTree();
  // Shows a module's code (the one shown before is handed its text first).
  void openModule(ProjectItem* item, int line = 0);
  ProjectItem* currentModule() const;
  VBProject* currentProject() const;
  // Hands the shown text to its module.
  void commit();

  // The toolbar's commands (the ones asking for a name or a file take it as an argument).
  // Run: the procedure the cursor is in, else the module's first public Sub without
  // parameters. False when it ended in an error (shown in the immediate pane).
  bool runCurrent();
  void stop();
  bool compile();
  bool save();
  ProjectItem* addModule(int kind);
  void removeModule();
  bool renameModule(const QString& name);
  bool importModule(const QString& path);
  bool exportModule(const QString& path);

  void appendOutput(const QString& line);
  // Opens the module and line an immediate-pane line names; false when it names none.
  bool jumpTo(const QString& line);

  CodeEdit* codeView() const { return m_code; }
  QPlainTextEdit* immediatePane() const { return m_immediate; }
  QTreeWidget* projectTree() const { return m_tree; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void reportError(const std::exception& e);
  void treeItemActivated(QTreeWidgetItem* item);

  Host* m_host;
  QTreeWidget* m_tree;
  QDockWidget* m_treeDock;
  CodeEdit* m_code;
  QPlainTextEdit* m_immediate;
  VbHighlighter* m_highlighter;
  QPointer<ProjectItem> m_current;
  bool m_loading = false;
};

}  // namespace qx::vba
