#pragma once
#include "DB_Dll.h"
#include "Kordo2.h"
#include "Lib_ClsCons3.h"
#include "Sesion.h"

// Every process-wide object released, so that a test starts as a fresh process does.
inline void ResetProcessState() {
  ResetDb();
  ResetSesion();
  ResetConsultas();
  kordo2::ResetAll();
}
