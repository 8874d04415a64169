# Sources of tracks/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  tracks/TrackList.cpp
  tracks/TrackListParsers.cpp
  tracks/TrackListImport.cpp
)
list(APPEND QB_GUI_SOURCES
  tracks/TrackImportDialog.cpp
  tracks/TrackImportCommand.cpp
)
