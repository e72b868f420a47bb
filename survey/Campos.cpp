// Header fields and their validation.
#include "CompulsaLogic.h"
#include "DB_Dll.h"
#include "Format.h"
#include "Kordo2.h"
#include "MessageService.h"
#include "Text.h"
#include "Tolvan.h"
#include "frmCompulsa.h"
#include "Keys.h"

// Validates one header field by its DataField and returns ErrorValidacion. For the number field,
// when xNumero is set and no save is running, it also opens the stored sheet or starts a new one.
bool frmCompulsa::CampoValida(QLineEdit* Texto, bool xNumero) {
  ErrorValidacion = false;
  const QString s = Texto->text().trimmed();
  const QString n = Texto->property("DataField").toString().trimmed();
  QString mensaje;
  try {
    if (basic::TextEq(n, "idcompulsa")) {
      if (const QString e = compulsa::ErrorNumero(s); !e.isEmpty()) {
        mensaje = e;
        ErrorValidacion = true;
      } else {
        if (xNumero && !Grabando) {
          // QString::number of a qint64 has no leading zeros, so the key matches the stored id.
          const QString v = QString::number(qint64(basic::Val(s)));
          ado::Recordset rs;
          bool existe = false;
          try {
            // A read that fails is no answer: the sheet is neither opened nor started as new.
            const DB_Dll::LecturaEstricta estricta(db());
            existe = db().ExisteEnTabla("v_MV_COMPULSA", v, "IDcompulsa", &rs, basic::Variant(qint64(8)), "");
          } catch (const basic::BasicError& e) {
            ErrorValidacion = true;
            const bool ocupada = e.Number == ado::kErrTimeout;
            // Retry repeats the whole validation recursively; otherwise the number of the sheet on
            // screen is restored and true is returned. The message at the end is skipped because
            // one was already shown.
            if (ui::MsgBox("No se pudo leer la compulsa " + basic::Format(basic::Variant(s), "00000000") + ": " +
                               (ocupada ? QString("la base de datos está ocupada por otro usuario.") : e.Description) +
                               "\r\n¿Desea intentarlo nuevamente?",
                           ui::vbRetryCancel | ui::vbExclamation, "Aviso al operador") == ui::vbRetry)
              return CampoValida(Texto, xNumero);
            Texto->setText(basic::Format(double(numeroHoja_), "00000000"));
            Texto->selectAll();
            return true;
          }
          if (existe) {
            // A stored sheet (this one read again too) replaces the grid and what was typed on it.
            if (!puedeDescartar("Hay precios sin grabar. ¿Desea abrir la compulsa " + basic::Format(basic::Variant(s), "00000000") +
                                " igualmente?\r\nLos precios escritos se perderán.")) {
              // The early return skips the close further down.
              if (rs.State() == ado::adStateOpen) rs.Close();
              Texto->setText(basic::Format(double(numeroHoja_), "00000000"));
              Texto->selectAll();
              ErrorValidacion = true;
              return true;
            }
            Texto->setText(basic::Format(basic::Variant(s), "00000000"));
            abrirGuardada();
          } else {
            Existente = false;
            EsNueva = true;
            Inicializa();
            setFinalizada(false);
          }
          if (rs.State() == ado::adStateOpen) rs.Close();
          // The confirmed number; the save and delete paths compare the field with it before
          // writing.
          numeroHoja_ = s.toLongLong();
          lblEstado->clear();  // what the last action did was of another sheet
        }
        // Padded to eight digits, e.g. "42" becomes "00000042".
        Texto->setText(basic::Format(basic::Variant(s), "00000000"));
      }
    } else if (basic::TextEq(n, "FECHACARGA")) {
      // A date the server cannot read, or would read as another day, is refused here.
      QString fecha;
      // ErrorFecha returns a message, or empty with the normalised date; the field is rewritten
      // only when that text differs.
      mensaje = compulsa::ErrorFecha(s, &fecha);
      ErrorValidacion = !mensaje.isEmpty();
      if (!ErrorValidacion && fecha != Texto->text()) Texto->setText(fecha);
    } else if (basic::TextEq(n, "CANTIDAD") && !s.isEmpty()) {
      mensaje = compulsa::ErrorPrecio(s);
      ErrorValidacion = !mensaje.isEmpty();
    }
  } catch (const basic::BasicError& e) {
    const int code = kordo2::utilities().HandleError(e, "CAMPO_VALIDA");
    // Reintentar repeats the validation; any other answer returns without the message below.
    if (code == basic::kReintentar) return CampoValida(Texto, xNumero);
    return ErrorValidacion;
  }
  if (ErrorValidacion) ui::MsgBox(mensaje, ui::vbCritical, "Aviso al operador...");
  return ErrorValidacion;
}

// Stops at the first refused field. It reads ErrorValidacion rather than CampoValida's return.
bool frmCompulsa::Datosvalidos(bool xNumero) {
  ErrorValidacion = false;
  for (QLineEdit* f : txtFields) {
    CampoValida(f, xNumero);
    if (ErrorValidacion) break;
  }
  return !ErrorValidacion;
}

void frmCompulsa::txtFields_KeyDown(int Index, int& KeyCode, int) {
  if (!kordo2::fieldBinder().IsExitKey(KeyCode)) return;
  // Only on a valid value does focus move on; a refused value keeps it in the field.
  CampoValida(txtFields[Index], true);
  if (!ErrorValidacion) {
    if (!txtFields[Index]->hasFocus()) txtFields[Index]->setFocus();
    kordo2::fieldBinder().NextField(KeyCode);
  }
}

void frmCompulsa::txtFields_KeyPress(int Index, int& KeyAscii) {
  kordo2::fieldBinder().FilterKey(txtFields[Index], KeyAscii);
  if (KeyAscii == basic::vbKeyReturn) KeyAscii = 0;
}
