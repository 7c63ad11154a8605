# Login, opening and reopening an encyclopedia, and the permission-map run.
target_sources(qxmain PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EncyLogin.cpp ${CMAKE_CURRENT_LIST_DIR}/EncyLogin.h
  ${CMAKE_CURRENT_LIST_DIR}/EncyOpen.cpp ${CMAKE_CURRENT_LIST_DIR}/EncyOpen.h
  ${CMAKE_CURRENT_LIST_DIR}/PermMapGen.cpp ${CMAKE_CURRENT_LIST_DIR}/PermMapGen.h)
