#pragma once
#include "FlexModel.h"
#include "Variant.h"
#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The cells of the page on screen, as the edit buffer reads and writes them: row 0 the headers,
// column 0 the ordinal, the last column the key.
using Celdas = ui::FlexModel;

// What the operator changed of a paged statement: the rows as loaded, the texts typed on them
// (by key, on any page), the rows appended at the end, and the searches in force. The one source
// of the statement's rows as they stand; no widgets, no database.
class BufferEdicion {
public:
  // A new statement: nothing kept, no row read but its page; the rows of the whole statement are
  // read when something needs them all.
  void Nueva();
  // The whole statement read in one pass (its fields, the key field's place, its rows): what the
  // buffer holds as the statement's rows from then on, whatever the statement returns later.
  struct Lectura {
    QStringList campos;
    int clave = -1;
    std::vector<std::vector<basic::Variant>> filas;
  };
  // How the statement is read when something needs every row: every field (`campos` empty), or
  // only those named and the key (nullopt: it cannot be read so).
  using Leer = std::function<std::optional<Lectura>(const QStringList& campos)>;
  bool QuiereCarga() const { return !cargaTomada_; }
  void TomarCarga(const QStringList& campos, int clave, std::vector<std::vector<basic::Variant>> filas);
  bool CargaTomada() const { return cargaTomada_; }
  // The server's count of the statement's rows: those with a code (total) and, of those, the rows
  // with a value (con), as ContarFilas tells them. ContarFilas then reads no row off the page.
  void TomarConteo(int total, int con);
  void OlvidarConteo();

  // The searches in force, asked of the appended rows too.
  // `importes`: the columns shown as amounts, searched as shown (see gridsql::TextoImporte).
  void AgregarBusqueda(const QString& texto, const QString& encabezado, bool fecha, const QStringList& importes = {}) {
    busquedas_.push_back({texto, encabezado, fecha, importes});
  }
  void OlvidarBusquedas() { busquedas_.clear(); }
  // The page on screen is no loaded page (a blank grid).
  void OlvidarPagina() { headersLoaded_.clear(); }
  int AgregadasEnPantalla() const { return int(agregadaDeFila_.size()); }

  // What differs on the page from its load is kept; the appended rows on it are taken.
  void Guardar(Celdas& p);
  // `n` rows were inserted on the page at row `r` (the page's shape was `formaAntes` before, with
  // its edits kept): when they follow the loaded rows they are taken as appended rows now, as the
  // next Guardar would take them, so that it need not read the page whole.
  void Insertadas(Celdas& p, int r, int n, quint64 formaAntes);
  // Whether Guardar would take only the rows written since the last time (the page's shape is
  // as it was then), not the page whole.
  bool AlDia(const Celdas& p) const { return formaGuardada_ == p.Forma(); }
  // A page was loaded: the kept texts go back on its rows, and on the last page the appended
  // rows that meet the searches follow.
  void Restaurar(Celdas& p, bool ultimaPagina);

  // Every row, in the statement's order, with what was typed and appended (row 0 the headers;
  // fields not on screen after the grid's columns). The statement is read whole through `leer`
  // the first time (a row typed on that it no longer returns stays, as it was loaded); when it
  // cannot be read, the page is all there is.
  std::vector<QStringList> TodasLasFilas(Celdas& p, const Leer& leer);
  // One column of TodasLasFilas; without a whole read taken, only that column is read.
  QStringList Columna(Celdas& p, const QString& nombre, const Leer& leer);
  // TodasLasFilas's rows that may hold a value as ContarFilas tells it: when the server's count
  // found none in the statement, the rows typed on and the appended ones, without reading it.
  std::vector<QStringList> FilasConValor(Celdas& p, const Leer& leer);
  // The rows typed on, as they are now, and the appended ones, in the layout on screen (row 0 the
  // headers), without reading anything: what changed since the load.
  std::vector<QStringList> FilasEditadas(Celdas& p);
  bool HayCambios(Celdas& p);
  // Rows with a code and, of those, rows whose `columnas` `tieneValor`: from the server's count
  // when taken (the rows typed on since counted as they are now), else over the whole statement.
  void ContarFilas(Celdas& p, const QString& columnaCodigo, const QStringList& columnas,
                   const std::function<bool(const QStringList&)>& tieneValor, int* con, int* total, const Leer& leer);
  // The page's owner tells every write of one of its cells (FilaEscrita): the page's count is
  // then kept row by row instead of counted whole at every entry.
  void AvisaEscrituras() { avisaEscrituras_ = true; }
  void FilaEscrita(const Celdas& p, int r);
  struct ValorCelda {
    QString valorClave, columna, texto;
  };
  // A key neither on the page, typed on nor appended is looked up in the whole statement.
  std::vector<bool> FijarValores(Celdas& p, const QString& columnaClave, const std::vector<ValorCelda>& valores, const Leer& leer = {});

private:
  std::vector<QStringList> todas(Celdas& p, const Leer& leer);
  std::vector<QStringList> editadas(Celdas& p);
  bool asegurarCarga(const Leer& leer);
  QString claveDeFila(const Celdas& p, int r) const;
  QStringList alineada(const QStringList& row, const QStringList& headers) const;
  // An appended row as it is given out: column 0 (the page's ordinal, kept with a shared row) blank.
  static QStringList sinOrdinal(QStringList row);
  bool coincideBusqueda(const QStringList& row, const QStringList& headers) const;
  void contarFuera(int columnasPagina, const QString& columnaCodigo, const QStringList& columnas,
                   const std::function<bool(const QStringList&)>& tieneValor, bool pantalla, int* con, int* total);
  void contarDesdeConteo(const QString& columnaCodigo, const QStringList& columnas,
                         const std::function<bool(const QStringList&)>& tieneValor, bool pantalla, int* con, int* total);
  void contarAgregadas(const QString& columnaCodigo, const QStringList& columnas,
                       const std::function<bool(const QStringList&)>& tieneValor, bool pantalla, int* con, int* total);

  // What the page showed when it was loaded.
  QStringList headersLoaded_;
  std::vector<QStringList> rowsLoaded_;
  // The grid's shape when the edits were last kept (kSinGuardar: read the page whole next time),
  // and for each appended row on screen its place in added_ (-1: a blank row, not kept).
  static constexpr quint64 kSinGuardar = ~quint64(0);
  quint64 formaGuardada_ = kSinGuardar;
  std::vector<int> agregadaDeFila_;
  // What was typed on a row of the statement, by its key: the texts by header, and the row as it
  // was loaded (its headers and texts), which the count compares with and a whole read that no
  // longer returns the row gives back.
  // The texts typed on one row by header: a few columns at most, so a short list searched in
  // order (a hash per row would reserve room for dozens of entries on each of 100,000 rows).
  class Ediciones {
  public:
    struct Par {
      QString clave, texto;
    };
    class Iter {
    public:
      explicit Iter(const Par* p) : p_(p) {}
      const QString& key() const { return p_->clave; }
      const QString& value() const { return p_->texto; }
      Iter& operator++() {
        ++p_;
        return *this;
      }
      bool operator==(const Iter& o) const { return p_ == o.p_; }
      bool operator!=(const Iter& o) const { return p_ != o.p_; }

    private:
      const Par* p_;
    };
    Iter begin() const { return Iter(pares_.data()); }
    Iter end() const { return Iter(pares_.data() + pares_.size()); }
    Iter cbegin() const { return begin(); }
    Iter cend() const { return end(); }
    bool isEmpty() const { return pares_.empty(); }
    bool contains(const QString& k) const { return buscar(k) != nullptr; }
    QString value(const QString& k, const QString& siNo = {}) const {
      const Par* p = buscar(k);
      return p ? p->texto : siNo;
    }
    QString& operator[](const QString& k) {
      if (Par* p = buscar(k)) return p->texto;
      pares_.push_back({k, {}});
      return pares_.back().texto;
    }
    void remove(const QString& k) {
      if (const Par* p = buscar(k)) pares_.erase(pares_.begin() + (p - pares_.data()));
    }

  private:
    const Par* buscar(const QString& k) const {
      for (const Par& p : pares_)
        if (p.clave == k) return &p;
      return nullptr;
    }
    Par* buscar(const QString& k) { return const_cast<Par*>(std::as_const(*this).buscar(k)); }
    std::vector<Par> pares_;
  };
  struct Guardada {
    Ediciones ediciones;
    QStringList encabezados, cargada;
    QString cargadaDe(const QString& encabezado) const;
  };
  QHash<QString, Guardada> kept_;
  // Every row of the statement a page showed, as it was first shown (headers and texts): a whole
  // read afterwards gives these rows as the operator saw them, and keeps those it no longer returns.
  struct Vista {
    QStringList encabezados, fila;
  };
  QHash<QString, Vista> vistas_;
  std::vector<QStringList> added_;                // cell texts by column (column 0 not used)
  QStringList addedHeaders_;                      // the layout they were taken with
  struct Busqueda {
    QString texto, encabezado;  // encabezado empty: any column
    bool fecha = false;
    QStringList importes;
  };
  std::vector<Busqueda> busquedas_;
  // Every row of the statement as it was read whole, the first time something needed them all.
  // Values kept as read: the text is made where used.
  bool cargaTomada_ = false;
  QStringList cargaCampos_;
  std::vector<std::vector<basic::Variant>> cargaFilas_;
  int cargaClave_ = -1;
  QSet<QString> clavesCarga_;  // keys of those rows (trimmed, upper case)
  // The count of the rows off screen, kept while nothing off screen changes: an entry on the page
  // recounts the page only. `versionFuera_` moves with every change to rows off screen.
  quint64 versionFuera_ = 0;
  struct ConteoFuera {
    quint64 version = ~quint64(0);
    QString columnas;
    int con = 0, total = 0;
  } conteoFuera_;
  // The count of the page on screen, row by row (see AvisaEscrituras), for one set of columns.
  static constexpr char kSinCodigo = 0, kSinValor = 1, kConValor = 2;
  struct ConteoPantalla {
    quint64 forma = kSinGuardar;
    QString columnas;
    int cg = -1;
    QList<int> cs;
    std::function<bool(const QStringList&)> tieneValor;
    std::vector<char> estado;
    int con = 0, total = 0;
  } conteoPantalla_;
  bool avisaEscrituras_ = false;
  char estadoFila(const Celdas& p, int r) const;
  // The server's count (see TomarConteo).
  struct ConteoBase {
    bool tomado = false;
    int total = 0, con = 0;
  } conteo_;
};
