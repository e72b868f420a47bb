#include "ModeloLineas.h"
#include <utility>

ModeloLineas::ModeloLineas() { buffer_.AvisaEscrituras(); }

Qt::ItemFlags ModeloLineas::flags(const QModelIndex& i) const {
  if (!i.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (i.column() + 1 < cols - 1) f |= Qt::ItemIsEditable;
  return f;
}

bool ModeloLineas::setData(const QModelIndex& i, const QVariant& v, int role) {
  if (role != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable)) return false;
  setText(i.row() + 1, i.column() + 1, v.toString());
  return true;
}

// A cell of a row written: its row's edit is taken now (the header and the ordinal are no edits).
// After rows came or went, the page is taken whole by the next reader instead: a key typed on a
// page of 70,000 appended rows does not wait for all of them.
void ModeloLineas::escrito(int r, int c) {
  if (c >= 1) buffer_.FilaEscrita(*this, r);
  if (dentro_ || r < 1 || c < 1 || !buffer_.AlDia(*this)) return;
  Dentro d(dentro_);
  buffer_.Guardar(*this);
}

// Another page replaces this one: what was written on it and not yet taken is taken first.
void ModeloLineas::antesDeReemplazar() {
  if (dentro_) return;
  Dentro d(dentro_);
  buffer_.Guardar(*this);
}

void ModeloLineas::insertRowsAt(int r, QVector<QVector<QString>> filas) {
  if (filas.isEmpty()) return;
  const int n = int(filas.size());
  Dentro d(dentro_);
  buffer_.Guardar(*this);  // what was written before is taken on the page as it was
  const quint64 antes = forma;
  FlexModel::insertRowsAt(r, std::move(filas));
  buffer_.Insertadas(*this, r, n, antes);
}

void ModeloLineas::Nueva() { buffer_.Nueva(); }
void ModeloLineas::TomarConteo(int total, int con) { buffer_.TomarConteo(total, con); }
void ModeloLineas::OlvidarConteo() { buffer_.OlvidarConteo(); }
void ModeloLineas::AgregarBusqueda(const QString& texto, const QString& encabezado, bool fecha, const QStringList& importes) {
  buffer_.AgregarBusqueda(texto, encabezado, fecha, importes);
}
void ModeloLineas::OlvidarBusquedas() { buffer_.OlvidarBusquedas(); }

void ModeloLineas::OlvidarPagina() {
  Dentro d(dentro_);
  buffer_.Guardar(*this);
  buffer_.OlvidarPagina();
}

void ModeloLineas::PaginaCargada(bool ultimaPagina) {
  Dentro d(dentro_);
  tocadas.clear();
  buffer_.Restaurar(*this, ultimaPagina);
}

std::vector<QStringList> ModeloLineas::TodasLasFilas(const Leer& leer) {
  Dentro d(dentro_);
  return buffer_.TodasLasFilas(*this, leer);
}

std::vector<QStringList> ModeloLineas::FilasConValor(const Leer& leer) {
  Dentro d(dentro_);
  return buffer_.FilasConValor(*this, leer);
}

std::vector<QStringList> ModeloLineas::FilasEditadas() {
  Dentro d(dentro_);
  return buffer_.FilasEditadas(*this);
}

QStringList ModeloLineas::Columna(const QString& nombre, const Leer& leer) {
  Dentro d(dentro_);
  return buffer_.Columna(*this, nombre, leer);
}

bool ModeloLineas::HayCambios() {
  Dentro d(dentro_);
  return buffer_.HayCambios(*this);
}

void ModeloLineas::ContarFilas(const QString& columnaCodigo, const QStringList& columnas,
                               const std::function<bool(const QStringList&)>& tieneValor, int* con, int* total, const Leer& leer) {
  Dentro d(dentro_);
  buffer_.ContarFilas(*this, columnaCodigo, columnas, tieneValor, con, total, leer);
}

std::vector<bool> ModeloLineas::FijarValores(const QString& columnaClave, const std::vector<ValorCelda>& valores, const Leer& leer) {
  Dentro d(dentro_);
  std::vector<bool> hecho = buffer_.FijarValores(*this, columnaClave, valores, leer);
  buffer_.Guardar(*this);  // the values written on the page are edits like typed ones
  return hecho;
}
