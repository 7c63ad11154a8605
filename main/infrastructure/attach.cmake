# Attaching the encyclopedia database and the connect-string helpers.
target_sources(qxm_infrastructure PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AttachDatabase.cpp ${CMAKE_CURRENT_LIST_DIR}/AttachDatabase.h
  ${CMAKE_CURRENT_LIST_DIR}/ADOUtils.cpp ${CMAKE_CURRENT_LIST_DIR}/ADOUtils.h)
target_link_libraries(qxm_infrastructure PUBLIC qxplatform_ado)
