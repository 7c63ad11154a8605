#pragma once
// Reads a module's text (.bas or .cls, header lines included) into its parsed form.
// Throws CompileError for text outside the language, naming the construct and the line.
#include "platform/vba/Ast.h"

#include <memory>

namespace qx::vba {

// name: the module's name when its text has no "Attribute VB_Name" line.
std::unique_ptr<Module> parseModule(const QString& text, const QString& name, bool isClass);

}  // namespace qx::vba
