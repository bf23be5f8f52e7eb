// The window system through Qt.

#include "ui/Aplikace.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "platform/Platforma.h"

struct TAplikace::TData {
  QApplication Aplikace;
  TData(int& Argc, char** Argv) : Aplikace(Argc, Argv) {}
};

namespace {

// A display that accepts the connection and never answers would hold the toolkit for
// ever inside its first request; one that does not answer by then counts as none.
constexpr int kLimit_Displeje_ms = 5000;

// Qt's own warnings take the same way as the program's lines on standard error, so a
// pipe nobody reads holds up neither. A fatal message still ends the program after it.
void Zprava_Qt(QtMsgType Druh, const QMessageLogContext& Kontext, const QString& Text) {
  platforma::Zapsat_Chybovy_Vystup(qFormatLogMessage(Druh, Kontext, Text).toStdString() + '\n');
}

}  // namespace

TAplikace::TAplikace(int& Argc, char** Argv) {
  qInstallMessageHandler(Zprava_Qt);
  // Without a display the program runs on the offscreen platform by itself; with one,
  // on X11, falling back to offscreen when the display does not answer. A display that
  // stays silent is dropped for the whole process, so nothing else waits on it either.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    const bool Displej =
        !qEnvironmentVariableIsEmpty("DISPLAY") && platforma::Displej_Odpovida(kLimit_Displeje_ms);
    if (!Displej) qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", Displej ? "xcb;offscreen" : "offscreen");
  }
  Data_ = std::make_unique<TData>(Argc, Argv);
}

TAplikace::~TAplikace() = default;

int TAplikace::Smycka() { return QApplication::exec(); }

bool Okna_K_Dispozici() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool Bez_Obrazovky() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
         QGuiApplication::platformName() == QLatin1String("offscreen");
}

void Zpracovat_Zpravy() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void Ukoncit_Smycku() { QCoreApplication::quit(); }

namespace {

TObdelnik Na_Obdelnik(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

const QScreen* Primarni() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  return QGuiApplication::primaryScreen();
}

bool Je_Gui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

TObdelnik Obrazovka() {
  const QScreen* s = Primarni();
  return s ? Na_Obdelnik(s->geometry()) : TObdelnik{0, 0, 800, 600};
}

TObdelnik Pracovni_Plocha() {
  const QScreen* s = Primarni();
  return s ? Na_Obdelnik(s->availableGeometry()) : TObdelnik{0, 0, 800, 600};
}

TObdelnik Pracovni_Plocha_Okna(const TObdelnik& Okno) {
  if (!Je_Gui()) return Pracovni_Plocha();
  const QRect r(Okno.X, Okno.Y, std::max(Okno.Sirka, 1), std::max(Okno.Vyska, 1));
  const QScreen* nejlepsi = nullptr;
  long long plocha = 0, vzdalenost = -1;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    const QRect spolecne = g.intersected(r);
    const long long p = spolecne.isEmpty() ? 0 : 1LL * spolecne.width() * spolecne.height();
    // The distance of the window's centre from the monitor, for a window on none.
    const QPoint c = r.center();
    const long long dx = c.x() < g.left() ? g.left() - c.x() : c.x() > g.right() ? c.x() - g.right() : 0;
    const long long dy = c.y() < g.top() ? g.top() - c.y() : c.y() > g.bottom() ? c.y() - g.bottom() : 0;
    const long long d = dx * dx + dy * dy;
    if (p > plocha || (plocha == 0 && p == 0 && (vzdalenost < 0 || d < vzdalenost))) {
      nejlepsi = s;
      plocha = p;
      vzdalenost = d;
    }
  }
  return nejlepsi ? Na_Obdelnik(nejlepsi->availableGeometry()) : Pracovni_Plocha();
}

TBod Pozice_Mysi() {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

std::vector<std::string> Argumenty_Aplikace() {
  std::vector<std::string> Vysledek;
  if (QCoreApplication::instance() == nullptr) return Vysledek;
  for (const QString& a : QCoreApplication::arguments()) Vysledek.push_back(a.toStdString());
  return Vysledek;
}

std::string Nazev_Aplikace() {
  if (!Je_Gui()) return QCoreApplication::applicationName().toStdString();
  return QGuiApplication::applicationDisplayName().toStdString();
}

void Nastavit_Nazev_Aplikace(const std::string& Nazev) {
  QGuiApplication::setApplicationDisplayName(QString::fromStdString(Nazev));
}

int Kurzor_Aplikace() {
  if (!Je_Gui()) return Bez_Kurzoru_Aplikace;
  const QCursor* Kurzor = QGuiApplication::overrideCursor();
  return Kurzor == nullptr ? Bez_Kurzoru_Aplikace : static_cast<int>(Kurzor->shape());
}

void Nastavit_Kurzor_Aplikace(int Kurzor) {
  if (!Je_Gui()) return;
  const bool Ma_Kurzor = QGuiApplication::overrideCursor() != nullptr;
  if (Kurzor == Bez_Kurzoru_Aplikace) {
    if (Ma_Kurzor) QGuiApplication::restoreOverrideCursor();
  } else if (Ma_Kurzor) {
    QGuiApplication::changeOverrideCursor(QCursor(static_cast<Qt::CursorShape>(Kurzor)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(static_cast<Qt::CursorShape>(Kurzor)));
  }
}

namespace {

class TZakazana_Okna_Qt : public TZakazana_Okna {
 public:
  explicit TZakazana_Okna_Qt(const TOkno* Krome) {
    const auto* Vyjimka = dynamic_cast<const QWidget*>(Krome);
    for (QWidget* Okno : QApplication::topLevelWidgets()) {
      if (Okno == Vyjimka || !Okno->isVisible() || !Okno->isEnabled()) continue;
      Okno->setEnabled(false);
      Okna_.emplace_back(Okno);
    }
  }
  ~TZakazana_Okna_Qt() override {
    for (const QPointer<QWidget>& Okno : Okna_)
      if (!Okno.isNull()) Okno->setEnabled(true);
  }

 private:
  std::vector<QPointer<QWidget>> Okna_;
};

}  // namespace

std::unique_ptr<TZakazana_Okna> Zakazat_Okna(const TOkno* Krome) {
  if (!Okna_K_Dispozici()) return std::make_unique<TZakazana_Okna>();
  return std::make_unique<TZakazana_Okna_Qt>(Krome);
}
