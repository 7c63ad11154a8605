#pragma once
// The repository-format status of the open repository and the steps of its conversions to the
// LibNet format (steps 1 to 7) and to the Oracle entity-XML format (steps 1 to 4); step 100 puts
// the stored conversion state back to 0. The conversion dialogs (FConversion.h) call a step
// routine once per step; the object model reads the status bits when it opens a repository.
//
// A step routine asks its dialog whether the run was cancelled and for its window. While a
// step works, the dialog's window leaves the topmost band, so that windows opened by the
// libraries come in front of it.
#include "platform/com/Object.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QWidget;

namespace qx::main {

// What a step needs of the dialog that runs it (FConversion).
class ConversionStepDialog {
 public:
  virtual ~ConversionStepDialog() = default;
  // The user cancelled the run.
  virtual bool StepsCancelled() = 0;
  // Its window; null before it is loaded and once it is gone.
  virtual QWidget* StepsWindow() = 0;
};

// What the steps call outside this module: the libraries qxdbio and qxadoio (bound by name
// at the first call) and the program's object model and services engine. Tests install a
// recording binding with setLibNetCalls.
class LibNetCalls {
 public:
  virtual ~LibNetCalls() = default;
  virtual qint32 QXDBIO_GetControlBlock();
  virtual qint32 ADO_GetEncyStatus(qint32 controlBlock, qint32& status);
  virtual qint32 QXADOIO_SetEncyLibnetStatus(qint32 controlBlock, qint32 value);
  virtual qint32 QXADOIO_SetOraEntityXMLStatus(qint32 controlBlock, qint32 value);
  virtual qint32 ADO_SetLibNetEncySchema(qint32 controlBlock);
  virtual qint32 ADO_SetOraEntityXmlEncySchema(qint32 controlBlock);
  virtual qint32 QXADOIO_ExecuteSQL(qint32 controlBlock, const QByteArray& sql);
  virtual qint32 QXADOIO_Oracle_InsertPropertiesXML(qint32 controlBlock);
  // The metamodel cache file written by the open encyclopedia's MetaModel ("" when not
  // written), and the services engine's status after it was handed the file (its result code
  // when it refused the call).
  virtual QString WriteMetaModelCacheFile();
  virtual qint32 SetMetaModelCacheFile(const QString& path);
  // Encyclopedia.IsEncyWorkspaceEnabled of the open encyclopedia.
  virtual bool IsEncyWorkspaceEnabled();
  // Application.Interface("IQXIMF") of the main Application.
  virtual qx::com::ObjectRef ImfInterface();
};

LibNetCalls& libNetCalls();
// Installs a binding (nullptr: the real calls again); returns the one it replaces.
std::shared_ptr<LibNetCalls> setLibNetCalls(std::shared_ptr<LibNetCalls> calls);

// True when ADO_GetEncyStatus answers 0 and the status word has the bit of value 4 (LibNet
// format), respectively 1 (reached through the enterprise manager). Errors pass on.
bool IsEncyStatusBit4Set();
bool IsEncyStatusBit1Set();

// One step of a conversion; True when it succeeded. Step 100 resets the stored state and runs
// even while the run is cancelled; any other step then answers False before any call.
// Numbers outside the tables do nothing and answer False. An error inside a step is shown in
// a plain message box (in the quiet mode too) and the step answers False.
bool RunLibNetConversionStep(qint32& step, ConversionStepDialog& dialog);
bool RunOraEntityXmlConversionStep(qint32& step, ConversionStepDialog& dialog);

// The step number that resets the stored conversion state.
inline constexpr qint32 kResetConversionStep = 100;

// Makes the module the one the object model asks for the status bits.
void InstallEncyStatusChecks();

}  // namespace qx::main
