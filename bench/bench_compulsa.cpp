// The tool's hot paths against the bare SQL work, in one process, over one database file.
// Usage: bench_compulsa BASE.db [REPETITIONS]   (QT_QPA_PLATFORM=offscreen)
// Each case runs the project's call and the bare statements through the sqlite3 C API (SQLite's
// own collation, no translation) alternately, and prints medians, their ratio and peak memory.
#include "DB_Dll.h"
#include "Kordo2.h"
#include "Latencia.h"
#include "TsqlToSqlite.h"
#include "LecturaHoja.h"
#include "Reglas.h"
#include "Planilla.h"
#include <random>
#include <zip.h>
#include "MessageService.h"
#include "Text.h"
#include "frmCompulsa.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTimer>
#include <QDialog>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {
long gViajesGrabado = -1;  // round trips counted when the save asks about printing: the save is done
// Cases clear this before a save so it holds only that save's messages. The locked-file case and
// the report after the save-and-finish case read it.
QStringList gMensajes;     // every message shown, in order

// Installed as the message service before any form loads. It answers every dialog the form raises
// without an operator, and its answers decide which way the saves go.
class Automatico : public ui::MessageService {
public:
  // Only the low three bits of style are compared with vbYesNo, so a style that sets higher bits
  // alongside vbYesNo still gets vbYes. Any other button set gets vbOK. The text is recorded
  // before any answer is chosen.
  int MsgBox(const QString& p, int style, const QString&) override {
    gMensajes << p;
    // The round-trip counter is read at the moment the print question is asked, and the question
    // gets vbNo. Any message containing "Imprimir" takes this path, whatever its style.
    if (p.contains("Imprimir")) {
      gViajesGrabado = ado::ViajesContados();
      return ui::vbNo;
    }
    return (style & 7) == ui::vbYesNo ? ui::vbYes : ui::vbOK;
  }
  // Returns the offered default, as if the operator accepted what the box proposed.
  QString InputBox(const QString&, const QString&, const QString& d) override { return d; }
};

// The finish preview, when it opens, answered Finalizar as an operator who read it would.
void aceptarVistaPrevia() {
  // A zero timer runs the lambda the next time events are processed. That happens inside the
  // preview's own modal loop once it has opened, where activeModalWidget finds it. It fires once:
  // if no modal dialog is up at that moment, nothing is accepted. So it must be queued before the
  // call that opens the preview.
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->accept();
  });
}

// Sorts its own copy. For an even count it takes the upper middle value: {3,1,2,4} sorts to
// 1,2,3,4, and v[2] is 3. An empty vector gives 0.
double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
// Resident memory from /proc/self/status, in kB ("VmRSS" now, "VmHWM" its peak).
long memoriaKb(const char* campo) {
  // A line reads like "VmRSS:   1234 kB". The value after the field name and one more character is
  // trimmed, and its first space-separated token is parsed. If the file cannot be opened or the
  // field is absent, the result is 0.
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith(campo)) return l.mid(int(qstrlen(campo)) + 1).trimmed().split(' ').value(0).toLong();
  return 0;
}
// Starts measuring a peak: the kernel forgets the earlier one.
long gBaseKb = 0;
void empezarPico() {
  // On Linux, writing "5" to clear_refs resets the peak resident size (VmHWM) to the current size.
  // A later VmHWM reading is therefore the peak since this call, not since the process began. If
  // the file cannot be opened, the reset is skipped and the old peak stays.
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
  // The baseline that each measured peak is reported over.
  gBaseKb = memoriaKb("VmRSS:");
}
// The measured work starts here: its time and its memory over what the set-up left.
void arrancar(QElapsedTimer& t) {
  // The peak is reset before the timer starts, so the reset and its file access are not counted in
  // the time.
  empezarPico();
  t.start();
}

// Bare work: the statements read to their last row with the sqlite3 C API.
double bare(const QString& path, const std::vector<const char*>& sqls) {
  sqlite3* db = nullptr;
  // Opened read-write without the create flag, so the file must already exist. The open's result
  // is not checked.
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  QElapsedTimer t;
  // Timing begins after the open, so only the statements' work is compared with the project's
  // call, not the connection.
  arrancar(t);
  for (const char* s : sqls) {
    sqlite3_stmt* st = nullptr;
    // A statement that fails to prepare is reported and skipped. The time spent preparing it still
    // falls inside the measurement.
    if (sqlite3_prepare_v2(db, s, -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "bare: %s: %s\n", sqlite3_errmsg(db), s);
      continue;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
    sqlite3_finalize(st);
  }
  // Read before the close, so closing the connection is not counted.
  const double s = t.nsecsElapsed() / 1e9;
  sqlite3_close(db);
  return s;
}

// Each repetition builds one of these, so every run starts from a newly loaded form and its own
// connection. The destructor unloads the form before the member is destroyed.
struct Hoja {
  frmCompulsa w;
  explicit Hoja(const QString& path) {
    // Replaced with a lambda that does nothing, so whatever the form calls through it when it ends
    // does no work here.
    w.AlTerminar = [] {};
    // If the connection string is refused, nothing can be measured, and the whole bench exits with
    // 1.
    if (!w.Form_Load("@Server=sqlite;@DbName=" + path + ";@Usuario=b;@Password=b;@UsuarioLogeado=OPERADOR;")) std::exit(1);
    // Shown so that focus and key events sent by the typing cases reach real widgets.
    w.show();
  }
  ~Hoja() { w.Form_Unload(); }
  // A case measured on another list than it says would measure the wrong thing: it stops instead.
  void lista(const QString& codigo) {
    // Matches either a list code or a group name. The first matching entry in the drop-down is
    // selected.
    for (int i = 0; i < w.dpdLista->count(); ++i)
      if (w.objetivo(i).codigoLista == codigo || w.objetivo(i).grupo == codigo) {
        w.dpdLista->setCurrentIndex(i);
        return;
      }
    std::fprintf(stderr, "no hay lista ni grupo %s en la base\n", qPrintable(codigo));
    std::exit(1);
  }
};

// Prices typed row after row from the grid's current row, as an operator types them: every key
// through the focus widget. Gives the slowest key in ms; *escritos, the prices the grid shows.
double escribirPrecios(frmCompulsa& w, int filas, int* escritos) {
  // The typing goes to this inner grid through its view, not through the wrapper.
  ui::FlexGrid* g = w.VxDbGrid1->MsFlexGrid;
  // Activating the window and processing events lets focus settle before the first key. Otherwise
  // focusWidget could still be null and the keys would be dropped.
  w.activateWindow();
  QApplication::processEvents();
  g->setCol(1);
  g->view()->setFocus();
  QApplication::processEvents();
  double maxima = 0;
  // Each key is sent as a press and a release to whatever widget has focus at that moment. An
  // editor opened by the first key therefore receives the following ones. The processEvents is
  // inside the timed span, so repaints and handlers the key triggers count toward that key's time.
  auto tecla = [&](int key, const QString& texto) {
    QElapsedTimer t;
    t.start();
    for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(tipo, key, Qt::NoModifier, texto);
      if (QWidget* f = QApplication::focusWidget()) QApplication::sendEvent(f, &e);
    }
    QApplication::processEvents();
    maxima = std::max(maxima, t.nsecsElapsed() / 1e6);
  };
  for (int r = 0; r < filas; ++r) {
    // "12,5" becomes four keys. Digits map by offset from Key_0, so '2' gives Key_0 + 2, which is
    // Key_2. The comma gets Key_Comma, matching the Spanish (Argentina) locale set at start.
    for (QChar c : QString("12,5")) tecla(c == ',' ? Qt::Key_Comma : Qt::Key_0 + c.digitValue(), QString(c));
    // Return ends each price. The row loop only sends keys; it never sets the row itself.
    tecla(Qt::Key_Return, "\r");
  }
  *escritos = 0;
  // Counts every cell below the header and right of column 0 that shows "12,5", wherever it came
  // from. A cell already holding that text before typing is counted too.
  for (int r = 1; r < g->Rows(); ++r)
    for (int c = 1; c < g->Cols(); ++c) *escritos += g->TextMatrix(r, c) == "12,5";
  return maxima;
}

// BENCH_CASO=text runs only the cases whose name contains it (for profiling one of them).
void caso(const char* nombre, int reps, const std::function<double()>& proyecto, const std::function<double()>& desnudo) {
  // BENCH_CASO is matched as a substring of the case name; unset, every case runs. With
  // BENCH_CASO=Teclas, the cases before that block are all skipped here, since no name contains
  // it.
  if (const QByteArray solo = qgetenv("BENCH_CASO"); !solo.isEmpty() && !QByteArray(nombre).contains(solo)) return;
  std::vector<double> p, d;
  // Project and bare calls alternate inside each repetition, so drift in machine load affects both
  // columns alike. Each peak is taken from its own reset.
  long picoProyecto = 0, picoSql = 0;  // growth of resident memory over the start of each call
  for (int i = 0; i < reps; ++i) {
    empezarPico();
    p.push_back(proyecto());
    // VmHWM minus the baseline taken at the reset gives how far resident memory grew during that
    // call, including its set-up.
    picoProyecto = std::max(picoProyecto, memoriaKb("VmHWM:") - gBaseKb);
    empezarPico();
    d.push_back(desnudo());
    picoSql = std::max(picoSql, memoriaKb("VmHWM:") - gBaseKb);
  }
  // The ratio is project over bare, so 0.30 s against 0.10 s prints 3.00x. A bare median of 0
  // prints 0.00 instead of dividing. Peaks are kB integer-divided into MB, so 1500 kB prints 1.
  const double mp = mediana(p), md = mediana(d);
  std::printf("%-42s proyecto %7.3f s  SQL %7.3f s  razón %5.2fx  pico +%4ld MB (SQL +%ld MB)\n", nombre, mp, md,
              md > 0 ? mp / md : 0.0, picoProyecto / 1024, picoSql / 1024);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  // Created first because the form is a widget tree, even when run on the offscreen platform.
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "uso: bench_compulsa BASE.db [REPETICIONES]\n");
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  // Defaults to 3 repetitions. A given count below 1, or text atoi reads as 0, becomes 1.
  const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
  basic::SetLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
  // Installed before any form loads, so no dialog ever waits for a person.
  ui::SetMessageService(std::make_shared<Automatico>());
  // The state file lives in a temporary directory removed at exit, so runs neither read nor leave
  // each other's saved state.
  QTemporaryDir state;
  kordo2::SetStateFilePath(state.filePath("state.ini"));

  // Files built to exhaust the import: each read with the codes of a 100,000-article sheet, its
  // time and the growth of resident memory while reading it.
  if (qgetenv("BENCH_CASO") == "Archivos") {
    planilla::Contexto c;
    // Codes A0000001 through A0100000: the number is padded to seven digits with zeros, so i = 42
    // gives "A0000042".
    for (int i = 1; i <= 100000; ++i) c.codigos.insert(QString("A%1").arg(i, 7, 10, QChar('0')));
    // The write's result is not checked. The lambda returns the path of the file it wrote.
    auto escribir = [&](const QString& nombre, const QByteArray& datos) {
      QFile f(state.filePath(nombre));
      f.open(QIODevice::WriteOnly);
      f.write(datos);
      return f.fileName();
    };
    // One shared string of `kb` kB that every one of 1,000 rows uses as its code.
    auto compartida = [&](const QString& nombre, int kb) {
      // The shared strings are, in order, "Código", "Compulsa 1" and the long text, at indexes 0,
      // 1 and 2. Header cells use 0 and 1. Every data row, 2 to 1001, points column A at index 2
      // and puts the number 1 in column B.
      const QString ruta = state.filePath(nombre);
      int err = 0;
      zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
      const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
      std::vector<QByteArray> partes;
      // kb kilobytes of 'x', so 1024 makes a 1 MB string.
      partes.push_back("<sst " + ns + "><si><t>Código</t></si><si><t>Compulsa 1</t></si><si><t>" + QByteArray(kb * 1024, 'x') + "</t></si></sst>");
      QByteArray hoja = "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>";
      for (int r = 2; r <= 1001; ++r)
        hoja += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>2</v></c><c r=\"B" +
                QByteArray::number(r) + "\"><v>1</v></c></row>";
      partes.push_back(hoja + "</sheetData></worksheet>");
      const char* nombres[] = {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"};
      // With freep set to 0, libzip reads these buffers only when zip_close writes the archive. So
      // partes must stay alive until then, as it does here. The archive holds only these two
      // parts.
      for (size_t i = 0; i < partes.size(); ++i)
        zip_file_add(z, nombres[i], zip_source_buffer(z, partes[i].constData(), zip_uint64_t(partes[i].size()), 0), ZIP_FL_OVERWRITE);
      zip_close(z);
      return ruta;
    };
    std::vector<std::pair<const char*, QString>> archivos;
    archivos.push_back({"xlsx: texto compartido de 1 MB en 1.000 filas", compartida("compartida1.xlsx", 1024)});
    archivos.push_back({"xlsx: texto compartido de 1,5 MB en 1.000 filas", compartida("compartida15.xlsx", 1536)});
    {
      // The largest parts the limit lets through: 60 MB of distinct shared strings, each a row's code.
      const QString ruta = state.filePath("grande.xlsx");
      int err = 0;
      zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
      const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
      std::vector<QByteArray> partes(2);
      partes[0] = "<sst " + ns + "><si><t>Código</t></si><si><t>Compulsa 1</t></si>";
      partes[1] = "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>";
      int n = 2;
      // Each pass appends the string "A", n padded to seven digits, then 40 x's. While the sheet
      // part is still under 60 MB, it also adds row n pointing at shared index n, the string just
      // appended, since indexes 0 and 1 are the headers and n starts at 2. Once the sheet reaches
      // 60 MB, later strings are still added but no row refers to them.
      while (partes[0].size() < 60 * 1024 * 1024) {
        partes[0] += "<si><t>A" + QByteArray::number(n).rightJustified(7, '0') + QByteArray(40, 'x') + "</t></si>";
        if (partes[1].size() < 60 * 1024 * 1024)
          partes[1] += "<row r=\"" + QByteArray::number(n) + "\"><c r=\"A" + QByteArray::number(n) + "\" t=\"s\"><v>" + QByteArray::number(n) +
                       "</v></c><c r=\"B" + QByteArray::number(n) + "\"><v>1</v></c></row>";
        ++n;
      }
      partes[0] += "</sst>";
      partes[1] += "</sheetData></worksheet>";
      const char* nombres[] = {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"};
      for (size_t i = 0; i < partes.size(); ++i)
        zip_file_add(z, nombres[i], zip_source_buffer(z, partes[i].constData(), zip_uint64_t(partes[i].size()), 0), ZIP_FL_OVERWRITE);
      zip_close(z);
      archivos.push_back({"xlsx: partes de 60 MB (textos distintos)", ruta});
    }
    // One data line whose code field is 8 MB of NUL bytes, followed by a price of 1.
    archivos.push_back({"csv: código de 8 MB de bytes nulos", escribir("nulos.csv", "Código;Compulsa 1\r\n" + QByteArray(8 * 1024 * 1024, '\0') + ";1\r\n")});
    {
      QByteArray b = "Código;Descripción;Compulsa 1;Compulsa 2;Compulsa 3\r\n";
      // Reserved up front, so building the million lines does not keep reallocating.
      b.reserve(50 * 1024 * 1024);
      for (int i = 1; i <= 1000000; ++i)
        b += "A" + QByteArray::number(i).rightJustified(7, '0') + ";ARTICULO DE PRUEBA " + QByteArray::number(i) + ";" + QByteArray::number(i % 997 + 1) + ",25;;\r\n";
      archivos.push_back({"csv: 1.000.000 de filas", escribir("millon.csv", b)});
    }
    {
      // A fixed seed gives the same bytes every run. The same 30 MB are written once with a .csv
      // name and once with an .xlsx name.
      std::mt19937 gen(7);
      QByteArray b(30 * 1024 * 1024, '\0');
      for (char& ch : b) ch = char(gen() & 0xFF);
      archivos.push_back({"csv: 30 MB al azar", escribir("azar.csv", b)});
      archivos.push_back({"xlsx: 30 MB al azar", escribir("azar.xlsx", b)});
    }
    {
      // Parts whose sizes in the zip's directory are forged: declared small and inflating far past
      // the limit, or declared far larger than they are.
      const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
      // A sheet with only the header row, written as inline strings so it needs no shared-strings
      // part.
      const QByteArray hoja = "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Código</t></is></c>"
                              "<c r=\"B1\" t=\"inlineStr\"><is><t>Compulsa 1</t></is></c></row></sheetData></worksheet>";
      // Builds a zip with this sheet plus the given part, or with the given content in place of
      // the sheet when the part is the sheet itself. It then patches the declared uncompressed
      // size in that part's headers.
      auto forjada = [&](const QString& nombre, const char* parte, const QByteArray& contenido, quint32 declarado) {
        const QString ruta = state.filePath(nombre);
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        std::vector<std::pair<const char*, QByteArray>> partes = {{"xl/worksheets/sheet1.xml", hoja}};
        if (QByteArray(parte) == partes[0].first) partes[0].second = contenido;
        else partes.push_back({parte, contenido});
        for (const auto& [n, c] : partes)
          zip_file_add(z, n, zip_source_buffer(z, c.constData(), zip_uint64_t(c.size()), 0), ZIP_FL_OVERWRITE);
        zip_close(z);
        // The uncompressed size in the part's local header and in the central directory.
        QFile f(ruta);
        f.open(QIODevice::ReadWrite);
        QByteArray zipb = f.readAll();
        const QByteArray nombreParte(parte);
        auto poner = [&](qsizetype at) {
          // Writes the 32-bit size little-endian: 1024 (0x400) becomes the bytes 00 04 00 00.
          for (int i = 0; i < 4; ++i) zipb[at + i] = char((declarado >> (8 * i)) & 0xFF);
        };
        // In the zip format, a local header starts with PK\x03\x04, has its uncompressed size at
        // offset 22 and its name at offset 30. Comparing the name confirms the match is this
        // part's header, not the same four bytes inside other data. The ++i moves the search past
        // each hit.
        for (qsizetype i = 0; (i = zipb.indexOf("PK\x03\x04", i)) >= 0; ++i)
          if (zipb.mid(i + 30, nombreParte.size()) == nombreParte) poner(i + 22);
        // A central-directory entry starts with PK\x01\x02, has its uncompressed size at offset 24
        // and its name at offset 46.
        for (qsizetype i = 0; (i = zipb.indexOf("PK\x01\x02", i)) >= 0; ++i)
          if (zipb.mid(i + 46, nombreParte.size()) == nombreParte) poner(i + 24);
        // The patched bytes are the same length as the file, so writing them from the start
        // replaces it exactly.
        f.seek(0);
        f.write(zipb);
        return ruta;
      };
      // 200 MB of spaces compress to very little, so the archive stays small while the part
      // inflates to 200 MB.
      const QByteArray grande = "<worksheet " + ns + "><sheetData>" + QByteArray(200 * 1024 * 1024, ' ') + "</sheetData></worksheet>";
      archivos.push_back({"xlsx: hoja de 1 KB declarados, 200 MB reales", forjada("forjada_hoja.xlsx", "xl/worksheets/sheet1.xml", grande, 1024)});
      archivos.push_back({"xlsx: estilos de 1 KB declarados, 200 MB reales",
                          forjada("forjada_estilos.xlsx", "xl/styles.xml", "<styleSheet " + ns + ">" + QByteArray(200 * 1024 * 1024, ' ') + "</styleSheet>", 1024)});
      archivos.push_back({"xlsx: libro de 1 KB declarados, 63 MB reales",
                          forjada("forjada_libro.xlsx", "xl/workbook.xml", "<workbook " + ns + ">" + QByteArray(63 * 1024 * 1024, ' ') + "</workbook>", 1024)});
      archivos.push_back({"xlsx: estilos de 1 KB declarados, 63 MB reales",
                          forjada("forjada_estilos63.xlsx", "xl/styles.xml", "<styleSheet " + ns + ">" + QByteArray(63 * 1024 * 1024, ' ') + "</styleSheet>", 1024)});
      archivos.push_back({"xlsx: texto compartido de 63 MB, 1 KB declarados",
                          forjada("forjada_compartido.xlsx", "xl/sharedStrings.xml", "<sst " + ns + "><si><t>" + QByteArray(63 * 1024 * 1024, 'x') + "</t></si></sst>", 1024)});
      archivos.push_back({"xlsx: celda de 63 MB, 1 KB declarados",
                          forjada("forjada_celda.xlsx", "xl/worksheets/sheet1.xml",
                                  "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(63 * 1024 * 1024, 'x') +
                                      "</t></is></c></row></sheetData></worksheet>", 1024)});
      // 0xFFFFFF00 is 4,294,967,040 bytes, just under 4 GiB, declared over the small header-only
      // sheet.
      archivos.push_back({"xlsx: hoja de 4 GB declarados", forjada("forjada_enorme.xlsx", "xl/worksheets/sheet1.xml", hoja, 0xFFFFFF00u)});
    }
    for (const auto& [nombre, ruta] : archivos) {
      // The peak is reset and the baseline read before the timer starts. The printed growth then
      // covers only the read of this one file.
      empezarPico();
      const long base = memoriaKb("VmRSS:");
      QElapsedTimer t;
      t.start();
      const planilla::Lectura l = planilla::Leer(ruta, c);
      const double s = t.nsecsElapsed() / 1e9;
      // Prints either the rows read and the absent count, or the first 70 characters of the
      // reader's error.
      std::printf("%-48s %6.2f s  pico +%4ld MB  %s\n", nombre, s, (memoriaKb("VmHWM:") - base) / 1024,
                  (l.error.isEmpty() ? QString::number(l.filas.size()) + " filas, " + QString::number(l.ausentesTotal) + " ausentes"
                                     : l.error.left(70)).toUtf8().constData());
      std::fflush(stdout);
    }
    return 0;
  }

  // Round trips per action, with COMPULSA_RTT_MS set (0 counts them; 50 also waits 50 ms each).
  if (qgetenv("BENCH_CASO") == "Viajes") {
    // Counts the round trips and bytes sent during f as before/after differences of the
    // connection's counters. Bytes are shown in kB of 1000.
    auto medir = [](const char* accion, const std::function<void()>& f) {
      const long antes = ado::ViajesContados();
      const qint64 bytes = ado::BytesContados();
      QElapsedTimer t;
      t.start();
      f();
      std::printf("%-38s %4ld viajes %9.1f kB %8.0f ms\n", accion, ado::ViajesContados() - antes,
                  double(ado::BytesContados() - bytes) / 1000.0, t.nsecsElapsed() / 1e6);
      std::fflush(stdout);
    };
    const QString copia = state.filePath("viajes.db");
    // The actions run on a copy, because the save at the end writes to the file.
    QFile::copy(path, copia);
    frmCompulsa* w = nullptr;
    medir("Inicio hasta una hoja vacía", [&] {
      w = new frmCompulsa;
      w->AlTerminar = [] {};
      if (!w->Form_Load("@Server=sqlite;@DbName=" + copia + ";@Usuario=b;@Password=b;@UsuarioLogeado=OPERADOR;")) std::exit(1);
      w->show();
      QApplication::processEvents();
    });
    // Unlike the lookup in Hoja, this one has no break, so the last entry with code 0001 is the
    // one selected.
    for (int i = 0; i < w->dpdLista->count(); ++i)
      if (w->objetivo(i).codigoLista == "0001") w->dpdLista->setCurrentIndex(i);
    medir("Cargar Lista (lista 0001)", [&] { w->cmdFiltrar_Click(); });
    ui::FlexGrid* g = w->VxDbGrid1->MsFlexGrid;
    medir("Bajar una fila (la ayuda)", [&] {
      // Setting the row does not itself run the grid's enter-cell handler here, so it is called
      // explicitly when one is set.
      g->setRow(2);
      if (w->VxDbGrid1->MsFlexGridEnterCell) w->VxDbGrid1->MsFlexGridEnterCell();
    });
    medir("Bajar diez filas", [&] {
      for (int r = 3; r <= 12; ++r) {
        g->setRow(r);
        if (w->VxDbGrid1->MsFlexGridEnterCell) w->VxDbGrid1->MsFlexGridEnterCell();
      }
    });
    medir("Página siguiente", [&] { w->VxDbGrid1->cmdSiguiente->click(); });
    {
      double maxima = 0;
      int escritos = 0;
      medir("Escribir diez precios (12,5 y Enter)", [&] { maxima = escribirPrecios(*w, 10, &escritos); });
      std::printf("%-38s %4d precios %8.1f ms\n", "  la tecla más lenta", escritos, maxima);
    }
    // Writes a price of 10 into the first row's article directly, without keys, so the save has
    // exactly one price to send.
    w->VxDbGrid1->FijarValor("IdArticulo", g->TextMatrix(1, 1), "COMPULSA1", "10");
    w->ChkFinalizar->setChecked(true);
    // Taken before the save. The print question splits the save's trips in two: those before it
    // (preview and batch) and those after it (the new sheet).
    const long antes = ado::ViajesContados();
    medir("Grabar y finalizar (un precio)", [&] {
      // Queued before the call, because the click opens the preview modally and only returns after
      // it closes.
      aceptarVistaPrevia();
      // Tolvan1_click takes a non-const QString reference, so the key needs a named variable.
      QString k = "GRABAR";
      w->Tolvan1_click(k);
    });
    std::printf("%-38s %4ld viajes (vista previa y lote), %ld la hoja nueva\n", "  de ellos la grabación", gViajesGrabado - antes,
                ado::ViajesContados() - gViajesGrabado);
    w->Form_Unload();
    delete w;
    return 0;
  }

  // A save while another process holds the file locked (as a backup or a long write would): the
  // time until the operator is told, and the messages shown (the busy one answered Cancelar).
  if (qgetenv("BENCH_CASO") == "Cerrojo") {
    const QString copia = state.filePath("cerrojo.db");
    QFile::copy(path, copia);
    Hoja h(copia);
    h.lista("0001");
    h.w.cmdFiltrar_Click();
    h.w.VxDbGrid1->FijarValor("IdArticulo", h.w.VxDbGrid1->MsFlexGrid->TextMatrix(1, 1), "COMPULSA1", "10");
    sqlite3* otro = nullptr;
    sqlite3_open(QFile::encodeName(copia).constData(), &otro);
    // The second connection takes the exclusive lock and holds it until the ROLLBACK below. The
    // whole save runs while the file is locked.
    sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    gMensajes.clear();
    QString k = "GRABAR";
    QElapsedTimer t;
    t.start();
    h.w.Tolvan1_click(k);
    const double s = t.nsecsElapsed() / 1e9;
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    // Prints the message count and the first 160 characters of all messages joined, with CRLFs
    // flattened.
    std::printf("%-42s %6.2f s  %lld mensajes: %s\n", "Grabar con la base bloqueada", s, static_cast<long long>(gMensajes.size()),
                gMensajes.join(" | ").replace("\r\n", " ").left(160).toUtf8().constData());
    return 0;
  }

  caso("Cargar Lista (lista 0001)", reps,
       [&] {
         Hoja h(path);
         // Selecting the list happens outside the timer, so only the load itself is measured.
         h.lista("0001");
         QElapsedTimer t;
         arrancar(t);
         h.w.cmdFiltrar_Click();
         return t.nsecsElapsed() / 1e9;
       },
       [&] {
         // The bare side does what the first page needs: the list's row count, then its first 20
         // rows.
         return bare(path, {"SELECT count(*) FROM VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0001'",
                            "SELECT IdArticulo, DESCRIPCION, PRESENTACION, MARCA, COMPULSA1, COMPULSA2, COMPULSA3 "
                            "FROM VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0001' LIMIT 20"});
       });

  caso("Última página (lista 0001)", reps,
       [&] {
         Hoja h(path);
         h.lista("0001");
         h.w.cmdFiltrar_Click();
         QElapsedTimer t;
         arrancar(t);
         h.w.VxDbGrid1->cmdUltimo->click();
         return t.nsecsElapsed() / 1e9;
       },
       [&] {
         // Skips all but the last 20 rows: with 105 rows, the inner LIMIT is 85, so those 85 codes
         // are excluded and 20 remain.
         return bare(path, {"SELECT IdArticulo, DESCRIPCION, PRESENTACION, MARCA, COMPULSA1, COMPULSA2, COMPULSA3 FROM "
                            "VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0001' AND IdArticulo NOT IN (SELECT IdArticulo FROM "
                            "VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0001' LIMIT (SELECT count(*) - 20 FROM "
                            "VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0001')) LIMIT 20"});
       });

  caso("Todos los Articulos (lista 0005)", reps,
       [&] {
         Hoja h(path);
         h.lista("0005");
         h.w.cmdFiltrar_Click();
         h.w.VxDbGrid1->cmdUltimo->click();
         QElapsedTimer t;
         arrancar(t);
         // Measured after jumping to the last page, which is where this option adds the articles.
         h.w.CmdOpcion_Click(2);
         return t.nsecsElapsed() / 1e9;
       },
       [&] {
         // The bare work reads the list's codes, then every article without an open line, in code
         // order.
         return bare(path, {"SELECT IdArticulo FROM VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0005'",
                            "SELECT a.IdArticulo, a.Descripcion, a.presentacion FROM V_MA_ARTICULOS a WHERE NOT EXISTS (SELECT 1 FROM "
                            "VT_MV_COMPULSA_ABIERTO o WHERE o.IDARTICULO = a.IdArticulo) ORDER BY a.IDARTICULO"});
       });
  // Typing on the page that received every article: each key still answers at once.
  if (qgetenv("BENCH_CASO") == "Teclas") {
    Hoja h(path);
    h.lista("0005");
    h.w.cmdFiltrar_Click();
    h.w.VxDbGrid1->cmdUltimo->click();
    // Rows() includes the header row. At least two rows more than before are required, otherwise
    // the typing below would not be on added rows.
    const int antes = h.w.VxDbGrid1->MsFlexGrid->Rows();
    h.w.CmdOpcion_Click(2);
    if (h.w.VxDbGrid1->MsFlexGrid->Rows() <= antes + 1) {
      std::fprintf(stderr, "Todos los Articulos no agregó filas: el caso no mide lo que dice\n");
      return 1;
    }
    int escritos = 0;
    // Typing starts 20 rows above the end, but never above row 1, so the ten prices land near the
    // appended rows.
    h.w.VxDbGrid1->MsFlexGrid->setRow(std::max(1, h.w.VxDbGrid1->MsFlexGrid->Rows() - 20));
    const double maxima = escribirPrecios(h.w, 10, &escritos);
    // Rows() - 1 leaves out the header row.
    std::printf("%-42s %d filas en la página, %d precios escritos, la tecla más lenta %.1f ms\n", "Teclas tras Todos los Articulos",
                h.w.VxDbGrid1->MsFlexGrid->Rows() - 1, escritos, maxima);
    return 0;
  }
  // Import a price for every row of the loaded list from a .csv, against reading the same file bare.
  QTemporaryDir archivos;
  const QString csv = archivos.filePath("precios.csv");
  caso("Importar planilla (lista 0001, un precio por fila)", reps,
       [&] {
         Hoja h(path);
         h.lista("0001");
         h.w.cmdFiltrar_Click();
         // Written on the first repetition only, from the loaded rows; later repetitions reuse the
         // same file. Row 0 is skipped as the header, and column 1, trimmed, is the code.
         if (!QFile::exists(csv)) {
           QFile f(csv);
           f.open(QIODevice::WriteOnly);
           QByteArray b = "Código;Compulsa 1;Compulsa 2\r\n";
           const auto filas = h.w.VxDbGrid1->TodasLasFilas();
           for (size_t r = 1; r < filas.size(); ++r)
             b += filas[r].value(1).trimmed().toUtf8() + ";" + QByteArray::number(r % 997 + 1) + ",25;\r\n";
           f.write(b);
         }
         // Returns the prepared path instead of opening a file dialog.
         h.w.ElegirArchivo = [&](bool, const QString&) { return csv; };
         QElapsedTimer t;
         arrancar(t);
         h.w.ImportarPlanilla();
         return t.nsecsElapsed() / 1e9;
       },
       [&] {
         // The file read and split into its rows and fields.
         QElapsedTimer t;
         arrancar(t);
         QFile f(csv);
         f.open(QIODevice::ReadOnly);
         const QString texto = QString::fromUtf8(f.readAll());
         qsizetype campos = 0;
         // Splits the text into lines on CRLF, then each line on ';', counting fields.
         for (const QStringView l : QStringView(texto).split(QStringLiteral("\r\n"))) campos += l.split(';').size();
         // campos is read after the loop so the splitting has a use. It is a sum of sizes, so it
         // is never negative and nothing is printed.
         if (campos < 0) std::printf("-");
         return t.nsecsElapsed() / 1e9;
       });

  // The finish preview of a 20,000-line sheet of a group: every draft price it would write, read in
  // one statement, against reading the group's prices bare.
  caso("Vista previa de la finalización (grupo, 20.000 líneas)", reps,
       [&] {
         Hoja h(path);
         // The lines are read and built before the timer starts. Their fifth member is left empty.
         std::vector<compulsa::Linea> lineas;
         {
           ado::Recordset rs;
           rs.Open("SELECT TOP 20000 IDARTICULO, DESCRIPCIONARTICULO, Precio1, Precio2 FROM V_MA_PRECIOS WHERE IDLISTA = '0001'",
                   db().gCnn());
           for (; !rs.EOF_(); rs.MoveNext())
             lineas.push_back({rs.Fields(0).Value().toString(), rs.Fields(1).Value().toString(), rs.Fields(2).Value().toString(),
                               rs.Fields(3).Value().toString(), {}});
         }
         compulsa::Objetivo o;
         o.tipo = compulsa::Entrada::Grupo;
         o.grupo = "MINORISTA";
         QElapsedTimer t;
         arrancar(t);
         // Only this call is timed. Its two counts are printed alongside so each run shows how
         // much it covered.
         const compulsa::VistaPrevia v = compulsa::CalcularVistaPrevia(lineas, o, 3, 50);
         const double s = t.nsecsElapsed() / 1e9;
         std::printf("(vista previa: %zu precios de borrador de %d líneas)\n", v.filas.size(), v.lineas);
         return s;
       },
       [&] {
         return bare(path, {"SELECT p.IDARTICULO, p.IDLISTA, p.Precio3, b.Precio3 FROM V_MA_PRECIOS p LEFT JOIN V_MA_PRECIOS_BORRADOR b ON "
                            "b.IDLISTA = p.IDLISTA AND b.IDARTICULO = p.IDARTICULO WHERE p.GRUPO = 'MINORISTA' ORDER BY p.IDARTICULO, p.IDLISTA"});
       });

  // Save and finish a sheet of up to 20,000 lines: each run on a fresh copy of the file.
  QTemporaryDir copias;
  int copia = 0;
  // Each call makes a new file (c0.db, c1.db, …). It adds open sheet 900 with up to 20,000 lines
  // from list 0001's prices. sqlite3_changes reports the rows of the last statement, the detail
  // insert, so *lineas is the sheet's line count.
  auto copiaConHoja = [&](int* lineas) {
    const QString p = copias.filePath(QString("c%1.db").arg(copia++));
    QFile::copy(path, p);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(p).constData(), &db);
    sqlite3_exec(db, "INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, FINALIZADO) VALUES (900, '2026-12-01', 'B', '0001', 0);"
                     "INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2) SELECT 900, IDARTICULO, Precio1, "
                     "Precio2 FROM MA_PRECIOS WHERE IDLISTA = '0001' LIMIT 20000;", nullptr, nullptr, nullptr);
    *lineas = sqlite3_changes(db);
    sqlite3_close(db);
    return p;
  };
  int lineas = 0;
  caso("Grabar y finalizar (hoja de la lista 0001)", reps,
       [&] {
         Hoja h(copiaConHoja(&lineas));
         // The sheet is opened by typing its number and validating the field, as an operator
         // would.
         h.w.txtFields[0]->setText("900");
         h.w.CampoValida(h.w.txtFields[0], true);
         // With the finish box checked, the save also finishes the sheet and opens the preview
         // that aceptarVistaPrevia accepts.
         h.w.ChkFinalizar->setChecked(true);
         QString k = "GRABAR";
         gMensajes.clear();
         QElapsedTimer t;
         arrancar(t);
         aceptarVistaPrevia();
         h.w.Tolvan1_click(k);
         return t.nsecsElapsed() / 1e9;
       },
       [&] {
         const QString p = copiaConHoja(&lineas);
         // The statements the embedded engine runs for that save, each prepared and stepped in one
         // transaction: the header, the lines through the view's trigger a thousand a statement
         // after the check that no other open sheet holds them, and per line the record of what the
         // draft held and the draft price's existence check followed by its UPDATE or INSERT; the
         // drafts through their synonym's view.
         sqlite3* db = nullptr;
         sqlite3_open(QFile::encodeName(p).constData(), &db);
         // The text of every per-line statement is built before the timer starts, so only their
         // execution is compared.
         struct Linea {
           QByteArray otra, detalle, registro, existe, actualiza, inserta;  // otra: the quoted code; detalle: its VALUES row
         };
         std::vector<Linea> ls;
         sqlite3_stmt* st = nullptr;
         sqlite3_prepare_v2(db, "SELECT d.IDARTICULO, d.COMPULSA1, d.COMPULSA2, a.DESCRIPCION FROM MV_COMPULSA_DETALLE d JOIN "
                                "V_MA_ARTICULOS a ON a.IDARTICULO = d.IDARTICULO WHERE d.IDCOMPULSA = 900", -1, &st, nullptr);
         while (sqlite3_step(st) == SQLITE_ROW) {
           // The code is padded to 25 characters with spaces and quoted: a code "A1" becomes 'A1'
           // followed by 23 spaces.
           const QByteArray art = "'" + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).leftJustified(25) + "'";
           const double v1 = sqlite3_column_double(st, 1), v2 = sqlite3_column_double(st, 2);
           const QByteArray p1 = QByteArray::number(v1), p2 = QByteArray::number(v2);
           // Takes the smaller positive price: v1 = 10, v2 = 8 gives 8; v1 = 10, v2 = 0 gives 10;
           // v1 = 0, v2 = 8 gives 8.
           const QByteArray menor = QByteArray::number(v1 > 0 && (v2 <= 0 || v1 < v2) ? v1 : v2);
           // Single quotes are doubled so the description stays a valid SQL literal.
           const QByteArray desc = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))).replace("'", "''");
           ls.push_back(
               {art,
                "( 900," + art + "," + p1 + "," + p2 + ",0)",
                // What the draft held, recorded before it is written (so a finish can be undone).
                "INSERT INTO V_MV_COMPULSA_BORRADOR (IDCOMPULSA,VEZ,IDLISTA,IDARTICULO,CLASE,FILA,ANTERIOR,PRECIO,REGLA,USUARIO,FECHA) SELECT "
                "900,(SELECT MAX(VEZ) FROM V_MV_COMPULSA_FINALIZACION WHERE IDCOMPULSA=900),'0001'," + art + ",3,b.FILA,b.ANTERIOR," + menor +
                    ",'','OPERADOR',datetime('now') FROM (SELECT COUNT(*) AS FILA, MAX(Precio3) AS ANTERIOR FROM SS_V_MA_PRECIOS_BORRADOR "
                    "WHERE IDARTICULO=" + art + " AND IDLISTA='0001') b",
                "SELECT CASE WHEN Exists(Select * from SS_V_MA_PRECIOS_BORRADOR where idarticulo=" + art +
                    " and idlista='0001') THEN 1 ELSE 0 END",
                "Update SS_V_MA_PRECIOS_BORRADOR set Precio3=" + menor + " Where idlista='0001' and idarticulo=" + art,
                "INSERT INTO SS_V_MA_PRECIOS_BORRADOR (IDLISTA,NOMBRE,IDARTICULO,DESCRIPCIONARTICULO,Precio3) VALUES('0001' ,'LISTA' ," +
                    art + " ,'" + desc + "' ," + menor + ")"});
         }
         sqlite3_finalize(st);
         // Prepares and steps once. It returns the first column of the first row as an int, or 0
         // when there is no row. Errors are not checked.
         auto ejecutar = [&](const QByteArray& q) {
           sqlite3_stmt* s = nullptr;
           sqlite3_prepare_v2(db, q.constData(), int(q.size()), &s, nullptr);
           int r = 0;
           if (sqlite3_step(s) == SQLITE_ROW) r = sqlite3_column_int(s, 0);
           sqlite3_finalize(s);
           return r;
         };
         QElapsedTimer t;
         arrancar(t);
         ejecutar("BEGIN");
         // The header update comes first, then the old lines are deleted, then the finish record
         // is added.
         ejecutar("Update V_MV_COMPULSA set FINALIZADO='1' , fechacarga='2026-12-01' , idlista='0001' , grupo=NULL where idCOMPULSA=900");
         ejecutar("DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=900");
         // VEZ becomes one more than the sheet's highest, or 1 the first time. The per-line draft
         // records read MAX(VEZ), so they must run after this insert.
         ejecutar("INSERT INTO V_MV_COMPULSA_FINALIZACION (IDCOMPULSA,VEZ,USUARIO,FECHA) SELECT 900,IFNULL(MAX(VEZ),0)+1,'OPERADOR',"
                  "datetime('now') FROM V_MV_COMPULSA_FINALIZACION WHERE IDCOMPULSA=900");
         // The lines a thousand a statement, each group after its check; then each line's drafts.
         for (size_t i = 0; i < ls.size(); i += 1000) {
           QByteArray en, valores;
           for (size_t k = i; k < std::min(ls.size(), i + 1000); ++k) {
             en += (k > i ? "," : "") + ls[k].otra;
             valores += (k > i ? "," : "") + ls[k].detalle;
           }
           ejecutar("SELECT CASE WHEN EXISTS(SELECT * FROM V_MV_Compulsa_Detalle o WHERE o.IDARTICULO IN (" + en +
                    ") AND o.IDCOMPULSA<>900 AND o.IDCOMPULSA IN (SELECT c.IDCOMPULSA FROM V_MV_COMPULSA c WHERE IFNULL(c.FINALIZADO,0)=0))"
                    " THEN 1 ELSE 0 END");
           ejecutar("insert into V_MV_Compulsa_Detalle ( idcompulsa,IDARTICULO,COMPULSA1,COMPULSA2,COMPULSA3)  Values" + valores);
         }
         for (const Linea& l : ls) {
           ejecutar(l.registro);
           // The existence check's 1 or 0 chooses between the prepared UPDATE and INSERT.
           ejecutar(ejecutar(l.existe) ? l.actualiza : l.inserta);
         }
         ejecutar("COMMIT");
         const double s = t.nsecsElapsed() / 1e9;
         sqlite3_close(db);
         return s;
       });
  // Reports the line count of the last copy made, which is the size of the sheet saved.
  if (lineas > 0) std::printf("(la hoja grabada tiene %d líneas)\n", lineas);
  // What the operator was asked on the way (articles another open sheet holds: the save is sent again without them).
  if (lineas > 0 && !gMensajes.isEmpty())
    for (const QString& m : gMensajes) std::printf("(mensaje: %s)\n", QString(m).replace("\r\n", " ").left(110).toUtf8().constData());

  // A stored sheet of 20,000 lines opened, ten prices typed and saved: what the save sends (the
  // statements of its batch as the embedded engine runs them) and its time, against those ten
  // updates and the header's bare.
  auto copiaSinNulos = [&](int* lineas) {
    const QString p = copiaConHoja(lineas);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(p).constData(), &db);
    // No other open sheet shares its articles: the save is not asked to leave any out.
    sqlite3_exec(db, "UPDATE MV_COMPULSA_DETALLE SET COMPULSA3 = 0 WHERE IDCOMPULSA = 900; DELETE FROM MV_COMPULSA_DETALLE WHERE IDCOMPULSA <> 900 "
                     "AND IDARTICULO IN (SELECT IDARTICULO FROM MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 900)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return p;
  };
  caso("Grabar de nuevo 10 precios (20.000 líneas)", reps,
       [&] {
         Hoja h(copiaSinNulos(&lineas));
         h.w.txtFields[0]->setText("900");
         h.w.CampoValida(h.w.txtFields[0], true);
         int escritos = 0;
         escribirPrecios(h.w, 10, &escritos);
         QString lote;
         // Keeps the last statement text sent that contains "BEGIN TRANSACTION", taken to be the
         // save's batch. The observer is removed right after the save.
         db().gCnn()->setObserver([&](const QString& q) {
           if (q.contains("BEGIN TRANSACTION")) lote = q;
         });
         // Taken after the typing, so only the save's round trips count.
         const long antes = ado::ViajesContados();
         gViajesGrabado = -1;
         QString k = "GRABAR";
         QElapsedTimer t;
         arrancar(t);
         h.w.Tolvan1_click(k);
         const double s = t.nsecsElapsed() / 1e9;
         db().gCnn()->setObserver({});
         // A schema that knows no table and gives every column an Unknown type. The translation
         // therefore only parses the batch into nodes.
         const ado::sql::Schema sinTipos{[](const QString&) { return false; }, [](const QString&) { return ado::sql::ValueType::Unknown; }};
         // Counts Sql and If nodes, descending into both branches of each node.
         std::function<int(const std::vector<ado::sql::Node>&)> contar = [&](const std::vector<ado::sql::Node>& ns) {
           int n = 0;
           for (const ado::sql::Node& x : ns)
             n += (x.kind == ado::sql::Node::Sql || x.kind == ado::sql::Node::If ? 1 : 0) + contar(x.then) + contar(x.otherwise);
           return n;
         };
         std::printf("(grabar de nuevo: %d precios escritos, %d sentencias en el lote, %ld viajes hasta grabada)\n", escritos,
                     contar(ado::sql::TranslateBatch(lote, sinTipos)), gViajesGrabado >= 0 ? gViajesGrabado - antes : -1);
         return s;
       },
       [&] {
         const QString p = copiaSinNulos(&lineas);
         sqlite3* db = nullptr;
         sqlite3_open(QFile::encodeName(p).constData(), &db);
         std::vector<QByteArray> codigos;
         sqlite3_stmt* st = nullptr;
         // The first ten codes in code order stand in for the ten rows the project typed into.
         sqlite3_prepare_v2(db, "SELECT IDARTICULO FROM MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 900 ORDER BY IDARTICULO LIMIT 10", -1, &st, nullptr);
         while (sqlite3_step(st) == SQLITE_ROW) codigos.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
         sqlite3_finalize(st);
         QElapsedTimer t;
         arrancar(t);
         sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
         // The bare save is the header update plus ten single-row price updates in one
         // transaction.
         sqlite3_exec(db, "Update V_MV_COMPULSA set FINALIZADO='0' , fechacarga='2026-12-01' , idlista='0001' , grupo=NULL where idCOMPULSA=900",
                      nullptr, nullptr, nullptr);
         for (const QByteArray& c : codigos)
           sqlite3_exec(db, ("UPDATE V_MV_Compulsa_Detalle SET COMPULSA1=12.5 WHERE IDCOMPULSA=900 AND IDARTICULO='" + c + "'").constData(),
                        nullptr, nullptr, nullptr);
         sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
         const double s = t.nsecsElapsed() / 1e9;
         sqlite3_close(db);
         return s;
       });

  // Ensayar on a year of sheets: one finished sheet a month, each with every article of list 0001
  // (some under a recorded rule); the read of the period and the rule's work on it, against the
  // same statement bare.
  QString conAnio;
  // Built once and cached in conAnio, so later repetitions and the bare side reuse the same file.
  auto copiaConAnio = [&]() {
    if (!conAnio.isEmpty()) return conAnio;
    conAnio = copias.filePath("anio.db");
    QFile::copy(path, conAnio);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(conAnio).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // Twelve finished sheets, 801 to 812, one per month on day 15, each priced at Precio1 plus the
    // month number. Months 3, 6, 9 and 12 also get a recorded rule dated day 20 of the same month:
    // the first eight characters of fecha are the year, month and their dashes.
    for (int m = 1; m <= 12; ++m) {
      const QByteArray n = QByteArray::number(800 + m), fecha = QString::asprintf("2026-%02d-15 00:00:00", m).toLatin1();
      sqlite3_exec(db, ("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, FINALIZADO) VALUES (" + n + ", '" + fecha +
                        "', 'B', '0001', 1);INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2) SELECT " + n +
                        ", IDARTICULO, Precio1 + " + QByteArray::number(m) + ", Precio2 FROM MA_PRECIOS WHERE IDLISTA = '0001';" +
                        (m % 3 ? QByteArray()
                               : "INSERT INTO V_MV_COMPULSA_REGLA (IDCOMPULSA, IDLISTA, CLAVE, REGLA, FECHA) VALUES (" + n +
                                     ", '0001', 'COMPULSA_REGLA', 'referencia=segundo', '" + fecha.left(8) + "20 10:00:00');"))
                           .constData(),
                   nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return conAnio;
  };
  caso("Ensayar (lista 0001, un año de compulsas)", reps,
       [&] {
         Hoja h(copiaConAnio());
         QElapsedTimer t;
         arrancar(t);
         const std::vector<compulsa::LineaPasada> pasado =
             compulsa::LeerPasado({compulsa::Entrada::Lista, "0001", "", ""}, QDate(2026, 1, 1), QDate(2026, 12, 31), 3);
         const compulsa::Ensayo e = compulsa::Ensayar(pasado, "referencia=mediana;ajuste=-1%;terminacion=0,99;tope=20%");
         const double s = t.nsecsElapsed() / 1e9;
         std::printf("(ensayo: %zu borradores, %d cambiarían)\n", e.filas.size(), e.cambian);
         return s;
       },
       [&] {
         // The period's sheets, then each article's newest line of them, priced.
         QByteArray rango = "CASE IDCOMPULSA", deRango = "CASE m.R", hojas;
         for (int m = 12; m >= 1; --m) {
           rango += " WHEN " + QByteArray::number(800 + m) + " THEN " + QByteArray::number(12 - m);
           deRango += " WHEN " + QByteArray::number(12 - m) + " THEN " + QByteArray::number(800 + m);
           hojas += (hojas.isEmpty() ? "" : ",") + QByteArray::number(800 + m);
         }
         // q holds the text whose pointer is handed to bare, so it must still exist while bare
         // runs.
         static QByteArray q;
         q = "SELECT d.IDARTICULO, p.IDLISTA, d.IDCOMPULSA, d.COMPULSA1, d.COMPULSA2, d.COMPULSA3, p.Precio3, r.REGLA FROM (SELECT "
             "IDARTICULO, MIN(" + rango + " END) AS R FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA IN (" + hojas + ") AND (COMPULSA1 > 0 OR "
             "COMPULSA2 > 0 OR COMPULSA3 > 0) GROUP BY IDARTICULO) m "
             "JOIN V_MV_COMPULSA_DETALLE d ON d.IDARTICULO = m.IDARTICULO AND d.IDCOMPULSA = " + deRango + " END JOIN V_MA_PRECIOS p ON "
             "p.IDARTICULO = d.IDARTICULO AND p.IDLISTA = '0001' LEFT JOIN V_MV_COMPULSA_REGLA r ON r.IDCOMPULSA = d.IDCOMPULSA AND "
             "r.IDLISTA = p.IDLISTA ORDER BY d.IDARTICULO";
         // First the period's finished sheets, each dated by its rule record when it has one, else
         // by its load date. Then the line query built above.
         return bare(copiaConAnio(), {"SELECT c.IDCOMPULSA, COALESCE(r.FECHA, c.FECHACARGA) AS FINALIZADA FROM V_MV_COMPULSA c LEFT JOIN "
                                      "V_MV_COMPULSA_REGLA r ON r.IDCOMPULSA = c.IDCOMPULSA AND r.IDLISTA = '0001' WHERE c.FINALIZADO = 1 AND "
                                      "COALESCE(r.FECHA, c.FECHACARGA) >= '2026-01-01' AND COALESCE(r.FECHA, c.FECHACARGA) < '2027-01-01' AND "
                                      "(c.IDLISTA = '0001' OR c.GRUPO IN (SELECT GRUPO FROM V_MA_PRECIOSCAB WHERE IDLISTA = '0001')) ORDER BY "
                                      "COALESCE(r.FECHA, c.FECHACARGA) DESC, c.IDCOMPULSA DESC",
                                      q.constData()});
       });
  return 0;
}
