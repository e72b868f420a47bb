#pragma once
#include <QDialog>
class QLabel;
class QListWidget;
class QToolButton;
class QPushButton;
class QFrame;

// The column chooser of the paged grid.
class FrmCampos : public QDialog {
  Q_OBJECT
public:
  explicit FrmCampos(QWidget* parent = nullptr);

  // Exchange with the grid.
  QString gCampos, gCamposSel, gOrdinalSel, gCamposOrden;
  bool Cancelar = false;
  QString CampoClave;

  void Cargar();  // the form's load: fills the list
  void Aplicar();
  void Todas();
  void Cerrar();
  void Subir();
  void Bajar();

  QLabel* Label1;
  QLabel* Label2;
  QListWidget* LstCampos;
  QToolButton* ImgSubir;
  QToolButton* ImgBajar;
  QFrame* shpSubir;
  QFrame* shpBajar;
  QPushButton* cmdAplicar;
  QPushButton* cmdTodos;
  QToolButton* ImgCancelar;
  QFrame* Shape1;

  void reject() override;  // Esc and the close box close without applying

protected:
  bool eventFilter(QObject* o, QEvent* e) override;
};
