# Fails, naming the difference, unless the lists TABLE and BUILT (of export
# names, ','-separated) hold the same names.
#   cmake -DTABLE=... -DBUILT=... -DWHAT=... -P compare_names.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" TABLE "${TABLE}")
string(REPLACE "," ";" BUILT "${BUILT}")
set(missing ${BUILT})
list(REMOVE_ITEM missing ${TABLE})
set(extra ${TABLE})
list(REMOVE_ITEM extra ${BUILT})
if(missing OR extra)
  message(FATAL_ERROR "${WHAT}: exported but not in the table: [${missing}]; in the table but "
    "not exported: [${extra}]. Add each export to the table with its signature, and declare it in "
    "bindings/dotnet/src/Native.cs and bindings/java/src/org/zorv/NativeZorvIo.java.")
endif()
list(LENGTH TABLE n)
message(STATUS "${WHAT}: the ${n} exports are the table's")
