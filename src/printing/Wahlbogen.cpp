#include "printing/Wahlbogen.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace wevo {

namespace {

// The page: A4 portrait; the form's measures count from the top left margin.
constexpr double kRandOben = 10, kRandUnten = 5, kRandLinks = 15, kRandRechts = 10;
constexpr double kBreite = 210 - kRandLinks - kRandRechts;  // 185
constexpr double kHoehe = 297 - kRandOben - kRandUnten;     // 282
constexpr double kZeile = 4;                                // a subject row

// Left edges of the half-year columns of a subject row, and of their titles.
constexpr std::array<double, 6> kHalbjahrSpalte = {90, 105, 120, 135, 150, 165};
constexpr std::array<double, 6> kHalbjahrTitel = {92.6, 107.4, 122.5, 137.6, 152.4, 167.5};
constexpr std::array<const char*, 6> kHalbjahrNamen = {"EF.1", "EF.2", "Q1.1",
                                                       "Q1.2", "Q2.1", "Q2.2"};
constexpr std::array<double, 9> kTrennlinien = {55, 70, 85, 100, 115, 130, 145, 160, 175};

constexpr const char* kFussnote =
    "Schulorganisatorische Gründe können zu einer Änderung der Fachwahl und der Laufbahn "
    "führen. Korrekturwünsche können vor jedem Halbjahreswechsel nach Rücksprache mit den "
    "Beratungslehrern durchgeführt werden";
constexpr const char* kLegende =
    "1) Anzahl der anrechenbaren Kurse aus der Qualifikationsphase     2) Summe der "
    "durchschnittlichen Jahresstunden";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Arial, served by Liberation Sans, which has the same metrics.
QFont Schrift(double punkt, bool fett = false) {
    static const bool ersetzt = [] {
        QFont::insertSubstitution("Arial", "Liberation Sans");
        return true;
    }();
    (void)ersetzt;
    QFont f("Arial");
    f.setPointSizeF(punkt);
    f.setBold(fett);
    return f;
}

void SetzeSeite(QPagedPaintDevice& geraet) {
    geraet.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kRandLinks, kRandOben, kRandRechts, kRandUnten),
                                     QPageLayout::Millimeter));
}

// Paints in millimetres from the form's top left margin, whatever the device's resolution
// and its own margins, and keeps the running page.
class Blatt {
  public:
    Blatt(QPagedPaintDevice& geraet, const QDateTime& jetzt)
        : geraet_(geraet), maler_(&geraet), jetzt_(jetzt.toString("dd.MM.yyyy hh:mm:ss")) {
        if (!maler_.isActive())
            throw std::runtime_error("Der Wahlbogen kann nicht gedruckt werden.");
        pxProMm_ = geraet.logicalDpiX() / 25.4;
        const auto bedruckbar = geraet.pageLayout().paintRect(QPageLayout::Millimeter);
        ursprung_ = QPointF(kRandLinks - bedruckbar.left(), kRandOben - bedruckbar.top());
        QPen stift(Qt::black);
        stift.setWidthF(0.2 * pxProMm_);
        maler_.setPen(stift);
        fussHoehe_ =
            3.5 + 1 + Hoehe(kFussnote, Schrift(7), kBreite) + Hoehe(kLegende, Schrift(7), kBreite);
    }

    // The lowest place the form's body may use on a page.
    double Grenze() const { return kHoehe - fussHoehe_ - 1; }

    // Height in mm of a text wrapped at the width.
    double Hoehe(const QString& text, const QFont& schrift, double breite) const {
        const QFontMetricsF m(schrift, &geraet_);
        const auto r = m.boundingRect(QRectF(0, 0, breite * pxProMm_, 1e6),
                                      Qt::TextWordWrap | Qt::AlignLeft, text);
        return std::max(r.height(), m.height()) / pxProMm_;
    }
    double Hoehe(const char* text, const QFont& schrift, double breite) const {
        return Hoehe(QString::fromUtf8(text), schrift, breite);
    }

    void Text(double x, double y, double breite, double hoehe, const QString& text,
              const QFont& schrift, int ausrichtung = Qt::AlignLeft | Qt::AlignTop) {
        maler_.setFont(schrift);
        maler_.drawText(Rechteck(x, y, breite, hoehe), ausrichtung | Qt::TextDontClip, text);
    }
    // A text cut off at the edge of its box.
    void TextImFeld(double x, double y, double breite, double hoehe, const QString& text,
                    const QFont& schrift, int ausrichtung) {
        maler_.save();
        maler_.setClipRect(Rechteck(x, y, breite, hoehe));
        Text(x, y, breite, hoehe, text, schrift, ausrichtung);
        maler_.restore();
    }
    // A text wrapped at the width; its height in mm.
    double Absatz(double x, double y, double breite, const QString& text, const QFont& schrift) {
        const double h = Hoehe(text, schrift, breite);
        maler_.setFont(schrift);
        maler_.drawText(Rechteck(x, y, breite, h), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                        text);
        return h;
    }
    void Linie(double x1, double y1, double x2, double y2) {
        maler_.drawLine(Punkt(x1, y1), Punkt(x2, y2));
    }

    void Seitenfuss() {
        const double y = Grenze() + 1;
        Text(0, y, kBreite, 3, jetzt_, Schrift(7));
        Linie(0, y + 3.5, kBreite, y + 3.5);
        const double h = Absatz(0, y + 4.5, kBreite, QString::fromUtf8(kFussnote), Schrift(7));
        Absatz(0, y + 4.5 + h, kBreite, QString::fromUtf8(kLegende), Schrift(7));
    }
    void NeueSeite() {
        Seitenfuss();
        geraet_.newPage();
    }
    // Goes on to a new page when the next `hoehe` mm do not fit below `y`.
    double Platz(double y, double hoehe) {
        if (y + hoehe <= Grenze()) return y;
        NeueSeite();
        return 0;
    }

  private:
    QPointF Punkt(double x, double y) const {
        return QPointF((x + ursprung_.x()) * pxProMm_, (y + ursprung_.y()) * pxProMm_);
    }
    QRectF Rechteck(double x, double y, double breite, double hoehe) const {
        return QRectF(Punkt(x, y), QSizeF(breite * pxProMm_, hoehe * pxProMm_));
    }

    QPagedPaintDevice& geraet_;
    QPainter maler_;
    QString jetzt_;
    double pxProMm_ = 1;
    QPointF ursprung_;
    double fussHoehe_ = 0;
};

const int kMitte = Qt::AlignHCenter | Qt::AlignVCenter;
const int kRechts = Qt::AlignRight | Qt::AlignVCenter;
const int kLinks = Qt::AlignLeft | Qt::AlignVCenter;

// The group header; returns where the subject rows begin.
double Kopf(Blatt& b, const WahlbogenSchule& schule, const WahlbogenSchueler& s) {
    b.Text(0, 0, 60, 5, Q(s.PruefOrdnung), Schrift(10));
    b.Text(133.6, 0, 50, 5, Q(s.Klasse), Schrift(12, true), Qt::AlignRight | Qt::AlignTop);
    const std::array<const std::string*, 3> zeilen = {&schule.Bezeichnung1, &schule.Bezeichnung2,
                                                      &schule.Bezeichnung3};
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        b.Text(0, 6.6 * static_cast<double>(i), kBreite, 6, Q(*zeilen[i]), Schrift(14, true),
               Qt::AlignHCenter | Qt::AlignTop);
    }
    b.Text(0, 21.2, 78, 6, Q(schule.Titel()), Schrift(12, true), kLinks);
    b.Text(78.1, 21.2, kBreite - 78.1, 6, Q(s.Name + ", " + s.Vorname), Schrift(14, true), kLinks);
    double y = 27.8 + b.Absatz(0, 27.8, kBreite, Q(schule.Beratungstext()), Schrift(10)) + 1.5;

    const QFont titel = Schrift(10, true);
    b.Text(58.5, y, 30, 4.5, "Sprachenfolge", titel, kLinks);
    y += 4.5;
    b.Text(0, y, 50, 4.5, "Fach", titel, kLinks);
    b.Text(58.5, y, 14, 4.5, "Jahrg.", titel, kLinks);
    b.Text(73.6, y, 16, 4.5, "Reihenf.", titel, kLinks);
    for (std::size_t i = 0; i < kHalbjahrTitel.size(); ++i) {
        b.Text(kHalbjahrTitel[i], y, 12, 4.5, kHalbjahrNamen[i], titel, kLinks);
    }
    b.Text(179.7, y, 6, 4.5, "AF", titel, kLinks);
    y += 4.5;
    b.Linie(0, y, kBreite, y);
    return y;
}

void Fachzeile(Blatt& b, double y, const WahlbogenFach& f) {
    const QFont schrift = Schrift(10);
    // a long name stops at the first column line
    b.TextImFeld(0.5, y, kTrennlinien[0] - 1, kZeile, Q(f.Bezeichnung), schrift, kLinks);
    b.Text(60, y, 10, kZeile, Q(f.FS_BeginnJgText), schrift, kMitte);
    b.Text(75, y, 10, kZeile, Q(f.Sprachenfolge), schrift, kMitte);
    for (std::size_t i = 0; i < kHalbjahrSpalte.size(); ++i) {
        b.Text(kHalbjahrSpalte[i], y, 10, kZeile, Q(f.Kursart[i]), schrift, kMitte);
    }
    b.Text(178, y, 5, kZeile, Q(f.AbiturFach), schrift, kRechts);
    for (double x : kTrennlinien) b.Linie(x, y, x, y + kZeile);
    b.Linie(0, y + kZeile, kBreite, y + kZeile);
}

// One row of counts: the label at 65, the half-year values, the sum with its footnote mark.
void Zaehlzeile(Blatt& b, double y, const char* titel, const std::array<std::string, 6>& werte,
                const std::string& summe, const char* fussnote) {
    b.Text(65, y, 25, 4.5, titel, Schrift(10, true), kLinks);
    for (std::size_t i = 0; i < werte.size(); ++i) {
        b.Text(kHalbjahrSpalte[i], y, 10, 4.5, Q(werte[i]), Schrift(10), kMitte);
    }
    b.Text(172, y, 10, 4.5, Q(summe), Schrift(10, true), kRechts);
    b.Text(182.2, y, 3, 3, fussnote, Schrift(6), Qt::AlignLeft | Qt::AlignTop);
}

// A title and a wrapped 8 pt text below it, moved to the next page as a whole when it does not
// fit; returns the place below.
double Abschnitt(Blatt& b, double y, const QString& titel, const QStringList& texte) {
    double hoehe = 5;
    for (const auto& t : texte) hoehe += b.Hoehe(t, Schrift(8), kBreite);
    y = b.Platz(y, std::min(hoehe, b.Grenze()));
    b.Text(0, y, kBreite, 5, titel, Schrift(10, true), kLinks);
    y += 5;
    for (const auto& t : texte) {
        y = b.Platz(y, b.Hoehe(t, Schrift(8), kBreite));
        y += b.Absatz(0, y, kBreite, t, Schrift(8));
    }
    return y;
}

void Fuss(Blatt& b, double y, const WahlbogenSchule& schule, const WahlbogenSchueler& s) {
    y = b.Platz(y + 1.5, 9);
    b.Text(0, y, 64, 4.5, "Letzte Änderung: " + Q(s.Zeitstempel), Schrift(8), kLinks);
    Zaehlzeile(b, y, "Kurse", s.AnzK, s.AnzK_Summe, "1)");
    Zaehlzeile(b, y + 4.5, "Wochenstd.", s.AnzS, s.AnzS_Summe, "2)");
    y += 11;

    y = Abschnitt(b, y, "Bemerkungen der Schule",
                  {s.Kommentar.empty() ? QString("-keine-") : Q(s.Kommentar)});
    QStringList hinweise;
    for (const auto& h : s.Hinweise) hinweise << Q(h);
    y = Abschnitt(b, y + 1.5, Q(s.Infotext()), hinweise);

    y = b.Platz(y + 1.5, 6);
    b.Text(0, y, kBreite, 6, Q(s.BelegFehlerMsg()), Schrift(10, true), kLinks);
    y += 6;

    constexpr double kUnterschriften = 7 + 14 + 5;
    y = b.Platz(y, kUnterschriften);
    b.Linie(0, y, kBreite, y);
    b.Text(0, y + 1, 90, 5, "Beratungslehrer: " + Q(s.Beratungslehrer), Schrift(10), kLinks);
    b.Text(95.3, y + 1, 90, 5, "Beraten am: " + Q(s.DatumBeratung), Schrift(10), kLinks);
    y += 7 + 14;
    b.Linie(0.5, y, 87.8, y);
    b.Text(0.5, y + 0.5, 87.3, 4.5, Q(s.UnterschriftSchueler()), Schrift(8), kMitte);
    if (schule.MitErziehungsberechtigtem()) {
        b.Linie(95.3, y, 182.6, y);
        b.Text(95.3, y + 0.5, 87.3, 4.5, "Unterschrift eines Erziehungsberechtigten", Schrift(8),
               kMitte);
    }
}

void Schuelerseite(Blatt& b, const WahlbogenSchule& schule, const WahlbogenSchueler& s) {
    double y = Kopf(b, schule, s);
    for (const auto& f : s.Faecher) {
        y = b.Platz(y, kZeile);
        Fachzeile(b, y, f);
        y += kZeile;
    }
    Fuss(b, y, schule, s);
}

}  // namespace

void ZeichneWahlbogen(QPagedPaintDevice& geraet, const Wahlbogen& bogen, const QDateTime& jetzt) {
    SetzeSeite(geraet);
    Blatt b(geraet, jetzt);
    for (std::size_t i = 0; i < bogen.Schueler.size(); ++i) {
        if (i > 0) b.NeueSeite();
        Schuelerseite(b, bogen.Schule, bogen.Schueler[i]);
    }
    b.Seitenfuss();
}

void SchreibeWahlbogenPdf(const Wahlbogen& bogen, const std::string& pdfPfad,
                          const QDateTime& jetzt) {
    namespace fs = std::filesystem;
    const std::string neu = pdfPfad + ".tmp";
    {
        QPdfWriter pdf(Q(neu));
        pdf.setResolution(1200);
        pdf.setTitle("Wahlbogen");
        pdf.setCreator("WeVO");
        try {
            ZeichneWahlbogen(pdf, bogen, jetzt);
        } catch (const std::runtime_error&) {  // the painter cannot open the file
            QFile::remove(Q(neu));
            throw std::runtime_error("Die PDF-Datei \"" + pdfPfad +
                                     "\" kann nicht geschrieben werden.");
        }
    }
    std::error_code ec;
    if (!fs::exists(neu) || fs::file_size(neu, ec) == 0) {
        fs::remove(neu, ec);
        throw std::runtime_error("Die PDF-Datei \"" + pdfPfad +
                                 "\" kann nicht geschrieben werden.");
    }
    fs::rename(neu, pdfPfad, ec);
    if (ec) {
        fs::remove(neu);
        throw std::runtime_error("Die PDF-Datei \"" + pdfPfad +
                                 "\" kann nicht geschrieben werden: " + ec.message());
    }
}

namespace {

// Without a login session (ssh, a cron job) XDG_RUNTIME_DIR is unset: Qt then warns on stderr
// and uses a folder of its own. A batch command's stderr names faults only, so that folder, the
// user's own and closed to others, is named before Qt looks; one of another owner is left to Qt.
void SorgeFuerLaufzeitordner() {
    if (std::getenv("XDG_RUNTIME_DIR")) return;
    const auto ordner =
        std::filesystem::temp_directory_path() / ("runtime-" + std::to_string(::getuid()));
    ::mkdir(ordner.c_str(), 0700);
    struct stat st {};
    if (::lstat(ordner.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return;
    if ((st.st_mode & 0777) != 0700 && ::chmod(ordner.c_str(), 0700) != 0) return;
    ::setenv("XDG_RUNTIME_DIR", ordner.c_str(), 1);
}

}  // namespace

void SorgeFuerGuiAnwendung() {
    if (QGuiApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SorgeFuerLaufzeitordner();
    static int argc = 1;
    static char name[] = "wevo-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication anwendung(argc, argv);
}

}  // namespace wevo
