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
#include <QTextLayout>

#include <algorithm>
#include <functional>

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
// and its own margins, and keeps the running page. A device whose printable area is smaller
// than the form gets the form scaled down into it, so nothing falls outside. While measuring,
// it paints nothing and breaks no page: the height of a part is where its last line ends.
class Blatt {
  public:
    Blatt(QPagedPaintDevice& geraet, const QDateTime& jetzt)
        : geraet_(geraet), maler_(&geraet), jetzt_(jetzt.toString("dd.MM.yyyy hh:mm:ss")) {
        if (!maler_.isActive())
            throw std::runtime_error("Der Wahlbogen kann nicht gedruckt werden.");
        pxProMm_ = geraet.logicalDpiX() / 25.4;
        const auto bedruckbar = geraet.pageLayout().paintRect(QPageLayout::Millimeter);
        const double massstab =
            std::min({1.0, bedruckbar.width() / kBreite, bedruckbar.height() / kHoehe});
        const double links =
            std::clamp(kRandLinks, bedruckbar.left(), bedruckbar.right() - kBreite * massstab);
        const double oben =
            std::clamp(kRandOben, bedruckbar.top(), bedruckbar.bottom() - kHoehe * massstab);
        maler_.translate((links - bedruckbar.left()) * pxProMm_,
                         (oben - bedruckbar.top()) * pxProMm_);
        maler_.scale(massstab, massstab);
        QPen stift(Qt::black);
        stift.setWidthF(0.2 * pxProMm_);
        maler_.setPen(stift);
        fussHoehe_ =
            3.5 + 1 + Hoehe(kFussnote, Schrift(7), kBreite) + Hoehe(kLegende, Schrift(7), kBreite);
    }

    // The lowest place the form's body may use on a page.
    double Grenze() const { return kHoehe - fussHoehe_ - 1; }

    // What every further page of a student begins with; returns where the body goes on.
    void SetzeFortsetzung(std::function<double(Blatt&)> kopf) { fortsetzung_ = std::move(kopf); }

    // The height `teil` takes from the top of a page, painting nothing.
    double Miss(const std::function<double()>& teil) {
        const bool vorher = messen_;
        messen_ = true;
        const double hoehe = teil();
        messen_ = vorher;
        return hoehe;
    }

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
    double Breite(const QString& text, const QFont& schrift) const {
        return QFontMetricsF(schrift, &geraet_).horizontalAdvance(text) / pxProMm_;
    }

    void Text(double x, double y, double breite, double hoehe, const QString& text,
              const QFont& schrift, int ausrichtung = Qt::AlignLeft | Qt::AlignTop) {
        if (messen_) return;
        maler_.setFont(schrift);
        maler_.drawText(Rechteck(x, y, breite, hoehe), ausrichtung | Qt::TextDontClip, text);
    }
    // A text on one line inside its box: a text too wide gets a smaller font, down to
    // `kleinstePunkte`, and only then is shortened with "…". Returns the width it took.
    double TextImFeld(double x, double y, double breite, double hoehe, const QString& text,
                      QFont schrift, int ausrichtung, double kleinstePunkte = 7) {
        while (Breite(text, schrift) > breite && schrift.pointSizeF() - 0.5 >= kleinstePunkte)
            schrift.setPointSizeF(schrift.pointSizeF() - 0.5);
        const auto passend =
            QFontMetricsF(schrift, &geraet_).elidedText(text, Qt::ElideRight, breite * pxProMm_);
        Text(x, y, breite, hoehe, passend, schrift, ausrichtung);
        return std::min(breite, Breite(passend, schrift));
    }
    // A text wrapped at the width, going on over the next page where the page ends; returns
    // the place below its last line.
    double Absatz(double x, double y, double breite, const QString& text, const QFont& schrift) {
        QTextLayout satz(text, schrift, &geraet_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        satz.setTextOption(option);
        satz.beginLayout();
        std::vector<QString> zeilen;
        for (auto zeile = satz.createLine(); zeile.isValid(); zeile = satz.createLine()) {
            zeile.setLineWidth(breite * pxProMm_);
            zeilen.push_back(text.mid(zeile.textStart(), zeile.textLength()));
        }
        satz.endLayout();
        const double zeilenhoehe = QFontMetricsF(schrift, &geraet_).lineSpacing() / pxProMm_;
        if (zeilen.empty()) return y + zeilenhoehe;
        for (const auto& zeile : zeilen) {
            y = Platz(y, zeilenhoehe);
            Text(x, y, breite, zeilenhoehe, zeile.trimmed(), schrift);
            y += zeilenhoehe;
        }
        return y;
    }
    double ZeilenHoehe(const QFont& schrift) const {
        return QFontMetricsF(schrift, &geraet_).lineSpacing() / pxProMm_;
    }
    void Linie(double x1, double y1, double x2, double y2) {
        if (messen_) return;
        maler_.drawLine(Punkt(x1, y1), Punkt(x2, y2));
    }

    void Seitenfuss() {
        const double y = Grenze() + 1;
        Text(0, y, kBreite, 3, jetzt_, Schrift(7));
        Linie(0, y + 3.5, kBreite, y + 3.5);
        const double h = Hoehe(kFussnote, Schrift(7), kBreite);
        Text(0, y + 4.5, kBreite, h, QString::fromUtf8(kFussnote), Schrift(7),
             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop);
        Text(0, y + 4.5 + h, kBreite, Hoehe(kLegende, Schrift(7), kBreite),
             QString::fromUtf8(kLegende), Schrift(7), Qt::TextWordWrap | Qt::AlignLeft);
    }
    // The next student's page: no continuation header.
    void NeueSeite() {
        Seitenfuss();
        geraet_.newPage();
    }
    // Goes on to a new page, with the student's continuation header, when the next `hoehe` mm
    // do not fit below `y`.
    double Platz(double y, double hoehe) {
        if (messen_ || y + hoehe <= Grenze()) return y;
        NeueSeite();
        return fortsetzung_ ? fortsetzung_(*this) : 0;
    }

  private:
    QPointF Punkt(double x, double y) const { return QPointF(x * pxProMm_, y * pxProMm_); }
    QRectF Rechteck(double x, double y, double breite, double hoehe) const {
        return QRectF(Punkt(x, y), QSizeF(breite * pxProMm_, hoehe * pxProMm_));
    }

    QPagedPaintDevice& geraet_;
    QPainter maler_;
    QString jetzt_;
    double pxProMm_ = 1;
    double fussHoehe_ = 0;
    bool messen_ = false;
    std::function<double(Blatt&)> fortsetzung_;
};

const int kMitte = Qt::AlignHCenter | Qt::AlignVCenter;
const int kRechts = Qt::AlignRight | Qt::AlignVCenter;
const int kLinks = Qt::AlignLeft | Qt::AlignVCenter;
constexpr double kTitelzeile = 4.5;

// The column titles over the subject rows; returns where the rows begin.
double Spaltentitel(Blatt& b, double y) {
    const QFont titel = Schrift(10, true);
    b.Text(58.5, y, 30, kTitelzeile, "Sprachenfolge", titel, kLinks);
    y += kTitelzeile;
    b.Text(0, y, 50, kTitelzeile, "Fach", titel, kLinks);
    b.Text(58.5, y, 14, kTitelzeile, "Jahrg.", titel, kLinks);
    b.Text(73.6, y, 16, kTitelzeile, "Reihenf.", titel, kLinks);
    for (std::size_t i = 0; i < kHalbjahrTitel.size(); ++i) {
        b.Text(kHalbjahrTitel[i], y, 12, kTitelzeile, kHalbjahrNamen[i], titel, kLinks);
    }
    b.Text(179.7, y, 5.3, kTitelzeile, "AF", titel, kLinks);
    y += kTitelzeile;
    b.Linie(0, y, kBreite, y);
    return y;
}

QString NameDes(const WahlbogenSchueler& s) {
    return Q(s.Name + ", " + s.Vorname);
}

// The group header; returns where the subject rows begin. Every text keeps to its box: the
// first school line stands between the regulation and the class, a long name gets a smaller
// font.
double Kopf(Blatt& b, const WahlbogenSchule& schule, const WahlbogenSchueler& s) {
    const double ordnung = b.TextImFeld(0, 0, 60, 5, Q(s.PruefOrdnung), Schrift(10), kLinks);
    const double klasse = b.TextImFeld(133.6, 0, 50, 5, Q(s.Klasse), Schrift(12, true),
                                       Qt::AlignRight | Qt::AlignVCenter);
    const double frei = std::max(ordnung, klasse) + 3;
    const std::array<const std::string*, 3> zeilen = {&schule.Bezeichnung1, &schule.Bezeichnung2,
                                                      &schule.Bezeichnung3};
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const double rand = i == 0 ? frei : 0;
        b.TextImFeld(rand, 6.6 * static_cast<double>(i), kBreite - 2 * rand, 6.6, Q(*zeilen[i]),
                     Schrift(14, true), Qt::AlignHCenter | Qt::AlignVCenter, 8);
    }
    b.TextImFeld(0, 21.2, 78, 6, Q(schule.Titel()), Schrift(12, true), kLinks, 8);
    b.TextImFeld(78.1, 21.2, kBreite - 78.1, 6, NameDes(s), Schrift(14, true), kLinks, 8);
    const double y = b.Absatz(0, 27.8, kBreite, Q(schule.Beratungstext()), Schrift(10)) + 1.5;
    return Spaltentitel(b, y);
}

// The head of a further page of the same student: name and class, then the column titles.
double Fortsetzungskopf(Blatt& b, const WahlbogenSchueler& s) {
    b.TextImFeld(0, 0, kBreite - 40, 6, NameDes(s), Schrift(12, true), kLinks, 8);
    b.TextImFeld(kBreite - 40, 0, 40, 6, Q(s.Klasse), Schrift(10, true), kRechts);
    return Spaltentitel(b, 7.5) + 1;
}

void Fachzeile(Blatt& b, double y, const WahlbogenFach& f) {
    const QFont schrift = Schrift(10);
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
    b.Text(182, y, 3, 3, fussnote, Schrift(6), Qt::AlignLeft | Qt::AlignTop);
}

// A title and wrapped 8 pt texts below it; the title stays with the first line, the texts go
// on over the next page where the page ends. Returns the place below.
double Abschnitt(Blatt& b, double y, const QString& titel, const QStringList& texte) {
    constexpr double kTitel = 5;
    y = b.Platz(y, kTitel + (texte.isEmpty() ? 0 : b.ZeilenHoehe(Schrift(8))));
    b.Text(0, y, kBreite, kTitel, titel, Schrift(10, true), kLinks);
    y += kTitel;
    for (const auto& t : texte) y = b.Absatz(0, y, kBreite, t, Schrift(8));
    return y;
}

// From the counts to the signatures; returns the place below.
double Fuss(Blatt& b, double y, const WahlbogenSchule& schule, const WahlbogenSchueler& s) {
    y = b.Platz(y + 1.5, 9);
    b.TextImFeld(0, y, 64, 4.5, "Letzte Änderung: " + Q(s.Zeitstempel), Schrift(8), kLinks);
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
    b.TextImFeld(0, y + 1, 90, 5, "Beratungslehrer: " + Q(s.Beratungslehrer), Schrift(10), kLinks);
    b.TextImFeld(95.3, y + 1, 89.7, 5, "Beraten am: " + Q(s.DatumBeratung), Schrift(10), kLinks);
    y += 7 + 14;
    b.Linie(0.5, y, 87.8, y);
    b.Text(0.5, y + 0.5, 87.3, 4.5, Q(s.UnterschriftSchueler()), Schrift(8), kMitte);
    if (schule.MitErziehungsberechtigtem()) {
        b.Linie(95.3, y, 182.6, y);
        b.Text(95.3, y + 0.5, 87.3, 4.5, "Unterschrift eines Erziehungsberechtigten", Schrift(8),
               kMitte);
    }
    return y + 5;
}

// The subject rows, then the footer. The last rows stay with the footer on one page (with as
// much of it as a page holds), so the signatures never stand alone on a page.
void Schuelerseite(Blatt& b, const WahlbogenSchule& schule, const WahlbogenSchueler& s) {
    b.SetzeFortsetzung(nullptr);
    double y = Kopf(b, schule, s);
    b.SetzeFortsetzung([&s](Blatt& blatt) { return Fortsetzungskopf(blatt, s); });
    const double fuss = b.Miss([&] { return Fuss(b, 0, schule, s); });
    const double kopf = b.Miss([&] { return Fortsetzungskopf(b, s); });
    constexpr std::size_t kMitDemFuss = 3;
    constexpr double kFussAnfang = 1.5 + 11 + 5 + 4;  // the counts and the next title's line
    const std::size_t n = s.Faecher.size();
    const std::size_t behalten = std::min(kMitDemFuss, n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i == n - behalten) {
            // a footer longer than a page keeps only its beginning with the rows
            const double zeilen = static_cast<double>(behalten) * kZeile;
            const bool fussPasst = zeilen + fuss <= b.Grenze() - kopf;
            y = b.Platz(y, zeilen + (fussPasst ? fuss : kFussAnfang));
        }
        y = b.Platz(y, kZeile);
        Fachzeile(b, y, s.Faecher[i]);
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
