// QXUtils: the utilities library (system and UI helpers, repository data tools).
// Its classes are added to this target as they are built.
