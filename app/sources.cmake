# Sources of app/: the application object, its document manager, the main frame, the drop target and About.
list(APPEND QB_GUI_SOURCES
  app/QuillboxApp.cpp
  app/LabelDocManager.cpp
  app/MainWindow.cpp
  app/LabelDropTarget.cpp
  app/About.cpp
  app/RecoveryKeeper.cpp
  app/RecoverLabelsDialog.cpp
  app/DesktopActivation.cpp
)
# Which language the texts show in, and the catalogues that translate them.
list(APPEND QB_CORE_SOURCES app/UiLanguage.cpp)
