/*
 * Draws the start window from fixed pixel positions: text labels are child widgets, while the
 * bars, the sample course plan and the bottom line are painted in paintEvent. Because start-up
 * code may not have reached the event loop yet, ZeigeSofort forces the first painting itself, and
 * Warte then pumps events so that the window can still repaint during the pause.
 */
#include "gui/Intro.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThread>

#include "util/TextAndNumbers.h"

namespace wevo::gui {

namespace {

// The window size is fixed, and the coordinates in the constructor and in paintEvent are chosen
// for it; a change here means moving those too.
constexpr int Breite = 778;
constexpr int Hoehe = 660;

// The label spans the whole window width, so centring its text centres it in the window; y is the
// top edge, and the height follows the font with 6 pixels to spare.
QLabel* textLabel(QWidget* parent, const QString& name, const QString& text, int y, int punkte,
                  bool fett = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(punkte);
    f.setBold(fett);
    l->setFont(f);
    l->setAlignment(Qt::AlignHCenter);
    l->setGeometry(0, y, Breite, QFontMetrics(f).height() + 6);
    return l;
}

// A small course plan as the picture: rows in the colours of the task fields.
void maleKursplan(QPainter& p, const QRect& r) {
    const QColor farben[] = {{253, 233, 217}, {252, 204, 165}, {234, 241, 222},
                             {215, 228, 188}, {197, 217, 241}, {141, 180, 227}};
    // course types EF.1 … Q2.2 per row, "-" for an empty cell
    const char* belegung[] = {"S S S S S S", "S S LK LK LK LK", "S S M M M -",
                              "M M S S S S", "S S LK LK LK LK", "M M M M S S"};
    const int zeilen = 6, spalten = 6;
    // Integer division: for the 500 × 300 picture a row is 50 high and a column (500 - 120) / 6 =
    // 63 wide, so the columns end 2 pixels before the right edge. The first 120 pixels stay free
    // for the row's bar.
    const int zh = r.height() / zeilen, sw = (r.width() - 120) / spalten;
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    f.setBold(true);
    p.setFont(f);
    for (int z = 0; z < zeilen; ++z) {
        const QRect zeile(r.left(), r.top() + z * zh, r.width(), zh);
        p.fillRect(zeile, farben[z]);
        const QString text = QString::fromLatin1(belegung[z]);
        const auto felder = text.split(QLatin1Char(' '));
        for (int s = 0; s < spalten; ++s) {
            const QRect zelle(r.left() + 120 + s * sw, zeile.top(), sw, zh);
            p.setPen(QColor(255, 255, 255));
            p.drawRect(zelle);
            p.setPen(QColor(60, 60, 60));
            // A row with fewer than six entries leaves its remaining cells blank instead of
            // reading past the list.
            const QString k =
                s < felder.size() && felder[s] != QLatin1String("-") ? felder[s] : QString();
            p.drawText(zelle, Qt::AlignCenter, k);
        }
        p.fillRect(QRect(r.left() + 40, zeile.top() + zh / 2 - 4, 60, 8), QColor(120, 120, 120));
    }
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(r.left() + 120, r.top(), r.left() + 120, r.bottom());
    // The second thick line follows two columns, at 120 + 2 * 63 = 246 pixels from the left, and
    // parts EF from the Q half-years.
    p.drawLine(r.left() + 120 + 2 * sw, r.top(), r.left() + 120 + 2 * sw, r.bottom());
    p.setPen(QPen(QColor(30, 30, 30), 1));
    // drawRect with a one-pixel pen reaches one pixel beyond the given width and height, hence the
    // reduction to keep the frame inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

Startbild::Startbild() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Intro"));
    setFixedSize(Breite, Hoehe);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    textLabel(this, QStringLiteral("Behoerde"),
              QStringLiteral("Beratungsprogramm der gymnasialen Oberstufe"), 30, 12);
    textLabel(this, QStringLiteral("Titel"), QStringLiteral("WeVO"), 62, 40, true);
    textLabel(this, QStringLiteral("Untertitel"),
              QStringLiteral("Wahlen und Laufbahnplanung in der Oberstufe"), 130, 16);
    versionsInfo_ =
        textLabel(this, QStringLiteral("Versionshinweis"),
                  QStringLiteral("Version für Schüler und Schülerinnen"), 540, 14, true);
    version_ = textLabel(
        this, QStringLiteral("Version"),
        QStringLiteral("Versionsnummer ") + QString::fromStdString(ProgramVersion(true)), 575, 11);
    // Without a primary screen the window keeps its default position.
    if (auto* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}

void Startbild::ZeigeSofort() {
    show();
    raise();
    // show alone only schedules the painting; repaint does it at once, and the event round lets
    // the window system handle the new window before the caller goes on with its work.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Startbild::Warte(int millisekunden) {
    QElapsedTimer uhr;
    uhr.start();
    // Each round handles pending events and then sleeps, so the wait can overrun by a round. Zero
    // or a negative time returns without handling events. User input stays queued and is delivered
    // later, not dropped.
    while (uhr.elapsed() < millisekunden) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(20);
    }
}

void Startbild::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, Breite, 8), QColor(0, 84, 147));
    p.fillRect(QRect(0, Hoehe - 8, Breite, 8), QColor(0, 84, 147));
    // The picture covers y 190 to 490, between the subtitle at 130 and the version labels from
    // 540; child labels are painted after this and would lie over anything drawn beneath them.
    maleKursplan(p, QRect(140, 190, 500, 300));
    p.setPen(QPen(QColor(0, 84, 147), 2));
    p.drawLine(140, 520, 640, 520);
    p.setPen(QColor(110, 110, 110));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    p.setFont(f);
    p.drawText(QRect(0, 615, Breite, 30), Qt::AlignCenter,
               QStringLiteral("Für die Beratung zur Schullaufbahn in Sekundarstufe II"));
}

}  // namespace wevo::gui
