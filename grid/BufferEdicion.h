#pragma once
#include "Variant.h"
#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The cells of the page on screen, as the edit buffer reads and writes them: row 0 the headers,
// column 0 the ordinal, the last column the key.
class Celdas {
public:
  virtual ~Celdas() = default;
  virtual int Filas() const = 0;
  virtual int Columnas() const = 0;
  virtual QString Texto(int r, int c) const = 0;
  virtual void Fijar(int r, int c, const QString& t) = 0;
  virtual void FijarFilas(int n) = 0;
  // The page's shape (changes when rows or columns come or go), and the rows written since asked.
  virtual quint64 Forma() const = 0;
  virtual std::vector<int> TomarTocadas() = 0;
};

// What the operator changed of a paged statement: the rows as loaded, the texts typed on them
// (by key, on any page), the rows appended at the end, and the searches in force. The one source
// of the statement's rows as they stand; no widgets, no database.
class BufferEdicion {
public:
  // A new statement: nothing kept, and its rows are taken from the next whole read.
  void Nueva();
  // The whole statement read in one pass (its fields, the key field's place, its rows).
  bool QuiereCarga() const { return tomarCarga_; }
  void TomarCarga(const QStringList& campos, int clave, std::vector<std::vector<basic::Variant>> filas);
  bool CargaTomada() const { return cargaTomada_; }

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
  // A page was loaded: the kept texts go back on its rows, and on the last page the appended
  // rows that meet the searches follow.
  void Restaurar(Celdas& p, bool ultimaPagina);

  // Every row, in the statement's order, with what was typed and appended (row 0 the headers;
  // fields not on screen after the grid's columns). Without a whole read, `releer` gives the
  // statement's rows in the screen's columns (nullopt: it cannot be read, the page is all there is).
  using Releer = std::function<std::optional<std::vector<QStringList>>(const QStringList& encabezados)>;
  std::vector<QStringList> TodasLasFilas(Celdas& p, const Releer& releer);
  QStringList Columna(Celdas& p, const QString& nombre, const Releer& releer);
  bool HayCambios(Celdas& p);
  void ContarFilas(Celdas& p, const QString& columnaCodigo, const QStringList& columnas,
                   const std::function<bool(const QStringList&)>& tieneValor, int* con, int* total, const Releer& releer);
  struct ValorCelda {
    QString valorClave, columna, texto;
  };
  std::vector<bool> FijarValores(Celdas& p, const QString& columnaClave, const std::vector<ValorCelda>& valores);

private:
  std::vector<QStringList> todas(Celdas& p, const Releer& leer);
  QString claveDeFila(const Celdas& p, int r) const;
  QStringList alineada(const QStringList& row, const QStringList& headers) const;
  bool coincideBusqueda(const QStringList& row, const QStringList& headers) const;
  void contarFuera(int columnasPagina, const QString& columnaCodigo, const QStringList& columnas,
                   const std::function<bool(const QStringList&)>& tieneValor, bool pantalla, int* con, int* total);

  // What the page showed when it was loaded.
  QStringList headersLoaded_;
  std::vector<QStringList> rowsLoaded_;
  // The grid's shape when the edits were last kept (kSinGuardar: read the page whole next time),
  // and for each appended row on screen its place in added_ (-1: a blank row, not kept).
  static constexpr quint64 kSinGuardar = ~quint64(0);
  quint64 formaGuardada_ = kSinGuardar;
  std::vector<int> agregadaDeFila_;
  QHash<QString, QHash<QString, QString>> kept_;  // key -> header -> text
  std::vector<QStringList> added_;                // cell texts by column
  QStringList addedHeaders_;                      // the layout they were taken with
  struct Busqueda {
    QString texto, encabezado;  // encabezado empty: any column
    bool fecha = false;
    QStringList importes;
  };
  std::vector<Busqueda> busquedas_;
  // Every row of the statement as it was loaded, read in the count's own pass: what the grid
  // holds, whatever the statement returns later. Values kept as read: the text is made where used.
  bool tomarCarga_ = false, cargaTomada_ = false;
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
};
