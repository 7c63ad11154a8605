#pragma once
// What a file-location lookup of the native settings library does with a file name it does not
// list (QXDUtilsVB_ReadFileLocation's mode, as every library that asks names it).

namespace qx::contracts {

enum DefaultLocation : int {
  enuDL_None = 0,                    // nothing
  enuDL_QXLocalApplicationData = 1,  // a copy of the "///Default" entry (the settings store)
  enuDL_UserData = 2,                // the "UserData\" entry
};

}  // namespace qx::contracts
