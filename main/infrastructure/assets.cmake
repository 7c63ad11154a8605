# Asset definitions: the encyclopedia's mirror of the assets of the asset store.
target_sources(qxmain PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AssetDefinitions.cpp ${CMAKE_CURRENT_LIST_DIR}/AssetDefinitions.h)
