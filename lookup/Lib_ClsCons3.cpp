/*
 * Drives one lookup. ConsultaSearch reads the row limit and, when enabled, the mask file, and lets
 * ArmarSentencia complete the statement. It then shows the tree or list form modally and copies
 * the form's answer back into the shared request object reached through consultas(). The settings
 * fields are references into ajustesConsultas(), so they follow it. CampoDevuelto and the caller's
 * returned-fields list are cleared after every call, and Checks after every list lookup, so
 * callers set them again each time.
 */
#include "Lib_ClsCons3.h"
#include "ConsultaLogic.h"
#include "LecturaConsulta.h"
#include "MascaraConsulta.h"
#include "MessageService.h"
#include "Registry.h"
#include "Steps.h"
#include "Text.h"
#include "Lib_FrmCons3Tree.h"
#include <QApplication>
#include <QFile>
#include "Singleton.h"

Lib_ClsCons3& consultas() { return basic::Singleton<Lib_ClsCons3>::Get(); }
// Releases the request held by the singleton.
void ResetConsultas() { basic::Singleton<Lib_ClsCons3>::Release(); }

Lib_ClsCons3::Lib_ClsCons3()
    : CmpsDevueltos(std::make_shared<QStringList>()),
      Valores(std::make_shared<QList<basic::Variant>>()),
      gConnString(ajustesConsultas().gConnString),
      gRutaMascaraConsultas(ajustesConsultas().gRutaMascaraConsultas),
      gUsarMascarasConsultas(ajustesConsultas().gUsarMascarasConsultas) {}

void Lib_ClsCons3::ConsultaSearch(const QString& Sql, Nombres& cmps, const QString& Clave, QString& CampoBusqueda,
                                  const QString& Where, const QString& SentenciaOpcional, bool TreeView) {
  auto& u = kordo2::utilities();
  // Every failing step is skipped.
  int top = 0;
  basic::SkipErrors([&] { top = int(basic::Val(LeerConfiguracion("TopConsArt"))); });
  // A missing, failing or zero setting falls back to 1000 rows.
  if (top == 0) top = 1000;
  std::vector<consulta::Mascara> mascaras;
  const bool hayArchivo = QFile::exists(gRutaMascaraConsultas);
  basic::SkipErrors([&] {
    // Masks are read only when they are enabled, the file exists and the statement text contains
    // no SELECT.
    if (!gUsarMascarasConsultas || !hayArchivo || basic::InStr(Sql, "SELECT") > 0) return;
    QFile f(gRutaMascaraConsultas);
    if (!f.open(QIODevice::ReadOnly)) return;
    for (;;) {
      // The file is a run of fixed-size records; an empty read ends the loop, and a short last
      // record still goes to Decodificar.
      const QByteArray rec = f.read(MascaraConsulta::Largo);
      if (rec.isEmpty()) break;
      const MascaraConsulta m = MascaraConsulta::Decodificar(rec);
      mascaras.push_back({u.StripChars(m.Tabla, QChar(0), QChar(255)).trimmed(), m.ListaCampos.trimmed(),
                          u.StripChars(m.Condicion, QChar(0), QChar(255)).trimmed()});
    }
  });
  consulta::Armado a;
  basic::SkipErrors([&] {
    a = consulta::ArmarSentencia(Sql, gUsarMascarasConsultas, hayArchivo, mascaras, CampoBusqueda, Where, SentenciaOpcional,
                                 top, consulta::ColumnasDeTabla);
  });
  // A message from the builder stops the lookup before any form shows, leaving the previous answer
  // fields as they were.
  if (!a.mensaje.isEmpty()) {
    ui::MsgBox(a.mensaje, ui::vbInformation, "Aviso al operador");
    return;
  }
  CampoBusqueda = a.campoBusqueda;
  // If building failed or gave no statement, the caller's statement is shown as it came.
  const QString S = a.sentencia.isEmpty() ? Sql : a.sentencia;
  UltimaSentencia = S;
  if (TreeView) {
    Lib_FrmCons3Tree form(QApplication::activeWindow());
    form.Sql = S;
    form.CampoDevuelto = CampoDevuelto;
    if (AntesDeMostrar) AntesDeMostrar(&form);
    form.exec();
    ValorDevuelto = form.ValorDevuelto;
  } else {
    Lib_FrmCons3 form(QApplication::activeWindow());
    // A statement with its own ORDER BY keeps that order; otherwise the form sorts on the first
    // column once loaded.
    form.OrdenarPorLwv = basic::InStr(S, "ORDER BY") == 0;
    form.FiltroInicial = Clave;
    form.CampoBusqueda = CampoBusqueda;
    form.Sql = S;
    form.gConnString = gConnString;
    form.CampoDevuelto = CampoDevuelto;
    form.CheckBoxes = Checks;
    form.UsaCantidades = UsaCantidades;
    Valores.reset();
    Cantidades.reset();
    form.CmpsDevueltos = cmps;
    if (AntesDeMostrar) AntesDeMostrar(&form);
    form.exec();
    Checks = false;
    // After Cancelar the form's Valores is null, and so is this one's.
    Valores = form.Valores;
    Cantidades = form.Cantidades;
    ValorDevuelto = form.ValorDevuelto;
    form.CampoDevuelto.clear();
  }
  CampoDevuelto.clear();
  if (cmps) cmps->clear();
  // cmps is the caller's pointer, taken by reference: its list is emptied for every holder and the
  // caller's pointer is left null.
  cmps.reset();
}
