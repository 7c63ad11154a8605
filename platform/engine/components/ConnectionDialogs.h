#pragma once
// What the engine's login, open-encyclopedia and workspace components ask of the user, behind
// one seam. The program installs the windowed dialogs (WindowedConnectionDialogs.h); without
// them (tests, quiet runs) the quiet ones answer: they take what needs no user (an initial
// location the caller asked to be taken without asking, the offered workspace) and
// cancel everything else.
#include "platform/engine/ModelTypes.h"

#include <QList>
#include <QString>

#include <memory>

namespace qx::engine {

struct LoginDialogRequest {
  bool auditIdRequired = true;    // the user types the audit id (else it is shown, fixed)
  bool passwordRequired = false;  // the user must type a password
  QString auditId;                // in: the audit id offered; out: the one entered
  QString password;               // out
  QString newPassword;            // out: empty unless the user sets a new password
};

// Results of the open dialog.
enum OpenEncyChoice : qint32 { kOpenEncyCancel = 0, kOpenEncyExisting = 1, kOpenEncyCreate = 2 };

// Bits of the open dialog's flags word. Any of the three low bits asks the user; without them
// an initial location that names an encyclopedia is answered at once, unseen (a reopen).
// The other bits (16 dBase files allowed, 128 the second Oracle version, 256 always set) name
// kinds of encyclopedia this engine does not have; they change nothing.
inline constexpr qint32 kOpenEncyAskUser = 7;

struct OpenEncyDialogRequest {
  // A location ("QXDB3=...", "UDL=...|...", with or without "ConnectionName=...|"), an
  // encyclopedia file, a data-link file, or a folder to start browsing in.
  QString initialLocation;
  qint32 flags = 0;
  QString location;          // out
  qint32 version = 0;             // out: the kind of the chosen encyclopedia
  qint32 updateSettings = 0;      // out
  qint32 newPublicEnterprise = 0; // out
};

// What the merge dialog shows and answers: the workspace whose changes go (A), the one that
// takes them (B), the merge's name, whether the merge works on clones of A and B that take
// their places afterwards, and whether B is opened after the merge.
struct MergeDialogRequest {
  QString caption;
  qint32 workspaceA = 0, workspaceB = 0;  // in: offered; out: chosen (A and B differ)
  QString mergeName;
  bool cloneMode = false;
  bool switchToB = true;
  // The merge name, clone mode and switch are offered (a merge started in the history pane);
  // without them the dialog chooses A and B only.
  bool offerOptions = true;
};

// An item both sides of a merge changed since they parted, with different results: what the
// user settles before the merge. Each differing value is shown as A and B have it; a side
// that deleted the item has none.
struct MergeConflict {
  qint32 itemClass = 0, type = 0, ddId = 0;
  QString typeName, name;
  bool deletedInA = false, deletedInB = false;
  struct Value {
    QString property, inA, inB;
  };
  QList<Value> values;
  bool keepA = false;  // out: A's side is taken into B (else B keeps its own)
};

class ConnectionDialogs {
 public:
  virtual ~ConnectionDialogs() = default;
  // True when the user confirmed.
  virtual bool login(LoginDialogRequest& request) = 0;
  // kOpenEncyExisting or kOpenEncyCreate with the location, or kOpenEncyCancel.
  virtual qint32 openEncyclopedia(OpenEncyDialogRequest& request) = 0;
  // One of the workspaces of an encyclopedia (*workspaceId in: the one offered; out: the
  // choice); false when the user cancelled.
  virtual bool chooseWorkspace(const QString& auditId, const QList<Workspace>& workspaces, qint32* workspaceId) = 0;
  // The merge dialog over the workspaces of an encyclopedia; false when the user cancelled.
  // Without a user (the quiet dialogs) it cancels.
  virtual bool chooseMerge(const QList<Workspace>& workspaces, MergeDialogRequest& request);
  // The conflicts of a merge from workspace A into B, each with both sides' values, for the
  // user to say per item which side to keep (keepA); false when the user cancelled the merge.
  // Without a user (the quiet dialogs) B keeps its own side of every conflict.
  virtual bool resolveConflicts(const QString& nameA, const QString& nameB, QList<MergeConflict>& conflicts);
  // The workspaces of the open encyclopedia for the user to manage (new workspaces below one,
  // baseline marks made and taken back, deletion); returns when the user closes it. Without a
  // user (the quiet dialogs) nothing happens.
  virtual void manageWorkspaces(const QString& auditId);
};

class QuietConnectionDialogs : public ConnectionDialogs {
 public:
  bool login(LoginDialogRequest& request) override;
  qint32 openEncyclopedia(OpenEncyDialogRequest& request) override;
  bool chooseWorkspace(const QString& auditId, const QList<Workspace>& workspaces, qint32* workspaceId) override;
};

// Installs the dialogs (null: the quiet ones); returns those installed before.
std::shared_ptr<ConnectionDialogs> setConnectionDialogs(std::shared_ptr<ConnectionDialogs> dialogs);
ConnectionDialogs& connectionDialogs();

}  // namespace qx::engine
