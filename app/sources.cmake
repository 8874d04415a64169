# Sources of app/: the application object, its document manager, the main frame and the shared menu table.
list(APPEND QB_GUI_SOURCES
  app/QuillboxApp.cpp
  app/LabelDocManager.cpp
  app/MainWindow.cpp
  app/LabelMenus.cpp
  app/LabelDropTarget.cpp
)
