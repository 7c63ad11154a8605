# The command bars' program-wide state (CommandBarsState).
target_sources(qxm_commandbars PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CommandBarsState.cpp ${CMAKE_CURRENT_LIST_DIR}/CommandBarsState.h)
