# Sources of tracks/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  tracks/TrackList.cpp
  tracks/TrackListParsers.cpp
  tracks/TrackListImport.cpp
  tracks/TagProtocol.cpp
  tracks/AudioTags.cpp
  tracks/TagHelper.cpp
)
list(APPEND QB_GUI_SOURCES
  tracks/TrackImportDialog.cpp
  tracks/TrackImportCommand.cpp
)
# quillbox-tags, the process that reads audio tags for the import: standard library,
# POSIX and TagLib only.
set(QB_TAGS_SOURCES
  tracks/QuillboxTags.cpp
  helper/HelperProcess.cpp
  tracks/TagProtocol.cpp
  tracks/AudioTags.cpp
)
