#include "InsertarArticulos.h"
#include "Kordo2.h"
#include "MessageService.h"
#include "Steps.h"
#include "Text.h"
#include "VxDbGrid.h"

Insercion InsertarArticulos(VxDbGrid* grilla, int columnaCodigo, const compulsa::OpcionInsertar& o, const QString& valor) {
  auto& pw = kordo2::progressWindow();
  ui::FlexGrid* g = grilla->MsFlexGrid;
  basic::SkipErrors([&] { pw.Open("Asignando Datos!!!", true); });
  // On an empty sheet the columns have the blank grid's widths: they are fitted to the rows appended.
  const bool vaciaAntes = g->Rows() <= 2 && (g->Rows() < 2 || g->TextMatrix(1, columnaCodigo).trimmed().isEmpty());
  basic::SkipErrors([&] {
    g->setRows(g->Rows() + 1);
    g->setRow(g->Rows() - 1);
  });
  // Every code of the sheet, on every page, kept and appended (the keys refer to `codigos`).
  QStringList codigos;
  QSet<QString> codigosHoja;
  basic::SkipErrors([&] {
    codigos = grilla->Columna("IdArticulo");
    codigosHoja.reserve(codigos.size());
    for (const QString& codigo : std::as_const(codigos))
      if (const QString k = compulsa::ClaveDeCodigo(codigo); !k.isEmpty()) codigosHoja.insert(k);
  });
  // The rows come laid out as the grid's: each moves in whole.
  compulsa::Agregado::Disposicion disposicion;
  basic::SkipErrors([&] {
    QStringList encabezados;
    for (int c = 0; c < g->Cols(); ++c) encabezados << g->TextMatrix(0, c).trimmed();
    disposicion.ancho = g->Cols();
    disposicion.lugar.clear();
    for (const QString& c : compulsa::Agregado::kCampos) {
      const int i = basic::IndexOfName(encabezados, c, 1);
      disposicion.lugar.push_back(i > 0 ? i : -1);
    }
  });
  int puntos = 0;
  compulsa::Agregado agregado = compulsa::LeerAgregado(o, valor, std::move(codigosHoja), [&](const QString& codigo) {
    puntos = puntos >= 29 ? 0 : puntos + 1;
    bool cancelar = false;
    basic::SkipErrors([&] { pw.Update(cancelar, "Asignando Datos", codigo, QString(puntos, '.')); });
    if (!cancelar) return true;
    pw.Close();
    if (ui::MsgBox("Desea Cancelar el Proceso?", ui::vbQuestion | ui::vbYesNo, "Atención!") == ui::vbYes) return false;
    pw.Open("Asignando Datos", true);
    return true;
  }, disposicion);
  const Insercion r{int(agregado.filas.size()), agregado.habiaFilas};
  if (agregado.habiaFilas)
    basic::SkipErrors([&] { grilla->InsertarFilas(g->Rows() - 1, std::move(agregado.filas), vaciaAntes); });
  basic::SkipErrors([&] { pw.Close(); });
  return r;
}
