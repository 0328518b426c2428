# Copies FROM/Zorv.dll and FROM/readers/zorv_io.dll to TO/ under JNA's
# resource names, when that Windows build has both (every image takes its row
# stride from the readers library).
if(EXISTS "${FROM}/Zorv.dll" AND EXISTS "${FROM}/readers/zorv_io.dll")
  file(MAKE_DIRECTORY "${TO}")
  file(COPY_FILE "${FROM}/Zorv.dll" "${TO}/zorv.dll")
  file(COPY_FILE "${FROM}/readers/zorv_io.dll" "${TO}/zorv_io.dll")
endif()
