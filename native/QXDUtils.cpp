// QXDUtils: the native settings and utilities library. Its classes and exported
// functions are added to this target as they are built.
