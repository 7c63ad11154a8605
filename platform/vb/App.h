#pragma once
// VB's App object: facts about the running program.
#include <QString>

namespace qx::vb {

class App {
 public:
  // The folder of the running executable, without a trailing separator.
  static QString Path();
  // The executable's file name without its extension.
  static QString EXEName();
  // The parts of the application version "major.minor.revision" (0 for a missing part).
  static int Major();
  static int Minor();
  static int Revision();
  // The application's title (its application name).
  static QString Title();
};

}  // namespace qx::vb
