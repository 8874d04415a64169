# Sources of label/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  label/LabelContent.cpp
  label/LabelFile.cpp
  label/SafeFile.cpp
  label/LabelHistory.cpp
  label/RecoveryStore.cpp
  label/CoverFiles.cpp
)
list(APPEND QB_GUI_SOURCES
  label/LabelDocument.cpp
  label/LabelDocumentFile.cpp
)
