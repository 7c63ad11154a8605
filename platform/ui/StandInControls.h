#pragma once
// Stand-ins for the outside user controls the program hosts by ProgID (UserControls.h): the
// browsers and framework controls docked by QXUI.ShowGeneric, the picture browser and the Vox
// editors control of the external diagram windows. The shell only creates, places and returns
// them; they are registered when this library loads, with the library's own matrix grid
// (MatrixGrid.h) and external diagram editor (VoxEditor.h) under their ProgIDs.
#include <QString>
#include <QVariant>
#include <QWidget>

namespace qx::ui {

inline constexpr const char* kMatrixBrowserProgId = "qxmatrixbrowser.uctMatrixBrowser";
inline constexpr const char* kFrameworkViewerProgId = "FrameworkViewer.framework";
inline constexpr const char* kFrameworkEditorProgId = "FrameworkEditor.uctframework";
inline constexpr const char* kMenuBrowserProgId = "qxmenubrowser.uctMenuBrowser";
inline constexpr const char* kPictureBrowserProgId = "QXCSInteropUserControls.PicBrowse";
inline constexpr const char* kStartupBrowserProgId = "qxstartupbrowser.browser";
inline constexpr const char* kMatrixGridProgId = "QXMatrix2.MatrixGridMDM";
inline constexpr const char* kVoxEditorsProgId = "Vantorin.VoxEditorsActiveXCtrl.1v3";

// An empty user control, known by its ProgID.
class StandInUserControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString ProgID READ progId)

 public:
  StandInUserControl(const QString& progId, QWidget* parent);
  QString progId() const { return m_progId; }

 private:
  QString m_progId;
};

// Registers the stand-ins (again); done once when the library loads.
void registerStandInControls();

}  // namespace qx::ui
