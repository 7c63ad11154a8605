# Login, opening and reopening an encyclopedia, and the permission-map run.
target_sources(qxm_startup PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PermMapGen.cpp ${CMAKE_CURRENT_LIST_DIR}/PermMapGen.h)
