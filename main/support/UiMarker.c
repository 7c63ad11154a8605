/* A user-interface marker library: the program only checks that it can be loaded; which of
 * the two markers the program folder holds chooses the user-interface mode. */
const int qx_ui_marker = 1;
