# Sources of document/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  document/LabelContent.cpp
  document/LabelFile.cpp
  document/SafeFile.cpp
  document/PictureFile.cpp
  document/AreaReduce.cpp
  document/LabelHistory.cpp
  document/JpegDecode.cpp
  document/TrackList.cpp
  document/TrackListParsers.cpp
  document/TrackListImport.cpp
)
list(APPEND QB_GUI_SOURCES
  document/LabelDocument.cpp
  document/LabelDocumentFile.cpp
)
# The pixel loops of the picture reduction want the vectoriser.
set_source_files_properties(document/AreaReduce.cpp PROPERTIES COMPILE_OPTIONS "-O3")
