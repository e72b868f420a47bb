/*
 * Each Celdas call goes straight to the matching member of the wrapped FlexGrid: its size, cell
 * text, row count, Forma and its touched rows.
 */
#include "CeldasGrilla.h"

int CeldasGrilla::Filas() const { return g_->Rows(); }
int CeldasGrilla::Columnas() const { return g_->Cols(); }
QString CeldasGrilla::Texto(int r, int c) const { return g_->TextMatrix(r, c); }
void CeldasGrilla::Fijar(int r, int c, const QString& t) { g_->setTextMatrix(r, c, t); }
void CeldasGrilla::FijarFilas(int n) { g_->setRows(n); }
quint64 CeldasGrilla::Forma() const { return g_->Forma(); }
std::vector<int> CeldasGrilla::TomarTocadas() { return g_->TomarFilasTocadas(); }
