#pragma once
#include "AyudaPagina.h"
#include "ServidorTelefono.h"
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class VxDbGrid;

// "Teléfono": the sheet on the grid served to the surveyors' phones while the dialog is open. It
// shows the address (text and QR code), the column each phone fills, the phones and the prices
// that arrived, and the prices waiting for the operator's word. Closing it stops the serving.
class DlgTelefono : public QDialog {
  Q_OBJECT
public:
  struct Ganchos {
    std::function<qint64()> numero;
    QStringList titulos;                  // the price columns' names (configured, else "Compulsa n")
    std::function<QString()> condicion;   // the target's condition on the price tables
    int clase = 0;                        // the price class
    std::function<void(const telefono::Llegada&)> escrito;  // a phone's price is on the grid
  };
  DlgTelefono(VxDbGrid* grilla, Ganchos g, QWidget* parent);
  ~DlgTelefono() override;

  telefono::Servidor& Servidor() { return servidor_; }
  // Serves on the address chosen in the list (the first one when `direccion` is empty).
  void Servir(const QString& direccion = {});

  QComboBox* cmbDireccion;
  QComboBox* cmbColumna;
  QLabel* lblQr;
  QLineEdit* txtDireccion;
  QTableWidget* tblTelefonos;
  QTableWidget* tblPrecios;
  QTableWidget* tblDecidir;
  QPushButton* cmdTomar;
  QPushButton* cmdDejar;
  QPushButton* cmdCerrar;

protected:
  void closeEvent(QCloseEvent* e) override;
  void done(int r) override;  // Escape: the serving stops as with Cerrar

private:
  // The sheet as the server sees it.
  qint64 Numero() const;
  QStringList Titulos() const;
  std::vector<telefono::Articulo> Articulos() const;
  bool Editando(const QString& codigo, int columna) const;
  bool Fijar(const QString& codigo, int columna, const QString& texto);

  void mostrarDireccion();
  void mostrarListas();
  void decidir(bool tomar);

  VxDbGrid* grilla_;
  Ganchos g_;
  telefono::Servidor servidor_;
  // The current prices of every article of the sheet (the 50-times check), read again when the
  // sheet's articles change.
  mutable compulsa::AyudaPagina referencias_;
  mutable QStringList codigosLeidos_;
};
