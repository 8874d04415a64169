# Sources of update/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  update/Download.cpp
  update/VersionList.cpp
  update/VersionCompare.cpp
  update/UpdateChecker.cpp
)
list(APPEND QB_GUI_SOURCES
  update/Updateavailable.cpp
  update/UpdateCommand.cpp
)
