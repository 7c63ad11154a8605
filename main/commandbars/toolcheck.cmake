# The tool check (-ToolCheck): records tools and bands that the definition file lacks.
target_sources(qxm_commandbars PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MissingToolChecker.cpp ${CMAKE_CURRENT_LIST_DIR}/MissingToolChecker.h)
