// The window's file exchange: the student picks himself out of a collective file, prints his
// choice form and sends the file back to the counselling teacher.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "gui/Dialoge.h"
#include "gui/Hauptfenster.h"
#include "gui/PlanGrid.h"
#include "gui/SchuelerAuswahl.h"
#include "planfile/Versand.h"
#include "printing/Wahlbogen.h"
#include "util/FileRoutines.h"
#include "workstation/EigenerSchueler.h"

namespace wevo::gui {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

Antwort alsAntwort(QMessageBox::StandardButton knopf) {
    if (knopf == QMessageBox::Yes) return Antwort::Ja;
    if (knopf == QMessageBox::No) return Antwort::Nein;
    return Antwort::Abbrechen;
}

QString Empfaenger(const Versandauftrag& a) {
    return a.LehrerName.empty() ? q(a.LehrerEMail)
                                : QStringLiteral("%1 <%2>").arg(q(a.LehrerName), q(a.LehrerEMail));
}

QString Pfad(const std::string& datei) {
    return QDir::toNativeSeparators(QFileInfo(q(datei)).absoluteFilePath());
}

// Sending ends the program: the student confirms once, knowing which file goes to whom.
QString FrageSenden(const Versandauftrag& a) {
    return QStringLiteral(
               "Die Datei\n%1\nwird an\n%2\ngesendet. Danach wird WeVO beendet.\n\nJetzt "
               "senden?")
        .arg(Pfad(a.Datei), Empfaenger(a));
}

// After a failed hand-over the program still ends: the student must know that the file did not
// go and where it lies, to send it himself; path and address each stand on a line of their own,
// to be copied whole.
QString DateiNichtGesendet(const Versandauftrag& a) {
    return QStringLiteral(
               "Die Datei wurde nicht gesendet. Bitte senden Sie die Datei\n%1\nselbst an\n%2")
        .arg(Pfad(a.Datei), Empfaenger(a));
}

}  // namespace

bool Hauptfenster::WaehleEigenenSchueler() {
    const EigenerSchuelerDialoge dialoge{
        [this](const std::string& text) { MessageBox::information(this, q(text)); },
        [this](const std::vector<SchuelerZeile>& schueler) {
            return SchuelerAuswahlDialog::waehle(this, schueler);
        },
        [this](const std::string& frage) {
            return alsAntwort(MessageBox::zeige(this, MessageBox::FrageMitAbbrechen, q(frage)));
        }};
    try {
        if (!wevo::WaehleEigenenSchueler(ap_, dialoge)) return false;
    } catch (const std::exception& e) {
        MessageBox::fehler(this, q(e.what()));
        return false;
    }
    // The student's own file replaces the collective one in the window as well.
    return OeffneBeratungsdatei(q(ap_.Dateiname()), false);
}

void Hauptfenster::ZeichneWahlbogen(QPagedPaintDevice& geraet) {
    wevo::ZeichneWahlbogen(geraet, ap_.WahlbogenDesSchuelers(!nurBelegte_->isChecked()));
}

void Hauptfenster::Drucken() {
    if (!dateiGeoeffnet_) return;
    // The printer's document name names the job and the PDF file the print dialog offers,
    // instead of "print.pdf".
    QPrinter drucker;
    drucker.setDocName(q(SafeFileName(
        QStringLiteral("Wahlbogen_%1_%2").arg(schuelerName_, schuelerVorname_).toStdString())));
    QPrintPreviewDialog vorschau(&drucker, this);
    vorschau.setWindowTitle(QStringLiteral("Wahlbogen"));
    connect(&vorschau, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* seiten) { FuehreAus([&] { ZeichneWahlbogen(*seiten); }); });
    // The preview fills the screen, also where no window manager maximises it.
    vorschau.setGeometry(screen()->availableGeometry());
    vorschau.setWindowState(Qt::WindowMaximized);
    vorschau.exec();
}

void Hauptfenster::SendenUndBeenden() {
    if (sendenKnopf_->text() != q(std::string(BeschriftungBeenden)) && dateiGeoeffnet_) {
        const auto& schule = ap_.Modul().Schuldaten;
        Versandauftrag auftrag;
        auftrag.Vorname = schuelerVorname_.toStdString();
        auftrag.Name = schuelerName_.toStdString();
        auftrag.Klasse = schuelerKlasse_.toStdString();
        auftrag.LehrerEMail = Getrimmt(schule.BeratungslehrerEMail);
        auftrag.LehrerName = Getrimmt(schule.Beratungslehrer);
        auftrag.Komprimieren = komprimieren_->isChecked();
        auftrag.ArchivKennwort = ArchivKennwort.Read(einstellungen_);
        auftrag.Datei = ap_.Dateiname();
        if (!MessageBox::frage(this, FrageSenden(auftrag))) return;
        // The file can be wrapped and sent only once its database is closed; the page goes
        // first, as it reads the plan. Closing may have saved the plan under another name (its
        // file was deleted or replaced meanwhile): that file is the one sent.
        ZeigeSteuerelemente(false);
        SchliesseDatei();
        auftrag.Datei = ap_.Dateiname();
        showMinimized();
        const auto ergebnis = SendeAnBeratungslehrer(auftrag);
        if (!ergebnis.Fehlermeldung.empty())
            MessageBox::fehler(this, q(ergebnis.Fehlermeldung) + QStringLiteral("\n\n") +
                                         DateiNichtGesendet(auftrag));
        if (!ergebnis.Hinweis.empty()) MessageBox::information(this, q(ergebnis.Hinweis));
    }
    close();
    QApplication::quit();
}

void Hauptfenster::OeffneMitWiederherstellung(const std::string& pfad) {
    const auto gesichert = FindeWiederherstellung(pfad);
    if (!gesichert) return ap_.OeffneBeratungsdatei(pfad);
    if (!MessageBox::frage(SichtbarerElternteil(this), q(WiederherstellungsFrage(*gesichert)))) {
        VerwirfWiederherstellung(*gesichert);
        return ap_.OeffneBeratungsdatei(pfad);
    }
    ap_.OeffneWiederhergestellt(*gesichert);
    // The state taken back goes into the file at once.
    const auto ergebnis = ap_.Speichere();
    if (!ergebnis.meldung.empty()) MessageBox::information(this, q(ergebnis.meldung));
}

void Hauptfenster::SpeichereNachPause() {
    if (!dateiGeoeffnet_) return;
    const auto ergebnis = ap_.Speichere();
    const auto text = q(ergebnis.meldung);
    if (ergebnis.gespeichert) {
        letzterSpeicherfehler_.clear();
        if (!text.isEmpty()) MessageBox::information(this, text);
    } else if (text != letzterSpeicherfehler_) {
        letzterSpeicherfehler_ = text;
        MessageBox::fehler(this, text);
    }
}

void Hauptfenster::SchliesseDatei() {
    speicherTimer_->stop();
    VerwirfVorschlag();
    if (!dateiGeoeffnet_) return;
    grid_->Modell()->SetzePlan(nullptr);
    dateiGeoeffnet_ = false;
    const std::string hinweis = ap_.SchliesseDatenbank();
    if (!hinweis.empty()) MessageBox::information(this, q(hinweis));
}

}  // namespace wevo::gui
