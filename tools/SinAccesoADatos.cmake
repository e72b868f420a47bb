# Fails when a source file of the given folders (or a file given by itself) reaches the data access class: includes DB_Dll.h
# or Ado.h, calls db(), opens a recordset or takes the session connection (gCnn). Those folders
# get their data from the store. With CON_LECTOR a folder may hold recordsets that a reader given
# by its owner (ado::Lector) fills. Run as
#   cmake -DCARPETAS="dir1|dir2|file.cpp" [-DCON_LECTOR=1] [-DMARCA=stamp] -P SinAccesoADatos.cmake
string(REPLACE "|" ";" _carpetas "${CARPETAS}")
set(_prohibido
    "#[ \t]*include[ \t]*[<\"]DB_Dll\\.h[>\"]"
    "(^|[^A-Za-z0-9_:.>])db[ \t]*\\([ \t]*\\)"
    "gCnn")
if(NOT CON_LECTOR)
  list(APPEND _prohibido "#[ \t]*include[ \t]*[<\"]Ado\\.h[>\"]" "Recordset")
endif()
set(_hallados "")
foreach(_carpeta IN LISTS _carpetas)
  if(IS_DIRECTORY "${_carpeta}")
    file(GLOB_RECURSE _archivos "${_carpeta}/*.cpp" "${_carpeta}/*.h")
  else()
    set(_archivos "${_carpeta}")
  endif()
  foreach(_archivo IN LISTS _archivos)
    file(STRINGS "${_archivo}" _lineas)
    set(_n 0)
    foreach(_linea IN LISTS _lineas)
      math(EXPR _n "${_n} + 1")
      foreach(_patron IN LISTS _prohibido)
        if(_linea MATCHES "${_patron}")
          string(APPEND _hallados "\n  ${_archivo}:${_n}: ${_linea}")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(_hallados)
  message(FATAL_ERROR "These files reach the data access class; their statements belong in a store (survey/store, lookup/LecturaConsulta):${_hallados}")
endif()
if(MARCA)
  file(TOUCH "${MARCA}")
endif()
