/*
 * Lets a caller drive one file manager window through a single object. Init replaces the held
 * window with a new one, and Show, ImportFiles and SetForImagesOnly pass their requests on to it.
 * The window hands picked names, and its reports while hidden, back through the object's setter
 * and Raise methods. Show and ImportFiles need an earlier Init; the two thread-wide flags can be
 * set at any time and are read by the window's code itself.
 */
#include "utils/filemanager/QXFileManager.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/vb/Conversions.h"
#include "utils/filemanager/frmFileManager.h"

namespace qx::utils {

namespace {
// One value per thread, shared by every file manager object and window of the thread.
thread_local bool t_newMode = false;
thread_local bool t_fromBrowseInternal = false;
}  // namespace

bool fileManagerNewMode() { return t_newMode; }
void setFileManagerNewMode(bool on) { t_newMode = on; }
bool fileManagerFromBrowseInternal() { return t_fromBrowseInternal; }

QXFileManager::QXFileManager(QObject* parent) : qx::com::Object(parent) {}

QXFileManager::~QXFileManager() { dropWindow(); }

bool QXFileManager::FromBrowseInternal() const { return t_fromBrowseInternal; }
void QXFileManager::setFromBrowseInternal(bool on) { t_fromBrowseInternal = on; }

void QXFileManager::dropWindow() {
  frmFileManager* w = m_window.data();
  m_window.clear();
  if (!w) return;
  // A window on screen stays until the user closes it; any other goes with the reference.
  if (w->isVisible()) w->setAttribute(Qt::WA_DeleteOnClose);
  else delete w;
}

void QXFileManager::Init(const QString& v_appName, QVariant& r_oConnection, const QString& v_strConnectionString,
                         qint32 v_lngWSID) {
  dropWindow();
  m_window = new frmFileManager;
  m_window->Init(this, v_appName, r_oConnection, v_strConnectionString, v_lngWSID);
}

void QXFileManager::Init_New(const QString& v_appName, QVariant& r_oConnection, const QString& v_strConnectionString,
                             qint32 v_lngWSID) {
  // The mode must be on before Init, because the window's constructor reads it to decide whether
  // the OK, Cancel and file name controls appear.
  setFileManagerNewMode(true);
  Init(v_appName, r_oConnection, v_strConnectionString, v_lngWSID);
}

void QXFileManager::Init_New_noADO(const QString& v_appName, const QString& v_strConnectionString, qint32 v_lngWSID) {
  // With an empty connection the window's store opens its own from the string. A connection the
  // workspace probe puts here is dropped when this local goes.
  QVariant connection;
  qx::com::call(qx::com::ObjectRef(this), "Init_New",
                {v_appName, qx::com::byRef(connection), v_strConnectionString, v_lngWSID});
}

frmFileManager* QXFileManager::requireWindow() const {
  // The window pointer clears itself when the window is deleted, so this error also comes after a
  // window has gone, not just before the first Init.
  if (!m_window) throw qx::com::ComError(91, QString(), QStringLiteral("QXUtils"));
  return m_window.data();
}

void QXFileManager::Show(bool v_blnModal) {
  frmFileManager* w = requireWindow();
  if (v_blnModal) {
    qx::ui::showModal(w);
  } else {
    w->show();
  }
}

void QXFileManager::ImportFiles(QVariant& r_collection) {
  frmFileManager* w = requireWindow();
  // A value that holds no Collection leaves this list empty, and the window is still called with
  // it.
  QVariantList files;
  if (const auto c = qx::com::toPtr<qx::com::Collection>(r_collection)) {
    for (const QVariant& item : c->items()) files << QVariant::fromValue(Import_File{qx::vb::CStr(item), QString()});
  }
  w->BuildMRUMenu();
  w->ImportFiles(files);
}

void QXFileManager::SetForImagesOnly(bool v) {
  if (m_window) m_window->SetForImagesOnly(v);
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QXFileManager, "QXUtils.QXFileManager", qx::utils::kFileManagerClassId)
