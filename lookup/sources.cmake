# Sources of lookup/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  lookup/MusicBrainz.cpp
  lookup/LookupClient.cpp
  lookup/AlbumFill.cpp
)
list(APPEND QB_GUI_SOURCES
  lookup/AlbumLookupDialog.cpp
  lookup/AlbumLookupCommand.cpp
)
