# `railduty progress`: included by app/CMakeLists.txt; the executable links railduty_progress_command
# and calls AddProgressCommand on its root command.
railduty_library(railduty_progress_command
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/progress_command.cpp ${CMAKE_CURRENT_LIST_DIR}/progress_values.cpp
          ${CMAKE_CURRENT_LIST_DIR}/progress_limits.cpp
  DEPS railduty_progress railduty_platform_stores CLI11::CLI11)
