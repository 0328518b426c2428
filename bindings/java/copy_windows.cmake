# Copies FROM/Zorv.dll (and zorv_io.dll) to TO/ under JNA's resource names,
# when that Windows build is there.
if(EXISTS "${FROM}/Zorv.dll")
  file(MAKE_DIRECTORY "${TO}")
  file(COPY_FILE "${FROM}/Zorv.dll" "${TO}/zorv.dll")
  if(EXISTS "${FROM}/zorv_io.dll")
    file(COPY_FILE "${FROM}/zorv_io.dll" "${TO}/zorv_io.dll")
  endif()
endif()
