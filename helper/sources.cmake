# Sources of helper/: what the helper processes and the program that runs them share.
# Display-free, and linked into each helper program too (see tracks/ and pictures/).
list(APPEND QB_CORE_SOURCES
  helper/HelperProcess.cpp
)
