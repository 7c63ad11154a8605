#pragma once
// The progress dialogs of the repository conversions (FLibNetConversion and
// FOraEntityXmlConversion, main/links/FConversion.h) as the Encyclopedia's conversions
// (ConvertToLibnet, ConvertToOracleEntityXml) run them: shown without being modal, then waited
// on until they have a result. The links area, which stands above this one, makes them: the
// program's start-up installs its maker (InstallConversionDialogs, main/links/FConversion.h);
// tests install one of their own.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace qx::main {

class ConversionDialog {
 public:
  virtual ~ConversionDialog() = default;
  // Shows the dialog; it runs its steps on its own timer.
  virtual void ShowConversion() = 0;
  // 0 while it runs, then 1 (converted) or -1 (not).
  virtual qint32 ConversionResult() = 0;
  // What went wrong ("" after a run that converted).
  virtual QString ConversionMessage() = 0;
  // False once its window is closed or gone.
  virtual bool ConversionShown() = 0;
};

enum class ConversionKind { LibNet, OracleEntityXml };

using ConversionDialogMaker = std::function<std::shared_ptr<ConversionDialog>(ConversionKind)>;

// A new dialog of the conversion; raises 429 (the object cannot be made) while no maker is
// installed.
std::shared_ptr<ConversionDialog> makeConversionDialog(ConversionKind kind);
// Installs a maker (empty: none); returns the one installed before.
ConversionDialogMaker setConversionDialogMaker(ConversionDialogMaker maker);

}  // namespace qx::main
