/*
 * Creates utilities objects by ProgID and brings an exception of whatever type to one message box.
 * CallUtilitiesObject, in the header, gets its object here; when its body raises, it goes through
 * ReportCurrentException, which ends in ReportComError.
 */
#include "native/files/UtilitiesClasses.h"

#include "native/files/LibraryAccess.h"

#include "platform/com/ClassRegistry.h"
#include "platform/win/MessageBox.h"

#include <new>

namespace qx::native {

qx::com::Ptr<qx::com::Object> CreateUtilitiesObject(const char* progId) {
  try {
    return qx::com::tryCreateObject(QString::fromLatin1(progId));
  } catch (...) {
    // A creation that fails is a class that cannot be created: no message.
    return nullptr;
  }
}

void ReportComError(const qx::com::ComError& error) {
  if (libraryAccess().quiet()) return;
  qx::win::MsgBox(error.description(), qx::win::vbCritical);
}

void ReportCurrentException() {
  try {
    // Rethrown so that the handlers below can sort it by type; with no exception being handled,
    // this would call std::terminate.
    throw;
  } catch (const qx::com::ComError& e) {
    ReportComError(e);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this handler must stay ahead of the next one.
    ReportComError(qx::com::ComError(qx::com::OutOfMemory));
  } catch (const std::exception& e) {
    ReportComError(qx::com::ComError(qx::com::AutomationError, QString::fromLocal8Bit(e.what())));
  } catch (...) {
    ReportComError(qx::com::ComError(qx::com::AutomationError));
  }
}

}  // namespace qx::native
