#pragma once
class QWidget;

// The suite's look for a window: its icon and the action bar's style.
void DecorarFormulario(QWidget* Formulario);
// The exit step: the exit record of the access log and the release of the shared objects.
void CerrarSesion();
