#pragma once
#include "BufferEdicion.h"
#include "FlexModel.h"

// The rows of a paged statement as the operator works them, as one model: the page on screen
// (the cells a view shows: row 0 the headers, column 0 the ordinal, the key last), what was typed
// on any page, the rows appended at the end and the searches in force. A write to a cell of the
// page (the editor's, a fill, an import's) is taken at once as an edit of the row's key; a page
// loaded gets its edits back. No widgets and no database: the whole statement, when something
// needs every row, comes through the reader given.
class ModeloLineas final : public ui::FlexModel {
public:
  ModeloLineas();
  using Leer = BufferEdicion::Leer;
  using ValorCelda = BufferEdicion::ValorCelda;
  using Lectura = BufferEdicion::Lectura;

  // The page's cells are text a view may edit (the key, last, is not).
  Qt::ItemFlags flags(const QModelIndex& i) const override;
  bool setData(const QModelIndex& i, const QVariant& v, int role = Qt::EditRole) override;

  // A new statement: nothing kept.
  void Nueva();
  // The server's count of the statement's rows (see BufferEdicion::TomarConteo).
  void TomarConteo(int total, int con);
  void OlvidarConteo();
  void AgregarBusqueda(const QString& texto, const QString& encabezado, bool fecha, const QStringList& importes = {});
  void OlvidarBusquedas();
  // The page on screen is no loaded page (a blank grid).
  void OlvidarPagina();
  int AgregadasEnPantalla() const { return buffer_.AgregadasEnPantalla(); }
  // A page's cells were set: what was typed on its rows goes back on them, and on the last page
  // the appended rows that meet the searches follow.
  void PaginaCargada(bool ultimaPagina);

  // Every row, in the statement's order, with what was typed and appended (row 0 the headers;
  // fields not on the page after its columns); read whole through `leer` the first time.
  std::vector<QStringList> TodasLasFilas(const Leer& leer);
  // The rows that may hold a value as ContarFilas tells it (see BufferEdicion::FilasConValor).
  std::vector<QStringList> FilasConValor(const Leer& leer);
  // The rows typed on, as they are now, and the appended ones: what changed since the load.
  std::vector<QStringList> FilasEditadas();
  QStringList Columna(const QString& nombre, const Leer& leer);
  bool HayCambios();
  void ContarFilas(const QString& columnaCodigo, const QStringList& columnas,
                   const std::function<bool(const QStringList&)>& tieneValor, int* con, int* total, const Leer& leer);
  std::vector<bool> FijarValores(const QString& columnaClave, const std::vector<ValorCelda>& valores, const Leer& leer = {});

  // Rows inserted after the loaded ones are the appended rows: the buffer takes them as they come.
  void insertRowsAt(int r, QVector<QVector<QString>> rows) override;

private:
  void escrito(int r, int c) override;
  void antesDeReemplazar() override;
  // While the buffer itself writes the page (a page loaded, an import), its writes are not edits
  // taken one by one: the buffer takes the page whole afterwards.
  struct Dentro {
    explicit Dentro(bool& b) : b_(b), antes_(b) { b_ = true; }
    ~Dentro() { b_ = antes_; }
    bool& b_;
    bool antes_;
  };
  bool dentro_ = false;
  BufferEdicion buffer_;
};
