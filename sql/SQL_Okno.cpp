#include "sql/SQL_Okno.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include "sql/SQLUnit.h"

namespace {

bool Je_Gui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

TKurzor Kurzor_Obrazovky() {
  if (!Je_Gui()) return Bez_Kurzoru;
  const QCursor* Kurzor = QGuiApplication::overrideCursor();
  return Kurzor == nullptr ? Bez_Kurzoru : static_cast<TKurzor>(Kurzor->shape());
}

// The application's cursor becomes Kurzor, replacing the one in force (Bez_Kurzoru: the
// windows' own cursors again).
void Nastavit_Kurzor_Obrazovky(TKurzor Kurzor) {
  if (!Je_Gui()) return;
  const bool Ma_Kurzor = QGuiApplication::overrideCursor() != nullptr;
  if (Kurzor == Bez_Kurzoru) {
    if (Ma_Kurzor) QGuiApplication::restoreOverrideCursor();
  } else if (Ma_Kurzor) {
    QGuiApplication::changeOverrideCursor(QCursor(static_cast<Qt::CursorShape>(Kurzor)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(static_cast<Qt::CursorShape>(Kurzor)));
  }
}

}  // namespace

TKurzor SQL_Kurzor_Nastavit(TSQL& SQL) {
  const TKurzor Puvodni = Kurzor_Obrazovky();
  if (SQL.Menit_Kurzor && Puvodni != Qt::BusyCursor) Nastavit_Kurzor_Obrazovky(Qt::BusyCursor);
  return Puvodni;
}

void SQL_Kurzor_Obnovit(TSQL& SQL, TKurzor Kurzor) {
  if (SQL.Menit_Kurzor) Nastavit_Kurzor_Obrazovky(Kurzor);
}

void SQL_Zpracovat_Zpravy() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void SQL_Stav_Zobrazit(TSQL& SQL, const std::string&) {
  if (!SQL.Zobrazovat_Okno) return;
}

void SQL_Stav_Skryt(TSQL& SQL) {
  if (!SQL.Zobrazovat_Okno) return;
}

void SQL_Storno_Zobrazit(TSQL& SQL) {
  if (!SQL.Zobrazovat_Okno) return;
}

void SQL_Stav_Prepsat(TSQL& SQL, const std::string&) {
  if (!SQL.Zobrazovat_Okno) return;
}

bool SQL_Storno_Pozadovano(const TSQL& SQL) {
  if (!SQL.Zobrazovat_Okno) return false;
  return false;
}

void SQL_Storno_Zrusit(TSQL& SQL) {
  if (!SQL.Zobrazovat_Okno) return;
}
