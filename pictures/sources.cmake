# Sources of pictures/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  pictures/PictureFile.cpp
  pictures/AreaReduce.cpp
  pictures/JpegDecode.cpp
  pictures/PictureProtocol.cpp
  pictures/PictureDecode.cpp
  pictures/PictureHelper.cpp
)
list(APPEND QB_GUI_SOURCES
  pictures/labelOptions.cpp
  pictures/BackgroundImagesCommand.cpp
  pictures/PictureProgress.cpp
)
# The pixel loops of the picture reduction want the vectoriser.
set_source_files_properties(pictures/AreaReduce.cpp PROPERTIES COMPILE_OPTIONS "-O3")
# quillbox-pictures, the process that decodes background pictures: the framework's
# image handlers and libjpeg-turbo, no display.
set(QB_PICTURES_SOURCES
  pictures/QuillboxPictures.cpp
  helper/HelperProcess.cpp
  pictures/PictureDecode.cpp
  pictures/PictureProtocol.cpp
  pictures/JpegDecode.cpp
  pictures/AreaReduce.cpp
)
