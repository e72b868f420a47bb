#include "BufferEdicion.h"
#include "GridSql.h"
#include "Text.h"
#include <algorithm>

namespace {
// A value of the load as the grid shows it: empty for NULL.
QString textoDe(const std::vector<basic::Variant>& fila, int i) {
  if (i < 0 || size_t(i) >= fila.size()) return {};
  const basic::Variant& v = fila[size_t(i)];
  return v.isNull() || v.isEmpty() ? QString() : v.toString();
}
// A code's key (trimmed, upper case) for a lookup or a set that lives no longer than the code's
// text: it refers to that text instead of copying it, unless the code has lower case letters.
QString claveDeVista(const QString& codigo) {
  const QStringView t = QStringView(codigo).trimmed();
  return QString::fromRawData(t.data(), t.size()).toUpper();
}
// Blank without building a trimmed copy (codes are stored padded with blanks).
bool EnBlanco(const QString& s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}
}  // namespace

void BufferEdicion::Nueva() {
  kept_.clear();
  added_.clear();
  ++versionFuera_;
  addedHeaders_.clear();
  agregadaDeFila_.clear();
  busquedas_.clear();
  rowsLoaded_.clear();
  headersLoaded_.clear();
  formaGuardada_ = kSinGuardar;
  cargaTomada_ = false;
  cargaCampos_.clear();
  cargaFilas_.clear();
  cargaClave_ = -1;
  clavesCarga_.clear();
  vistas_.clear();
  conteo_ = {};
}

void BufferEdicion::TomarConteo(int total, int con) {
  conteo_ = {true, total, con};
  ++versionFuera_;
}

void BufferEdicion::OlvidarConteo() {
  conteo_ = {};
  ++versionFuera_;
}

QString BufferEdicion::Guardada::cargadaDe(const QString& encabezado) const {
  const int i = basic::IndexOfName(encabezados, encabezado, 1);
  return i > 0 ? cargada.value(i) : QString();
}

bool BufferEdicion::asegurarCarga(const Leer& leer) {
  if (cargaTomada_) return true;
  if (!leer) return false;
  std::optional<Lectura> l = leer({});
  if (!l) return false;
  TomarCarga(l->campos, l->clave, std::move(l->filas));
  if (!cargaTomada_) return false;
  // The rows a page showed are the sheet's as the operator saw them (another workstation may have
  // changed them since); a row shown or typed on that the statement no longer returns (another
  // workstation's sheet took its article, or deleted the sheet) stays: what is typed on it is
  // saved, and the save's checks see it.
  if (!vistas_.isEmpty()) {
    QList<int> desde;
    const Vista* ultima = nullptr;
    for (auto& f : cargaFilas_) {
      auto v = vistas_.constFind(textoDe(f, cargaClave_).trimmed().toUpper());
      if (v == vistas_.constEnd()) continue;
      if (ultima == nullptr || ultima->encabezados != v->encabezados) {
        desde.clear();
        for (const QString& campo : cargaCampos_) desde << basic::IndexOfName(v->encabezados, campo, 1);
      }
      ultima = &*v;
      for (int i = 0; i < desde.size() && size_t(i) < f.size(); ++i)
        if (desde[i] > 0) f[size_t(i)] = basic::Variant(v->fila.value(desde[i]));
    }
  }
  std::vector<std::pair<QString, std::pair<QStringList, QStringList>>> faltan;
  for (auto it = vistas_.cbegin(); it != vistas_.cend(); ++it)
    if (!clavesCarga_.contains(it.key())) faltan.push_back({it.key(), {it->encabezados, it->fila}});
  for (auto it = kept_.cbegin(); it != kept_.cend(); ++it)
    if (!it->cargada.isEmpty() && !clavesCarga_.contains(it.key()) && !vistas_.contains(it.key()))
      faltan.push_back({it.key(), {it->encabezados, it->cargada}});
  std::sort(faltan.begin(), faltan.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [k, v] : faltan) {
    std::vector<basic::Variant> row;
    row.reserve(size_t(cargaCampos_.size()));
    for (const QString& campo : cargaCampos_) {
      const int i = basic::IndexOfName(v.first, campo, 1);
      row.emplace_back(i > 0 ? v.second.value(i) : QString());
    }
    clavesCarga_.insert(k);
    cargaFilas_.push_back(std::move(row));
  }
  return true;
}

void BufferEdicion::TomarCarga(const QStringList& campos, int clave, std::vector<std::vector<basic::Variant>> filas) {
  cargaCampos_ = campos;
  cargaClave_ = clave;
  cargaFilas_ = std::move(filas);
  ++versionFuera_;
  clavesCarga_.reserve(int(cargaFilas_.size()));
  if (cargaClave_ >= 0)
    for (const auto& f : cargaFilas_) clavesCarga_.insert(textoDe(f, cargaClave_).trimmed().toUpper());
  cargaTomada_ = cargaClave_ >= 0;
}

QString BufferEdicion::claveDeFila(const Celdas& p, int r) const {
  return p.Texto(r, p.Columnas() - 1).trimmed().toUpper();
}

void BufferEdicion::Guardar(Celdas& p) {
    const quint64 forma = p.Forma();
  const std::vector<int> tocadas = p.TomarTocadas();
  const bool incremental = forma == formaGuardada_;
  formaGuardada_ = kSinGuardar;
  if (headersLoaded_.isEmpty()) return;
  const int loaded = int(rowsLoaded_.size());
  const int keyCol = p.Columnas() - 1;
  // A row of the page as loaded: what differs from the load is kept by the row's key.
  auto guardarCargada = [&](int r) {
    const QStringList& orig = rowsLoaded_[size_t(r - 1)];
    const QString key = orig.value(keyCol).trimmed().toUpper();
    auto it = kept_.find(key);
    for (int c = 1; c < keyCol; ++c) {
      const QString now = p.Texto(r, c);
      if (now != orig.value(c)) {
        if (it == kept_.end()) it = kept_.insert(key, {});
        if (it->cargada.isEmpty()) {
          it->encabezados = headersLoaded_;
          it->cargada = orig;
        }
        it->ediciones[headersLoaded_[c]] = now;
      } else if (it != kept_.end()) {
        it->ediciones.remove(headersLoaded_[c]);
      }
    }
    if (it != kept_.end() && it->ediciones.isEmpty()) kept_.erase(it);
  };
  // An added row on screen, and whether it holds anything.
  auto agregada = [&](int r, bool* any) {
    QStringList row;
    *any = false;
    for (int c = 0; c < p.Columnas(); ++c) {
      row << (c == 0 ? QString() : p.Texto(r, c));
      if (c > 0 && c < keyCol && !row.last().trimmed().isEmpty()) *any = true;
    }
    return row;
  };
  // Only the rows typed on since the last time, when nothing else changed: a page of thousands
  // of appended rows is not read whole at every entry.
  if (incremental && std::none_of(tocadas.begin(), tocadas.end(), [](int r) { return r == 0; })) {
    bool completa = false;
    for (int r : tocadas) {
      if (r <= loaded) {
        guardarCargada(r);
        continue;
      }
      const size_t k = size_t(r - loaded - 1);
      const int m = k < agregadaDeFila_.size() ? agregadaDeFila_[k] : -1;
      bool any = false;
      QStringList row = agregada(r, &any);
      if (m >= 0 && any) added_[size_t(m)] = std::move(row);
      else if (m >= 0 || any) completa = true;  // a row gone blank or a blank one filled: the list shifts
    }
    if (!completa) {
      formaGuardada_ = forma;
      return;
    }
  }
  QStringList headers;
  for (int c = 0; c < p.Columnas(); ++c) headers << p.Texto(0, c);
  if (headers != headersLoaded_) return;  // another statement's layout: nothing to compare with
  for (int r = 1; r <= loaded && r < p.Filas(); ++r) guardarCargada(r);
  std::vector<QStringList> found;
  std::vector<int> deFila;
  for (int r = loaded + 1; r < p.Filas(); ++r) {
    bool any = false;
    QStringList row = agregada(r, &any);
    deFila.push_back(any ? int(found.size()) : -1);
    if (any) found.push_back(std::move(row));
  }
  for (auto& a : added_) a = alineada(a, headers);
  addedHeaders_ = headers;
  // The added rows on screen replace what was kept of them (a row gone blank is dropped); the
  // rows kept but not shown (another search) stay; new ones follow the last one shown.
  const size_t antes = added_.size();
  std::vector<char> mostrada(antes, 0);
  std::vector<int> desdeFila(antes, -1);  // kept row -> its place in found
  std::vector<int> nuevas;                // places in found of rows added on screen
  for (size_t k = 0; k < deFila.size(); ++k) {
    const int m = k < agregadaDeFila_.size() ? agregadaDeFila_[k] : -1;
    if (m >= 0 && size_t(m) < antes) {
      mostrada[size_t(m)] = 1;
      desdeFila[size_t(m)] = deFila[k];
    } else if (deFila[k] >= 0) {
      nuevas.push_back(deFila[k]);
    }
  }
  size_t tras = antes;  // new rows go after this one (antes: at the end)
  for (size_t i = antes; i-- > 0;)
    if (mostrada[i]) {
      tras = i;
      break;
    }
  std::vector<QStringList> todas;
  todas.reserve(antes + nuevas.size());
  std::vector<int> lugar(found.size(), -1);  // found row -> its new place in added_
  auto agregar = [&](int f) {
    lugar[size_t(f)] = int(todas.size());
    todas.push_back(std::move(found[size_t(f)]));
  };
  for (size_t i = 0; i < antes; ++i) {
    if (!mostrada[i]) todas.push_back(std::move(added_[i]));
    else if (desdeFila[i] >= 0) agregar(desdeFila[i]);
    if (i == tras)
      for (int f : nuevas) agregar(f);
  }
  if (tras == antes)
    for (int f : nuevas) agregar(f);
  added_ = std::move(todas);
  ++versionFuera_;
  for (int& i : deFila)
    if (i >= 0) i = lugar[size_t(i)];
  agregadaDeFila_ = std::move(deFila);
  formaGuardada_ = forma;
}

void BufferEdicion::Insertadas(Celdas& p, int r, int n, quint64 formaAntes) {
  if (formaGuardada_ != formaAntes || headersLoaded_.isEmpty()) return;  // the next Guardar reads the page whole
  formaGuardada_ = kSinGuardar;
  const int loaded = int(rowsLoaded_.size());
  const int k0 = r - loaded - 1;  // the first inserted row's place among the rows after the loaded ones
  if (n <= 0 || k0 < 0 || agregadaDeFila_.size() != size_t(p.Filas() - n - 1 - loaded) || size_t(k0) > agregadaDeFila_.size())
    return;
  QStringList headers;
  for (int c = 0; c < p.Columnas(); ++c) headers << p.Texto(0, c);
  if (headers != headersLoaded_ || (!added_.empty() && headers != addedHeaders_)) return;
  addedHeaders_ = headers;
  // As Guardar places rows new on screen: after the last appended row shown, else at the end.
  size_t lugar = added_.size();
  if (const auto u = std::max_element(agregadaDeFila_.begin(), agregadaDeFila_.end()); u != agregadaDeFila_.end() && *u >= 0)
    lugar = size_t(*u) + 1;
  const int keyCol = p.Columnas() - 1;
  std::vector<QStringList> nuevas;
  std::vector<int> deFila(size_t(n), -1);
  for (int i = 0; i < n; ++i) {
    QStringList fila = p.Fila(r + i);  // shared with the page: read only
    bool any = false;
    for (int c = 1; c < keyCol && c < fila.size() && !any; ++c) any = !EnBlanco(fila.at(c));
    if (!any) continue;
    deFila[size_t(i)] = int(lugar + nuevas.size());
    nuevas.push_back(std::move(fila));
  }
  if (!nuevas.empty()) {
    for (int& m : agregadaDeFila_)
      if (m >= int(lugar)) m += int(nuevas.size());
    added_.insert(added_.begin() + qsizetype(lugar), std::make_move_iterator(nuevas.begin()), std::make_move_iterator(nuevas.end()));
    ++versionFuera_;
  }
  agregadaDeFila_.insert(agregadaDeFila_.begin() + k0, deFila.begin(), deFila.end());
  formaGuardada_ = p.Forma();
}

QStringList BufferEdicion::sinOrdinal(QStringList row) {
  if (!row.isEmpty() && !row[0].isEmpty()) row[0] = QString();
  return row;
}

bool BufferEdicion::coincideBusqueda(const QStringList& row, const QStringList& headers) const {
  for (const Busqueda& b : busquedas_) {
    bool alguna = false;
    for (int c = 1; c < headers.size() - 1 && !alguna; ++c) {
      if (!b.encabezado.isEmpty() && !basic::TextEq(headers[c], b.encabezado)) continue;
      const QString v = row.value(c).trimmed();
      if (b.importes.contains(headers[c].trimmed(), Qt::CaseInsensitive))
        alguna = !v.isEmpty() && gridsql::TextoImporte(v).contains(gridsql::BuscadoImporte(b.texto));
      else
        alguna = b.fecha ? basic::TextEq(v, b.texto) : v.contains(b.texto, Qt::CaseInsensitive);
    }
    if (!alguna) return false;
  }
  return true;
}

void BufferEdicion::Restaurar(Celdas& p, bool ultimaPagina) {
    const int keyCol = p.Columnas() - 1;
  QStringList headers;
  for (int c = 0; c < p.Columnas(); ++c) headers << p.Texto(0, c);
  // Remember the page as loaded; no added row is on screen yet.
  formaGuardada_ = kSinGuardar;
  ++versionFuera_;
  headersLoaded_ = headers;
  agregadaDeFila_.clear();
  rowsLoaded_.clear();
  const bool vacia = p.Filas() == 2 && [&] {
    for (int c = 0; c < p.Columnas(); ++c)
      if (!p.Texto(1, c).isEmpty()) return false;
    return true;
  }();
  const int dataRows = vacia ? 0 : p.Filas() - 1;
  for (int r = 1; r <= dataRows; ++r) {
    QStringList row;
    for (int c = 0; c < p.Columnas(); ++c) row << p.Texto(r, c);
    rowsLoaded_.push_back(row);
  }
  for (int r = 1; !cargaTomada_ && r <= dataRows; ++r)
    if (const QString k = claveDeFila(p, r); !k.isEmpty() && !vistas_.contains(k)) vistas_.insert(k, {headers, rowsLoaded_[size_t(r - 1)]});
  // A row the statement returns now but did not at the load (another operator's change) is
  // part of the sheet from the moment it is shown: what is typed on it is saved too.
  if (cargaTomada_ && dataRows > 0) {
    QList<int> desde;
    for (const QString& campo : cargaCampos_) desde << basic::IndexOfName(headers, campo);
    for (int r = 1; r <= dataRows; ++r) {
      const QString k = claveDeFila(p, r);
      if (k.isEmpty() || clavesCarga_.contains(k)) continue;
      std::vector<basic::Variant> row;
      row.reserve(size_t(desde.size()));
      for (int i : desde) row.emplace_back(i > 0 ? p.Texto(r, i) : QString());
      clavesCarga_.insert(k);
      cargaFilas_.push_back(std::move(row));
    }
  }
  // Kept texts on the rows with the same key.
  for (int r = 1; r <= dataRows; ++r) {
    auto it = kept_.find(claveDeFila(p, r));
    if (it == kept_.end()) continue;
    for (auto c = it->ediciones.begin(); c != it->ediciones.end(); ++c) {
      const int col = int(headers.indexOf(c.key()));
      if (col > 0 && col < keyCol) p.Fijar(r, col, c.value());
    }
  }
  // Added rows come back at the end of the last page: those that meet the search in force.
  if (ultimaPagina && !added_.empty()) {
    std::vector<QStringList> filas;
    for (size_t i = 0; i < added_.size(); ++i) {
      QStringList row = alineada(added_[i], headers);
      if (!busquedas_.empty() && !coincideBusqueda(row, headers)) continue;
      agregadaDeFila_.push_back(int(i));
      filas.push_back(std::move(row));
    }
    int r = dataRows + 1;
    if (!filas.empty()) p.FijarFilas(r + int(filas.size()));
    for (const QStringList& row : filas) {
      for (int c = 1; c < p.Columnas(); ++c) p.Fijar(r, c, row.value(c));
      ++r;
    }
  }
}

// An added row in the column layout given: by position when the layout is the one it was taken
// with, else by column name.
QStringList BufferEdicion::alineada(const QStringList& row, const QStringList& headers) const {
  if (headers == addedHeaders_) return row;
  QStringList out;
  for (int c = 0; c < headers.size(); ++c) {
    const int from = c == 0 ? -1 : int(addedHeaders_.indexOf(headers[c]));
    out << (from > 0 ? row.value(from) : QString());
  }
  return out;
}

std::vector<QStringList> BufferEdicion::TodasLasFilas(Celdas& p, const Leer& leer) { return todas(p, leer); }

std::vector<QStringList> BufferEdicion::todas(Celdas& p, const Leer& leer) {
  Guardar(p);
  asegurarCarga(leer);
  std::vector<QStringList> out;
  QStringList headers;
  for (int c = 0; c < p.Columnas(); ++c) headers << p.Texto(0, c);
  const int keyCol = p.Columnas() - 1;
  auto conEdiciones = [&](QStringList& row, const QString& key) {
    auto it = kept_.find(key.trimmed().toUpper());
    if (it == kept_.end()) return;
    for (auto c = it->ediciones.begin(); c != it->ediciones.end(); ++c)
      if (int col = int(headers.indexOf(c.key())); col > 0 && col < keyCol) row[col] = c.value();
  };
  if (cargaTomada_) {
    // The rows as loaded; fields the grid does not show follow its own columns.
    QHash<QString, int> campo;
    for (int i = 0; i < cargaCampos_.size(); ++i) campo.insert(cargaCampos_[i].toUpper(), i);
    QList<int> desde;
    QStringList todas = headers;
    for (int c = 0; c < headers.size(); ++c) desde << (c == 0 ? -1 : campo.value(headers[c].toUpper(), -1));
    for (int i = 0; i < cargaCampos_.size(); ++i)
      if (!headers.contains(cargaCampos_[i], Qt::CaseInsensitive)) {
        todas << cargaCampos_[i];
        desde << i;
      }
    out.reserve(cargaFilas_.size() + added_.size() + 1);
    out.push_back(todas);
    for (const auto& f : cargaFilas_) {
      QStringList row;
      row.reserve(desde.size());
      for (int i : desde) row << textoDe(f, i);
      conEdiciones(row, textoDe(f, cargaClave_));
      out.push_back(std::move(row));
    }
    for (const auto& a : added_) {
      QStringList row = sinOrdinal(alineada(a, headers));
      while (row.size() < todas.size()) row << QString();
      out.push_back(std::move(row));
    }
    return out;
  }
  out.push_back(headers);
  // The statement cannot be read whole: what the grid holds is all there is.
  for (int r = 1; r <= int(rowsLoaded_.size()) && r < p.Filas(); ++r) {
    QStringList row;
    for (int c = 0; c < p.Columnas(); ++c) row << p.Texto(r, c);
    out.push_back(row);
  }
  for (const auto& a : added_) out.push_back(sinOrdinal(alineada(a, headers)));
  return out;
}

std::vector<QStringList> BufferEdicion::FilasConValor(Celdas& p, const Leer& leer) {
  if (!conteo_.tomado || conteo_.con > 0 || cargaTomada_) return todas(p, leer);
  return editadas(p);
}

std::vector<QStringList> BufferEdicion::FilasEditadas(Celdas& p) { return editadas(p); }

std::vector<QStringList> BufferEdicion::editadas(Celdas& p) {
  Guardar(p);
  QStringList headers;
  for (int c = 0; c < p.Columnas(); ++c) headers << p.Texto(0, c);
  std::vector<QStringList> out;
  out.reserve(size_t(kept_.size()) + added_.size() + 1);
  out.push_back(headers);
  QStringList claves = kept_.keys();
  std::sort(claves.begin(), claves.end());
  for (const QString& k : claves) {
    const Guardada& g = kept_[k];
    if (g.cargada.isEmpty()) continue;
    QStringList row;
    for (int c = 0; c < headers.size(); ++c) row << (c == 0 ? QString() : g.ediciones.value(headers[c], g.cargadaDe(headers[c])));
    out.push_back(std::move(row));
  }
  for (const auto& a : added_) out.push_back(sinOrdinal(alineada(a, headers)));
  return out;
}

QStringList BufferEdicion::Columna(Celdas& p, const QString& nombre, const Leer& leer) {
  QStringList out;
  if (!cargaTomada_ && leer) {
    Guardar(p);
    if (std::optional<Lectura> l = leer({nombre}); l && l->clave >= 0) {
      // The column as TodasLasFilas gives it: the rows shown as they were seen, then those the
      // statement no longer returns, what was typed, and the appended rows.
      QString encabezado;
      for (int c = 1; c < p.Columnas(); ++c)
        if (basic::TextEq(p.Texto(0, c), nombre)) encabezado = p.Texto(0, c);
      const int campo = basic::IndexOfName(l->campos, nombre);
      auto valor = [&](const QString& clave, QString v) {
        if (auto vi = vistas_.constFind(clave); vi != vistas_.constEnd())
          if (const int i = basic::IndexOfName(vi->encabezados, nombre, 1); i > 0) v = vi->fila.value(i);
        if (auto g = kept_.constFind(clave); g != kept_.constEnd() && !encabezado.isEmpty() && g->ediciones.contains(encabezado))
          v = g->ediciones.value(encabezado);
        return v;
      };
      QSet<QString> vistas;  // its keys refer to the texts of `l`, which outlives it
      vistas.reserve(qsizetype(l->filas.size()));
      out.reserve(qsizetype(l->filas.size() + added_.size()));
      for (const auto& f : l->filas) {
        const QString clave = claveDeVista(textoDe(f, l->clave));
        vistas.insert(clave);
        out << valor(clave, textoDe(f, campo));
      }
      QStringList faltan;
      for (auto it = vistas_.cbegin(); it != vistas_.cend(); ++it)
        if (!vistas.contains(it.key())) faltan << it.key();
      for (auto it = kept_.cbegin(); it != kept_.cend(); ++it)
        if (!it->cargada.isEmpty() && !vistas.contains(it.key()) && !vistas_.contains(it.key())) faltan << it.key();
      std::sort(faltan.begin(), faltan.end());
      for (const QString& k : faltan) {
        auto g = kept_.constFind(k);
        out << valor(k, g == kept_.constEnd() ? QString() : g->cargadaDe(nombre));
      }
      const int ca = basic::IndexOfName(addedHeaders_, nombre);
      for (const auto& a : added_) out << a.value(ca);
      return out;
    }
  }
  if (!asegurarCarga(leer)) {
    const auto filas = todas(p, leer);
    const int c = filas.empty() ? -1 : basic::IndexOfName(filas[0], nombre, 1);
    for (size_t r = 1; c > 0 && r < filas.size(); ++r) out << filas[r].value(c);
    return out;
  }
  Guardar(p);
    QString encabezado;  // the grid's name of the column, under which its edits are kept
  for (int c = 1; c < p.Columnas(); ++c)
    if (basic::TextEq(p.Texto(0, c), nombre)) encabezado = p.Texto(0, c);
  const int campo = basic::IndexOfName(cargaCampos_, nombre);
  out.reserve(qsizetype(cargaFilas_.size() + added_.size()));
  for (const auto& f : cargaFilas_) {
    QString v = textoDe(f, campo);
    if (!kept_.isEmpty() && !encabezado.isEmpty()) {
      auto it = kept_.constFind(claveDeVista(textoDe(f, cargaClave_)));
      if (it != kept_.constEnd() && it->ediciones.contains(encabezado)) v = it->ediciones.value(encabezado);
    }
    out << v;
  }
  const int ca = basic::IndexOfName(addedHeaders_, nombre);
  for (const auto& a : added_) out << a.value(ca);
  return out;
}

std::vector<bool> BufferEdicion::FijarValores(Celdas& p, const QString& columnaClave, const std::vector<ValorCelda>& valores,
                                              const Leer& leer) {
  std::vector<bool> hecho(valores.size(), false);
  Guardar(p);
  ++versionFuera_;  // rows off screen may take a value
  QStringList headers;
  for (int c = 0; c < p.Columnas(); ++c) headers << p.Texto(0, c);
  const int cClave = basic::IndexOfName(headers, columnaClave, 1);
  if (cClave < 0) return hecho;
  const bool esLaClave = cClave == p.Columnas() - 1 || basic::TextEq(headers[cClave], headers.value(p.Columnas() - 1));
  auto k = [](const QString& t) { return t.trimmed().toUpper(); };
  // Where each key is: on screen, typed on another page, appended, or in the statement read
  // whole (read only when a key is none of the others); the first row wins.
  QHash<QString, int> pantalla;
  for (int r = p.Filas() - 1; r >= 1; --r) pantalla.insert(k(p.Texto(r, cClave)), r);
  QHash<QString, size_t> agregadas;
  for (size_t i = added_.size(); i-- > 0;) agregadas.insert(k(alineada(added_[i], headers).value(cClave)), i);
  bool leida = false;
  // The value of the key column -> its row in the whole read (keys refer to its texts, which
  // nothing changes while this runs).
  QHash<QString, size_t> carga;
  auto enCarga = [&](const QString& clave) -> std::optional<size_t> {
    if (!leida) {
      leida = true;
      if (asegurarCarga(leer))
        if (const int campo = basic::IndexOfName(cargaCampos_, columnaClave); campo >= 0)
          for (size_t i = cargaFilas_.size(); i-- > 0;) carga.insert(claveDeVista(textoDe(cargaFilas_[i], campo)), i);
    }
    auto it = carga.constFind(clave);
    return it == carga.constEnd() ? std::nullopt : std::optional<size_t>(*it);
  };
  // A row of another page kept by its key, with the texts it was loaded with.
  auto guardadaDeCarga = [&](size_t fila) -> Guardada& {
    const std::vector<basic::Variant>& f = cargaFilas_[fila];
    auto it = kept_.find(k(textoDe(f, cargaClave_)));
    if (it == kept_.end()) it = kept_.insert(k(textoDe(f, cargaClave_)), {});
    if (it->cargada.isEmpty()) {
      it->encabezados = headers;
      it->cargada.reserve(headers.size());
      for (int c = 0; c < headers.size(); ++c)
        it->cargada << (c == 0 ? QString() : textoDe(f, basic::IndexOfName(cargaCampos_, headers[c])));
    }
    return *it;
  };
  QHash<QString, int> columnas;
  for (size_t i = 0; i < valores.size(); ++i) {
    const ValorCelda& v = valores[i];
    const QString clave = k(v.valorClave);
    const bool guardada = esLaClave && kept_.contains(clave);
    if (v.columna.isEmpty()) {
      hecho[i] = pantalla.contains(clave) || guardada || agregadas.contains(clave) || enCarga(clave);
      continue;
    }
    auto c = columnas.constFind(v.columna);
    if (c == columnas.constEnd()) c = columnas.insert(v.columna, basic::IndexOfName(headers, v.columna, 1));
    const int cCol = *c;
    if (cCol < 0) continue;
    if (auto r = pantalla.constFind(clave); r != pantalla.constEnd()) {
      p.Fijar(*r, cCol, v.texto);  // on screen: the cell itself
    } else if (guardada) {
      kept_[clave].ediciones[headers[cCol]] = v.texto;  // typed on another page before
    } else if (auto a = agregadas.constFind(clave); a != agregadas.constEnd()) {
      QStringList row = alineada(added_[*a], headers);
      while (row.size() <= cCol) row << QString();
      row[cCol] = v.texto;
      added_[*a] = row;
    } else if (const std::optional<size_t> l = enCarga(clave)) {
      guardadaDeCarga(*l).ediciones[headers[cCol]] = v.texto;  // a row of another page, kept as typed text is
    } else {
      continue;
    }
    hecho[i] = true;
  }
  return hecho;
}

void BufferEdicion::ContarFilas(Celdas& p, const QString& columnaCodigo, const QStringList& columnas,
                                const std::function<bool(const QStringList&)>& tieneValor, int* con, int* total, const Leer& leer) {
  *con = *total = 0;
  if (!conteo_.tomado && !asegurarCarga(leer)) {
    // Neither counted by the server nor read whole: the rows there are.
    const auto filas = todas(p, {});
    if (filas.empty()) return;
    const int c = basic::IndexOfName(filas[0], columnaCodigo);
    QList<int> cs;
    for (const QString& n : columnas) cs << basic::IndexOfName(filas[0], n);
    QStringList v;
    for (size_t r = 1; r < filas.size(); ++r) {
      if (filas[r].value(c).trimmed().isEmpty()) continue;
      ++*total;
      v.clear();
      for (int i : cs) v << filas[r].value(i);
      if (tieneValor(v)) ++*con;
    }
    return;
  }
  // The page on screen is counted as it is now, the other rows as they were kept: counting
  // after every entry does not copy a page of thousands of rows.
  QStringList headers;
  for (int col = 0; col < p.Columnas(); ++col) headers << p.Texto(0, col);
  const bool pantalla = !headersLoaded_.isEmpty() && headers == headersLoaded_;
  if (!pantalla) Guardar(p);
  const QString claveConteo = columnaCodigo + "|" + columnas.join('|');
  if (pantalla && conteoFuera_.version == versionFuera_ && conteoFuera_.columnas == claveConteo) {
    *con = conteoFuera_.con;
    *total = conteoFuera_.total;
  } else {
    if (conteo_.tomado)
      contarDesdeConteo(columnaCodigo, columnas, tieneValor, pantalla, con, total);
    else
      contarFuera(p.Columnas(), columnaCodigo, columnas, tieneValor, pantalla, con, total);
    if (pantalla) conteoFuera_ = {versionFuera_, claveConteo, *con, *total};
  }
  if (!pantalla) return;
  ConteoPantalla& cp = conteoPantalla_;
  if (!(avisaEscrituras_ && cp.forma == p.Forma() && cp.columnas == claveConteo && int(cp.estado.size()) == p.Filas())) {
    cp = {};
    cp.columnas = claveConteo;
    cp.cg = basic::IndexOfName(headers, columnaCodigo, 1);
    for (const QString& n : columnas) cp.cs << basic::IndexOfName(headers, n, 1);
    cp.tieneValor = tieneValor;
    cp.estado.assign(size_t(p.Filas()), kSinCodigo);
    for (int r = 1; r < p.Filas(); ++r) {
      const char e = estadoFila(p, r);
      cp.estado[size_t(r)] = e;
      cp.total += e != kSinCodigo ? 1 : 0;
      cp.con += e == kConValor ? 1 : 0;
    }
    // Kept only while the owner tells every write: then a write recounts its own row only.
    cp.forma = avisaEscrituras_ ? p.Forma() : kSinGuardar;
  }
  *con += cp.con;
  *total += cp.total;
}

char BufferEdicion::estadoFila(const Celdas& p, int r) const {
  const ConteoPantalla& cp = conteoPantalla_;
  if (cp.cg <= 0 || EnBlanco(p.Texto(r, cp.cg))) return kSinCodigo;
  QStringList v;
  v.reserve(cp.cs.size());
  for (int k : cp.cs) v << (k > 0 ? p.Texto(r, k) : QString());
  return cp.tieneValor(v) ? kConValor : kSinValor;
}

void BufferEdicion::FilaEscrita(const Celdas& p, int r) {
  ConteoPantalla& cp = conteoPantalla_;
  if (cp.forma != p.Forma() || r < 0 || size_t(r) >= cp.estado.size()) return;
  if (r == 0) {  // the headers: the columns counted may have moved
    cp.forma = kSinGuardar;
    return;
  }
  const char antes = cp.estado[size_t(r)], ahora = estadoFila(p, r);
  cp.estado[size_t(r)] = ahora;
  cp.total += (ahora != kSinCodigo) - (antes != kSinCodigo);
  cp.con += (ahora == kConValor) - (antes == kConValor);
}

// The rows off screen from the server's count: the page as loaded leaves it (it is counted as
// it is now), a row typed on another page counts as typed instead of as loaded, and the appended
// rows off screen are added.
void BufferEdicion::contarDesdeConteo(const QString& columnaCodigo, const QStringList& columnas,
                                      const std::function<bool(const QStringList&)>& tieneValor, bool pantalla, int* con, int* total) {
  *con = conteo_.con;
  *total = conteo_.total;
  auto contar = [&](const QString& codigo, const QStringList& v, int signo) {
    if (EnBlanco(codigo)) return;
    *total += signo;
    if (tieneValor(v)) *con += signo;
  };
  QStringList v;
  QSet<QString> claveEnPantalla;
  if (pantalla && !rowsLoaded_.empty()) {
    const int keyCol = int(headersLoaded_.size()) - 1;
    const int c = basic::IndexOfName(headersLoaded_, columnaCodigo, 1);
    QList<int> cs;
    for (const QString& n : columnas) cs << basic::IndexOfName(headersLoaded_, n, 1);
    for (const QStringList& f : rowsLoaded_) {
      claveEnPantalla.insert(f.value(keyCol).trimmed().toUpper());
      v.clear();
      for (int k : cs) v << (k > 0 ? f.value(k) : QString());
      contar(c > 0 ? f.value(c) : QString(), v, -1);
    }
  }
  for (auto it = kept_.cbegin(); it != kept_.cend(); ++it) {
    const Guardada& g = it.value();
    if (g.cargada.isEmpty() || claveEnPantalla.contains(it.key())) continue;
    const QString codigo = g.cargadaDe(columnaCodigo);
    v.clear();
    for (const QString& n : columnas) v << g.cargadaDe(n);
    contar(codigo, v, -1);
    for (auto e = g.ediciones.cbegin(); e != g.ediciones.cend(); ++e)
      if (const int k = basic::IndexOfName(columnas, e.key()); k >= 0) v[k] = e.value();
    contar(codigo, v, +1);
  }
  int conA = 0, totalA = 0;
  contarAgregadas(columnaCodigo, columnas, tieneValor, pantalla, &conA, &totalA);
  *con += conA;
  *total += totalA;
}

// The rows off screen (all of them when the page's layout is not the loaded one): the load, with
// what was typed on it, and the added rows.
void BufferEdicion::contarFuera(int columnasPagina, const QString& columnaCodigo, const QStringList& columnas,
                                const std::function<bool(const QStringList&)>& tieneValor, bool pantalla, int* con, int* total) {
  *con = *total = 0;
    QSet<QString> claveEnPantalla;
  if (pantalla)
    for (const QStringList& f : rowsLoaded_) claveEnPantalla.insert(f.value(columnasPagina - 1).trimmed().toUpper());
  const int c = basic::IndexOfName(cargaCampos_, columnaCodigo);
  QList<int> cs;
  for (const QString& n : columnas) cs << basic::IndexOfName(cargaCampos_, n);
  QStringList v;
  for (const auto& f : cargaFilas_) {
    if (EnBlanco(textoDe(f, c))) continue;
    const QString clave = textoDe(f, cargaClave_).trimmed().toUpper();
    if (claveEnPantalla.contains(clave)) continue;
    ++*total;
    v.clear();
    for (int i : cs) v << textoDe(f, i);
    if (!kept_.isEmpty()) {
      auto it = kept_.constFind(clave);
      if (it != kept_.constEnd())
        for (auto e = it->ediciones.begin(); e != it->ediciones.end(); ++e)
          if (const int k = basic::IndexOfName(columnas, e.key()); k >= 0) v[k] = e.value();
    }
    if (tieneValor(v)) ++*con;
  }
  int conA = 0, totalA = 0;
  contarAgregadas(columnaCodigo, columnas, tieneValor, pantalla, &conA, &totalA);
  *con += conA;
  *total += totalA;
}

// The appended rows off screen (all of them when the page's layout is not the loaded one).
void BufferEdicion::contarAgregadas(const QString& columnaCodigo, const QStringList& columnas,
                                    const std::function<bool(const QStringList&)>& tieneValor, bool pantalla, int* con, int* total) {
  QStringList v;
  const int ca = basic::IndexOfName(addedHeaders_, columnaCodigo);
  QList<int> cas;
  for (const QString& n : columnas) cas << basic::IndexOfName(addedHeaders_, n);
  // The added rows on screen are counted from the screen: a mask, not a set, on every key.
  std::vector<char> enPantalla(pantalla ? added_.size() : 0, 0);
  if (pantalla)
    for (int i : agregadaDeFila_)
      if (i >= 0 && size_t(i) < enPantalla.size()) enPantalla[size_t(i)] = 1;
  for (size_t i = 0; i < added_.size(); ++i) {
    if (pantalla && enPantalla[i]) continue;  // on screen
    const QStringList& a = added_[i];
    if (EnBlanco(a.value(ca))) continue;
    ++*total;
    v.clear();
    for (int k : cas) v << a.value(k);
    if (tieneValor(v)) ++*con;
  }
}

bool BufferEdicion::HayCambios(Celdas& p) {
  Guardar(p);
  for (const auto& k : kept_)
    if (!k.ediciones.isEmpty()) return true;
  return !added_.empty();
}
