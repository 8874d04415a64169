# Sources of dialogs/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_GUI_SOURCES
  dialogs/FontStyleDialog.cpp
  dialogs/BackgroundImagesCommand.cpp
  dialogs/labelOptions.cpp
  dialogs/AboutCommand.cpp
  dialogs/About.cpp
  dialogs/Updateavailable.cpp
  dialogs/PrinterCalibrationDialog.cpp
  dialogs/TrackImportDialog.cpp
  dialogs/TrackImportCommand.cpp
)
list(APPEND QB_CORE_SOURCES
  dialogs/VersionCompare.cpp
  dialogs/UpdateChecker.cpp
  dialogs/HttpGet.cpp
  dialogs/VersionList.cpp
)
