// QXUtilities: pictures, Base64 and explorer icons (PictureBytes.h, ExplorerIcons.h).
#include "utils/general/QXUtilities.h"

#include "utils/pictures/ExplorerIcons.h"
#include "utils/pictures/PictureBytes.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"

namespace qx::utils {

// Converts between picture objects, bytes and Base64 text, and looks up explorer icons by a pair
// of keys. The conversions keep no state here and pass the work to free functions. The icon
// methods share one state object, created by the first lookup: a lookup fills it when it is not
// loaded, and a reset makes the next lookup load again. Read the error text right after the lookup
// it belongs to, since the next lookup clears it.
qx::com::ObjectRef QXUtilities::QX_Util_PictureFromByteArray(const QByteArray& b) { return pictureFromBytes(b); }

qint32 QXUtilities::QX_Util_PictureToByteArray(QByteArray& bBitmap, const qx::com::ObjectRef& pic) {
  // An empty reference gives 0 and leaves bBitmap as it was, so earlier bytes stay in it.
  if (pic.isNothing()) return 0;
  const StdPicture* picture = pic.as<StdPicture>();
  if (!picture) throw qx::com::ComError(qx::com::TypeMismatch);
  bBitmap = pictureFileImage(*picture);
  return qint32(bBitmap.size());
}

QString QXUtilities::QX_Util_EncodeBase64(const QByteArray& arrData) { return encodeBase64(arrData); }

QByteArray QXUtilities::QX_Util_DecodeBase64(const QString& strData) { return decodeBase64(strData); }

// The explorer icons of this object: built at the first lookup, kept until a reset.
class QXUtilities::ExplorerIconState {
 public:
  bool m_blnExplorerIconsLoaded = false;
  qx::com::Ptr<qx::com::Collection> m_colExplorerIcons;
  QString m_strLastExplorerIconError;
};

qx::com::ObjectRef QXUtilities::QX_GetUserSuppliedIconForExplorer(qint32 lngMajorKey, qint32 lngMinorKey,
                                                                  bool& booUserSuppliedExplorerIconsExist) {
  if (!m_explorerIcons) m_explorerIcons = std::make_shared<ExplorerIconState>();
  ExplorerIconState& state = *m_explorerIcons;
  if (!state.m_blnExplorerIconsLoaded) {
    state.m_colExplorerIcons = qx::com::makePtr<qx::com::Collection>();
    // A load reports its own outcome only: no error text of an earlier load stays behind.
    state.m_strLastExplorerIconError.clear();
    UnpackExplorerIcons(*state.m_colExplorerIcons, state.m_strLastExplorerIconError);
    // Set even when the unpacking reported an error, so such a load is not repeated until a reset.
    state.m_blnExplorerIconsLoaded = true;
  } else {
    state.m_strLastExplorerIconError.clear();
  }
  if (state.m_colExplorerIcons->Count() >= 1) {
    booUserSuppliedExplorerIconsExist = true;
    const QString name = explorerIconFileName(lngMajorKey, lngMinorKey);
    // With no icon under this name the result is empty, yet the flag stays true because other
    // icons exist.
    if (!state.m_colExplorerIcons->containsKey(name)) return {};
    return qx::com::toObjectRef(state.m_colExplorerIcons->Item(name));
  }
  booUserSuppliedExplorerIconsExist = false;
  return {};
}

QVariant QXUtilities::QX_ResetExplorerIconsForNewEncy() {
  // Only the flag changes: the old collection and error text remain until the next lookup replaces
  // them.
  if (m_explorerIcons) m_explorerIcons->m_blnExplorerIconsLoaded = false;
  return QVariant();
}

QVariant QXUtilities::QX_GetLastIconForExplorerErrorMsg(QString& strLastIconForExplorerErrorMsg) {
  strLastIconForExplorerErrorMsg = m_explorerIcons ? m_explorerIcons->m_strLastExplorerIconError : QString();
  return QVariant();
}

}  // namespace qx::utils
