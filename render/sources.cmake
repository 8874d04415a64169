# Sources of render/: list(APPEND QB_CORE_SOURCES ...) for display-free files, QB_GUI_SOURCES for the rest.
list(APPEND QB_CORE_SOURCES
  render/LabelLayout.cpp
  render/PageMapping.cpp
  render/CardHitTest.cpp
  render/PrinterCalibration.cpp
)
list(APPEND QB_GUI_SOURCES
  render/LabelRenderer.cpp
  render/MyPrintOut.cpp
  render/PrintableArea.cpp
  render/PdfExport.cpp
  render/CalibrationPrintout.cpp
)
