// Getting articles into the sheet: loading a list, appending by option, and field lookups.
#include "CompulsaLogic.h"
#include "DB_Dll.h"
#include "Kordo2.h"
#include "Lib_ClsCons3.h"
#include "MessageService.h"
#include "Steps.h"
#include "Text.h"
#include "Tolvan.h"
#include "frmCompulsa.h"
#include <optional>
#include "FiltrosPlegables.h"
#include "Keys.h"
#include <QApplication>
#include <QElapsedTimer>

using basic::RunSteps;
using basic::Variant;

void frmCompulsa::cmdFiltrar_Click() {
  const auto rule = kordo2::utilities().HandleErrorRuleResumingInvalidCall("");
  QString f;
  RunSteps(rule, {
      [&] {
        if (objetivo().tipo == compulsa::Entrada::Separador) {
          ui::MsgBox("Debe seleccionar una lista o un grupo de listas!", ui::vbCritical, {});
          dpdLista->setCurrentIndex(0);
          throw basic::LeaveProcedure{};
        }
      },
      [&] {
        if (ui::MsgBox("Esta Accion reemplazara la grilla actual, desea continuar?", ui::vbQuestion | ui::vbYesNo, {}) != ui::vbYes)
          throw basic::LeaveProcedure{};
      },
      [&] {
        f = compulsa::CondicionObjetivo(objetivo());
        for (int i = 0; i < int(std::size(compulsa::kFiltros)); ++i) {
          const QString v = txtFields[kPrimerFiltro + i]->text();
          if (v.trimmed().isEmpty()) continue;
          f += " AND " + compulsa::ClausulaFiltro(compulsa::kFiltros[i].campo, v);
        }
      },
      [&] { DetalleOn(true); },
      [&] { VxDbGrid1->setConString(db().gCnn()->ConnectionString()); },
      [&] {
        VxDbGrid1->setSql(compulsa::SentenciaDisponibles(objetivo().tipo == compulsa::Entrada::Grupo, f));
      },
      [&] { VxDbGrid1->LoadVxDBGrid(); },
      [&] {
        // Nothing to survey: said, with the filters left in sight to change them.
        if (VxDbGrid1->TotalRegistros() == 0) {
          Tolvan1->setFlag(ui::Tolvan::kGrabarBorrar, false);
          ui::MsgBox("Ningún artículo de la lista cumple los filtros indicados.", ui::vbInformation, "Aviso al Usuario");
          throw basic::LeaveProcedure{};
        }
      },
      [&] { Plegado->Plegar(true); },
  });
}

void frmCompulsa::reindexar() {
  indiceCodigos_.clear();
  ui::FlexGrid* g = VxDbGrid1->MsFlexGrid;
  for (int r = g->Rows() - 1; r >= 1; --r) {
    const QString c = g->TextMatrix(r, kColCodigo).trimmed().toUpper();
    if (!c.isEmpty()) indiceCodigos_.insert(c, r);
  }
}

bool frmCompulsa::ExisteArticuloEnGrid(const QString& Articulo, int Fila, int& FilaEncontrada) {
  // The index of the page's codes answers as the row scan would: the first row holding the code.
  const QString key = Articulo.trimmed().toUpper();
  auto it = indiceCodigos_.find(key);
  if (it == indiceCodigos_.end()) {
    // On another page of the sheet: no row on screen holds it.
    if (!codigosHoja_.contains(key)) return false;
    FilaEncontrada = 0;
    return true;
  }
  if (*it != Fila) {
    FilaEncontrada = *it;
    return true;
  }
  ui::FlexGrid* g = VxDbGrid1->MsFlexGrid;
  for (int r = 1; r < g->Rows(); ++r)
    if (r != Fila && g->TextMatrix(r, kColCodigo).trimmed().toUpper() == key) {
      FilaEncontrada = r;
      return true;
    }
  return false;
}

void frmCompulsa::CmdOpcion_Click(int Index) {
  QPushButton* boton = CmdOpcion.value(Index);
  if (!boton) return;
  const QString tag = boton->property("Tag").toString();
  // Each failing statement is skipped.
  if (!confirmarEdicion()) return;
  // A grid that never had a statement gets the sheet's columns, as an empty sheet.
  if (VxDbGrid1->Sql().trimmed().isEmpty()) mostrarHojaVacia();
  if (VxDbGrid1->PaginaActual() != VxDbGrid1->UltimaPagina()) {
    ui::MsgBox(compulsa::kMensajeUltimaPagina, ui::vbInformation, "Aviso al Usuario");
    return;
  }
  auto& u = kordo2::utilities();
  QString s;  // the source filter
  const compulsa::OpcionInsertar* opcion = nullptr;
  for (const compulsa::OpcionInsertar& o : compulsa::kOpcionesInsertar)
    if (basic::TextEq(tag, o.tag)) opcion = &o;
  if (!opcion) return;
  const bool otraCompulsa = opcion->otraCompulsa;
  if (!opcion->consulta) {
    if (ui::MsgBox("¿Desea Insertar todas los articulos en la Lista de Precios?", ui::vbInformation | ui::vbYesNo, "Atención") != ui::vbYes)
      return;
  } else {
    QString v;
    basic::SkipErrors([&] { v = buscar(*opcion->consulta); });
    if (v.isEmpty()) return;
    s = compulsa::CondicionInsertar(*opcion, v);  // the value as a safe literal
  }
  // Only the three columns a new row takes: the whole articles table is not carried over the
  // network, nor held in memory, for them.
  // Articles as "Cargar Lista" takes them: none suspended. The brand comes with them, so that an
  // appended row shows as a loaded one does.
  const QString vigentes = (s.isEmpty() ? " WHERE" : s + " AND") + " ISNULL(a.SUSPENDIDO,0)=0";
  QString sql = otraCompulsa ? "SELECT IdArticulo, Descripcion, presentacion, MARCA FROM vt_mv_compulsa " + s + " ORDER BY IDARTICULO"
                             : "SELECT a.IdArticulo, a.Descripcion, a.presentacion, (SELECT t.DESCRIPCION FROM V_TA_TIPOARTICULO t "
                               "WHERE t.IDTIPO = a.TIPO) AS MARCA from v_ma_articulos a " + vigentes + " ORDER BY a.IDARTICULO";
  ado::Recordset fuente;
  basic::SkipErrors([&] { db().AbrirRecordset(sql, fuente); });
  int agregados = 0;
  bool habiaFilas = false;
  auto& pw = kordo2::progressWindow();
  ui::FlexGrid* g = VxDbGrid1->MsFlexGrid;
  basic::SkipErrors([&] { pw.Open("Asignando Datos!!!", true); });
  // Every code of the sheet, on every page, kept and appended.
  codigosHoja_.clear();
  basic::SkipErrors([&] {
    for (const QString& codigo : VxDbGrid1->Columna("IdArticulo"))
      if (const QString k = codigo.trimmed().toUpper(); !k.isEmpty()) codigosHoja_.insert(k);
  });
  const int cCodigo = columnaDe("IdArticulo"), cDesc = columnaDe("Descripcion"), cPres = columnaDe("presentacion"),
            cMarca = columnaDe("MARCA");
  // On an empty sheet the columns have the blank grid's widths: they are fitted to the rows appended.
  const bool vaciaAntes = g->Rows() <= 2 && (g->Rows() < 2 || g->TextMatrix(1, cCodigo).trimmed().isEmpty());
  basic::SkipErrors([&] {
    g->setRows(g->Rows() + 1);
    g->setRow(g->Rows() - 1);
  });
  reindexar();
  // The grid is painted once at the end; the progress window is what moves while appending.
  struct SinPintar {
    QWidget* v;
    explicit SinPintar(QWidget* w) : v(w) { v->setUpdatesEnabled(false); }
    ~SinPintar() { v->setUpdatesEnabled(true); }
  };
  std::optional<SinPintar> sinPintar(std::in_place, g->view());
  int puntos = 0;
  if (fuente.State() == ado::adStateOpen && !fuente.EOF_()) {
    habiaFilas = true;
    // The articles of every open sheet, read once as a set: the same answers as one look-up per article.
    QSet<QString> abiertos;
    basic::SkipErrors([&] {
      ado::Recordset abierto;
      QString q = "SELECT IDARTICULO FROM VT_MV_COMPULSA_abierto";
      db().AbrirRecordset(q, abierto);
      if (abierto.State() != ado::adStateOpen) return;
      for (; !abierto.EOF_(); abierto.MoveNext()) abiertos.insert(abierto.Fields(0).Value().toString().trimmed().toUpper());
      db().CierraRecordset(abierto);
    });
    const int campoId = fuente.HasField("IdArticulo") ? fuente.FieldIndex("IdArticulo") : -1;
    const int campoDesc = fuente.HasField("Descripcion") ? fuente.FieldIndex("Descripcion") : -1;
    const int campoPres = fuente.HasField("presentacion") ? fuente.FieldIndex("presentacion") : -1;
    const int campoMarca = fuente.HasField("MARCA") ? fuente.FieldIndex("MARCA") : -1;
    QVector<QVector<QString>> nuevas;
    nuevas.reserve(fuente.RecordCount());
    indiceCodigos_.reserve(indiceCodigos_.size() + fuente.RecordCount());
    const int primera = g->Rows() - 1;  // the blank row where the first article goes
    QElapsedTimer reloj;
    reloj.start();
    for (bool primeraVez = true; !fuente.EOF_(); fuente.MoveNext()) {
      QString id;
      basic::SkipErrors([&] { id = fuente.Fields(campoId).Value().toString(); });
      // The progress window moves, and hears Cancelar, every 50 ms rather than on every article.
      if (primeraVez || reloj.elapsed() >= 50) {
        primeraVez = false;
        reloj.restart();
        puntos = puntos >= 29 ? 0 : puntos + 1;
        bool cancelar = false;
        basic::SkipErrors([&] { pw.Update(cancelar, "Asignando Datos", id.trimmed(), QString(puntos, '.')); });
        if (cancelar) {
          pw.Close();
          if (ui::MsgBox("Desea Cancelar el Proceso?", ui::vbQuestion | ui::vbYesNo, "Atención!") == ui::vbYes) break;
          pw.Open("Asignando Datos", true);
        }
      }
      const QString clave = id.trimmed().toUpper();
      if (abiertos.contains(clave)) continue;
      int encontrada = 0;
      if (ExisteArticuloEnGrid(id, -1, encontrada)) continue;
      basic::SkipErrors([&] {
        QVector<QString> fila(g->Cols());
        fila[cCodigo] = id;  // as stored, as a loaded row shows it
        if (cDesc > 0 && campoDesc >= 0) fila[cDesc] = u.NullToEmpty(fuente.Fields(campoDesc).Value()).toString();
        if (cPres > 0 && campoPres >= 0) fila[cPres] = u.NullToEmpty(fuente.Fields(campoPres).Value()).toString();
        if (cMarca > 0 && campoMarca >= 0) fila[cMarca] = u.NullToEmpty(fuente.Fields(campoMarca).Value()).toString();
        indiceCodigos_.insert(clave, primera + int(nuevas.size()));
        nuevas << fila;
        ++agregados;
      });
    }
    // The source is let go before the rows move into the grid: the two are never held at once.
    fuente.Close();
    // One insertion into the grid: its rows and header sizes are computed once.
    basic::SkipErrors([&] { g->InsertRowsAt(primera, std::move(nuevas)); });
    basic::SkipErrors([&] { VxDbGrid1->AsignarOrdinal(); });  // numbered on, as loaded rows are
    if (vaciaAntes) basic::SkipErrors([&] { VxDbGrid1->AjustarColumnas(); });
    leerPreciosPagina();  // the appended rows get their warning too
    contarPrecios();
  }
  // Painted again before any message: a grid left frozen behind one shows what was there before.
  sinPintar.reset();
  basic::SkipErrors([&] { pw.Close(); });
  if (fuente.State() == ado::adStateOpen) fuente.Close();
  // Rows appended to a sheet that is not finished can be saved.
  if (agregados > 0 && !Finalizada()) Tolvan1->setFlag(ui::Tolvan::kGrabarBorrar, true);
  if (agregados > 0) Plegado->Plegar(true);  // the grid gets the room to type the prices
  if (agregados > 0)
    ui::MsgBox("Se agregaron satisfactoriamente " + QString::number(agregados) + " Items", ui::vbInformation, "Aviso al Operador");
  else if (habiaFilas)
    ui::MsgBox("No se han agregado Items, Posiblemente los Artículos ya existían en la lista, en el proceso el sistema solamente "
               "agrega Artículos que no existen en la lista!", ui::vbCritical, "Aviso al Operador");
  else
    ui::MsgBox("No existen Items, con los criterios seleccionados", ui::vbInformation, "Aviso al Operador");
}

// Opens a lookup and gives back the value picked ("" when none).
QString frmCompulsa::buscar(const compulsa::Consulta& c) {
  Lib_ClsCons3& l = consultas();
  l.CampoDevuelto = c.campo;
  Nombres cmps = c.propia ? l.CmpsDevueltos : Nombres();
  QString campo;
  l.ConsultaSearch(c.sql, cmps, c.clave, campo, "", "", c.arbol);
  const QString v = l.ValorDevuelto.isNull() || l.ValorDevuelto.isEmpty() ? QString() : l.ValorDevuelto.toString();
  if (c.propia) l.CmpsDevueltos = std::make_shared<QStringList>();
  return c.recortar ? v.trimmed() : v;
}

void frmCompulsa::CmdConsultar() {
  QWidget* activo = ControlActivo;
  if (!activo) return;
  // Prices have no lookup: F3 in the grid only takes the price being typed on its cell.
  if (activo == VxDbGrid1->txtEdit) {
    confirmarEdicion();
    return;
  }
  const QString t = activo->property("Tag").toString();
  if (t.isEmpty()) return;
  // The load date offers no lookup: a price list's code is no date.
  if (basic::TextEq(activo->property("DataField").toString(), "FECHACARGA")) return;
  // The field's filter row names its lookup. The number field has none: it is emptied and
  // validated, as a lookup that gave nothing.
  const int filtro = int(txtFields.indexOf(qobject_cast<QLineEdit*>(activo))) - kPrimerFiltro;
  const compulsa::Consulta* consulta = filtro >= 0 && filtro < int(std::size(compulsa::kFiltros)) ? compulsa::kFiltros[filtro].consulta : nullptr;
  const QString valor = consulta ? buscar(*consulta) : QString();
  if (auto* e = qobject_cast<QLineEdit*>(activo)) {
    if (e == VxDbGrid1->txtEdit) {
      e->setText(valor);
      int k = basic::vbKeyReturn;
      txtEditKeyDown(k, 0);
      return;
    }
    e->setText(valor);
    const int idx = int(txtFields.indexOf(e));
    if (idx >= 0) {
      int k = basic::vbKeyReturn;
      txtFields_KeyDown(idx, k, 0);
    }
  }
}
