#pragma once
#include "Tolvan.h"
#include "frmCompulsa.h"

// Creates the window's controls, lays them out and sets the keyboard order; the window connects
// them and gives the action bar its actions.
void ConstruirFormulario(frmCompulsa& w);
// Never larger than the screen's free area (a laptop with a panel).
void AjustarAPantalla(QWidget& w);
