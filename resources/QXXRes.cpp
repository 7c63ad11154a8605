// QXXRes: the resource library (localised strings and form icons). Its classes are
// added to this target as they are built.
