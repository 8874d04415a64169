# Sources of dialogs/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_GUI_SOURCES
  dialogs/FontStyleDialog.cpp
  dialogs/BackgroundImagesCommand.cpp
  dialogs/AboutCommand.cpp
)
