# Sources of print/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  print/LabelLayout.cpp
  print/PageMapping.cpp
  print/CardHitTest.cpp
  print/PrinterCalibration.cpp
  print/SheetLayout.cpp
  print/CardCut.cpp
  print/PrintShop.cpp
  print/CardFit.cpp
  print/LabelCheck.cpp
)
list(APPEND QB_GUI_SOURCES
  print/LabelRenderer.cpp
  print/MyPrintOut.cpp
  print/PrintableArea.cpp
  print/PdfExport.cpp
  print/CalibrationPrintout.cpp
  print/PrinterCalibrationDialog.cpp
  print/SheetPrintout.cpp
  print/PrintSheetDialog.cpp
  print/CutCardWarning.cpp
  print/PrintShopExport.cpp
  print/PrintShopDialog.cpp
)
