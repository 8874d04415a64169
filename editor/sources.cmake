# Sources of editor/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  editor/EntryShift.cpp
  editor/EntryNavigation.cpp
  editor/CardViewPlacement.cpp
)
list(APPEND QB_GUI_SOURCES
  editor/EntryField.cpp
  editor/MDIChild.cpp
  editor/TextEditView.cpp
  editor/EntryCommands.cpp
  editor/EntriesStep.cpp
  editor/CardView.cpp
  editor/FontStyleDialog.cpp
  editor/LabelMenus.cpp
  editor/CheckLabelDialog.cpp
)
