#pragma once
#include "Variant.h"
#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QScrollBar;
class QFrame;
namespace consulta { struct Tabla; }

using Coleccion = std::shared_ptr<QList<basic::Variant>>;  // null: Nothing
using Nombres = std::shared_ptr<QStringList>;

// What the two lookup forms share: the exchange with the request, the three buttons, cancelling.
class Lib_FrmConsBase : public QDialog {
  Q_OBJECT
public:
  explicit Lib_FrmConsBase(QWidget* parent);

  QString Sql;
  QString CampoDevuelto;
  Nombres CmpsDevueltos;
  Coleccion Valores;
  basic::Variant ValorDevuelto;

  QFrame* Frame1;
  QPushButton* CmdNueva;
  QPushButton* CmdCancelar;
  QPushButton* CmdAceptar;

  virtual void Aceptar() = 0;
  virtual void NuevaBusqueda() = 0;
  // Closes without a result: empty value, no collections. Esc and the close box do the same.
  void Cancelar();
  void reject() override { Cancelar(); }

protected:
  void cerrar(bool aceptado);
};

// The list lookup: one search box per column over a report-style list of a SELECT's rows.
class Lib_FrmCons3 : public Lib_FrmConsBase {
  Q_OBJECT
public:
  explicit Lib_FrmCons3(QWidget* parent = nullptr);

  bool CheckBoxes = false;
  QString gConnString;
  QString FiltroInicial;
  QString CampoBusqueda;
  bool OrdenarPorLwv = false;
  Coleccion Cantidades;
  bool UsaCantidades = false;

  QWidget* picFields;
  QList<QComboBox*> CmbSearch;
  QTreeWidget* ListView1;
  QScrollBar* HScroll1;

  void Cargar();  // loading: runs when shown, after F5 and after "Nueva Busqueda"
  void Aceptar() override;
  void NuevaBusqueda() override;
  void F5(int index);
  int Busqueda(int clave, const QString& queValor) const;  // 1-based position, 0 when none
  int IndiceColumna(const QString& columna) const;
  void ListKeyDown(int keyCode, int shift);

protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void ordenar();
  int ordenColumna_ = -1;
  bool ordenAscendente_ = true;
  void encolumnar(const consulta::Tabla& t);
  void leer(const consulta::Tabla& t);
  void ubicarBusquedas();
  void buscarIncremental(int index);
  QString valorDeItem(QTreeWidgetItem* it, int k) const;

  QString inicial_, base_;
  bool articulos_ = false;
  QString mostrarStock_;
  QList<basic::Variant> stk_;
  int ultimaBusqueda_ = 0;
  bool loaded_ = false;
  bool dimensionado_ = false;  // the form took its width from the first load; the operator's size stays
};
