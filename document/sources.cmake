# Sources of document/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  document/LabelContent.cpp
  document/LabelFile.cpp
  document/SafeFile.cpp
  document/PictureFile.cpp
  document/TrackList.cpp
  document/TrackListParsers.cpp
  document/TrackListImport.cpp
)
list(APPEND QB_GUI_SOURCES
  document/LabelDocument.cpp
  document/LabelDocumentFile.cpp
)
