/*
 * Implements the tree lookup: one search box above a tree built from a statement whose first two
 * columns are a code and a description. ArmarTreeVAutomatico reads the rows through LeerArbol,
 * sorts them by code and hangs each under the row consulta::Anidar gives as its parent, all below
 * a fixed root. Buscar selects the first node whose code or description starts with the typed
 * text. F5 narrows the statement on Descripcion and reloads, and Aceptar looks the chosen code up
 * through LeerFamilia and returns its CampoDevuelto column.
 */
#include "ComboKeys.h"
#include "Lib_FrmCons3Tree.h"
#include <algorithm>
#include <numeric>
#include "ConsultaLogic.h"
#include "LecturaConsulta.h"
#include "Keys.h"
#include "MessageService.h"
#include "Registry.h"
#include "Steps.h"
#include "Text.h"
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using basic::RunSteps;

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* parent) : Lib_FrmConsBase(parent) {
  setObjectName("Lib_FrmCons3Tree");
  setFixedSize(520, 480);
  auto* lay = new QVBoxLayout(this);
  picFields = new QWidget(this);
  picFields->setObjectName("picFields");
  auto* pl = new QHBoxLayout(picFields);
  pl->setContentsMargins(0, 0, 0, 0);
  CmbSearch = new QComboBox(picFields);
  CmbSearch->setObjectName("CmbSearch_0");
  CmbSearch->setEditable(true);
  CmbSearch->setToolTip("F5 realiza nueva busqueda");
  ui::WatchComboKeys(CmbSearch, this);
  pl->addWidget(CmbSearch);
  TreeV = new QTreeWidget(this);
  TreeV->setObjectName("TreeV");
  TreeV->setHeaderHidden(true);
  TreeV->installEventFilter(this);
  lay->addWidget(picFields);
  lay->addWidget(TreeV, 1);
  lay->addWidget(Frame1);
  connect(TreeV, &QTreeWidget::itemDoubleClicked, this, [this] { Aceptar(); });
  // Each edit searches the whole tree afresh.
  connect(CmbSearch, &QComboBox::editTextChanged, this, [this] { Buscar(); });
}

void Lib_FrmCons3Tree::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The first show loads, after the request has set Sql and CampoDevuelto.
  if (!loaded_) {
    loaded_ = true;
    Cargar();
    CmbSearch->setFocus();
  }
}

void Lib_FrmCons3Tree::Cargar() {
  RunSteps(kordo2::utilities().HandleErrorRule("FORM_LOAD"), {
      [&] { TreeV->clear(); },
      [&] { ArmarTreeVAutomatico(); },
      [&] { base_ = Sql; },
  });
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
  consulta::Tabla t;
  QStringList codigos, textos;
  RunSteps(kordo2::utilities().HandleErrorRule("ArmarTreeVAutomatico"), {
      [&] { TreeV->clear(); },
      [&] {
        auto* root = new QTreeWidgetItem(TreeV, QStringList("Consulta..."));
        // Every node's user data is "A" plus its code; Aceptar drops the first character to get
        // the code back.
        root->setData(0, Qt::UserRole, "A");
        root->setExpanded(true);
        TreeV->setCurrentItem(root);
      },
      [&] { t = consulta::LeerArbol(Sql); },
      [&] {
        // No rows, or a statement that did not open, leave only the root.
        if (!t.leida || t.filas.empty()) throw basic::LeaveProcedure{};
        if (t.columnas.size() < 2) throw basic::BasicError(9, "Subscript out of range");
        const auto& rows = t.filas;
        // A code nests under the code before it that prefixes it: the rows go in code order, which
        // a statement without ORDER BY does not promise.
        std::vector<size_t> orden(rows.size());
        std::iota(orden.begin(), orden.end(), size_t(0));
        std::stable_sort(orden.begin(), orden.end(),
                         [&](size_t a, size_t b) { return rows[a][0].toString() < rows[b][0].toString(); });
        for (size_t i : orden) {
          codigos << rows[i][0].toString();
          textos << rows[i][0].toString() + " - " + rows[i][1].toString();
        }
      },
      [&] {
        // parent holds, for each sorted row, the index of its parent row, or a negative value for
        // the root.
        const std::vector<int> parent = consulta::Anidar(codigos);
        QTreeWidgetItem* root = TreeV->topLevelItem(0);
        QList<QTreeWidgetItem*> nodes;
        QHash<QString, QTreeWidgetItem*> keys;
        for (int i = 0; i < codigos.size(); ++i) {
          const QString key = "A" + codigos[i];
          // A repeated code is one failing row: its answer decides for that row alone, so that
          // "Ignorar" goes on with the next row and the rows after it are not lost.
          if (auto dup = keys.find(key); dup != keys.end()) {
            const int code = kordo2::utilities().HandleError(basic::BasicError(35602, "Key is not unique in collection"),
                                                             "ArmarTreeVAutomatico");
            // Reintentar repeats the same row: --i undoes the loop's ++i.
            if (code == basic::kReintentar) { --i; continue; }
            // Any answer other than retry or go on stops adding rows.
            if (code != basic::kSeguir) break;
            // Pushing the existing node keeps nodes aligned with codigos, so later parent indices
            // still reach the right node.
            nodes << *dup;  // its sub-codes hang from the row already shown
            continue;
          }
          QTreeWidgetItem* p = parent[size_t(i)] < 0 ? root : nodes[parent[size_t(i)]];
          auto* n = new QTreeWidgetItem(p, QStringList(textos[i]));
          n->setData(0, Qt::UserRole, key);
          keys.insert(key, n);
          nodes << n;
        }
        TreeV->expandAll();
      },
  });
}

void Lib_FrmCons3Tree::Buscar() {
  const QString t = CmbSearch->currentText();
  QTreeWidgetItemIterator it(TreeV);
  for (; *it; ++it) {
    const QString text = (*it)->text(0);
    const int dash = int(text.indexOf('-'));
    // Text splits at its first dash, code before and description after; text with no dash, like
    // the root, is all description, so an empty box selects the root.
    const QString code = dash < 0 ? QString() : text.left(dash).trimmed();
    const QString desc = dash < 0 ? text.trimmed() : text.mid(dash + 1).trimmed();
    // Case is ignored, and the iterator walks in tree order, so a parent is found before its
    // children.
    if (code.startsWith(t, Qt::CaseInsensitive) || desc.startsWith(t, Qt::CaseInsensitive)) {
      TreeV->setCurrentItem(*it);
      TreeV->scrollToItem(*it);
      return;
    }
  }
}

void Lib_FrmCons3Tree::F5() {
  try {
    CmbSearch->setProperty("Tag", "Descripcion");
    Sql = consulta::Narrow(Sql, base_, "Descripcion", CmbSearch->currentText());
    // Signals are blocked so clearing the box does not search the old tree.
    CmbSearch->blockSignals(true);
    CmbSearch->setEditText(QString());
    CmbSearch->blockSignals(false);
    base_ = Sql;
    Cargar();
  } catch (...) {
  }
}

void Lib_FrmCons3Tree::Aceptar() {
  RunSteps(kordo2::utilities().HandleErrorRule("HScroll1_Change"), {[&] {
    QTreeWidgetItem* sel = TreeV->currentItem();
    // No current node raises error 91.
    if (!sel) throw basic::BasicError(91, "Object variable or With block variable not set");
    const QString code = sel->data(0, Qt::UserRole).toString().mid(1);
    const consulta::Tabla familia = consulta::LeerFamilia(code);
    if (!familia.filas.empty())
      ValorDevuelto = kordo2::utilities().NullToEmpty(familia.Valor(0, CampoDevuelto));
    else
      ValorDevuelto = basic::Variant(QString());
  }});
  // The form closes whatever the steps did, even after an error.
  cerrar(true);
}

// Rebuilds the tree from the current statement; a statement narrowed by F5 stays narrowed.
void Lib_FrmCons3Tree::NuevaBusqueda() {
  try {
    ArmarTreeVAutomatico();
  } catch (...) {
  }
}

bool Lib_FrmCons3Tree::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
  const int code = basic::KeyCodeFromQt(static_cast<QKeyEvent*>(e)->key());
  // Return in the box or the tree accepts; F5 and the arrow and page keys act only in the box.
  if (ui::IsComboOrItsEdit(o, CmbSearch)) {
    if (code == basic::vbKeyF5) { F5(); return true; }
    if (code == basic::vbKeyDown || code == basic::vbKeyUp || code == basic::vbKeyPageDown || code == basic::vbKeyPageUp) {
      TreeV->setFocus();
      return true;
    }
    if (code == basic::vbKeyReturn) { Aceptar(); return true; }
  } else if (o == TreeV && code == basic::vbKeyReturn) {
    Aceptar();
    return true;
  }
  return QDialog::eventFilter(o, e);
}
