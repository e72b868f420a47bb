#pragma once
#include "Tolvan.h"
#include "frmCompulsa.h"

// Creates the window's controls, lays them out and sets the keyboard order; the window connects
// them. The action bar gets `acciones`, in order.
void ConstruirFormulario(frmCompulsa& w, const QList<ui::Tolvan::Accion>& acciones);
// Never larger than the screen's free area (a laptop with a panel).
void AjustarAPantalla(QWidget& w);
