/*
 * Registers QXEnums in the class registry under its name and id.
 */
#include "QXEnums.h"

#include "ClassRegistry.h"

QX_REGISTER_CLASS(qx::utils::QXEnums, "QXUtils.QXEnums", "{9AB31D49-3853-49D2-837A-20BB412A8C68}",
                  qx::com::Instancing::GlobalMultiUse)
