#pragma once
// The student's main window: the planning grid with its footer on the left, the message panel
// with the phase buttons on the right. Each handler is a few lines over the workstation.

#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "gui/Aenderungszeile.h"
#include "gui/WindowScaling.h"
#include "settings/Settings.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Planbefehle.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPushButton;
class QSplitter;
class QTimer;

namespace wevo::gui {

class Meldungsliste;
class PlanGrid;
class RueckgaengigKnoepfe;
class Vorschlagsanzeige;

class Hauptfenster : public QMainWindow {
    Q_OBJECT
  public:
    // `einstellungen` holds the per-user values; it must outlive the window.
    explicit Hauptfenster(SettingsStore& einstellungen, QWidget* parent = nullptr);
    ~Hauptfenster() override;

    // What the window does when it is shown first: opens the file of the command line, or asks
    // for one. False when no usable file was opened: the program then ends.
    bool Starte(const QString& ersteArgument);
    bool OeffneBeratungsdatei(const QString& pfad, bool ausDialog);
    void WaehleSchueler();
    void SetzePruefPhase(const QString& phase);
    void PruefeLaufbahn();

    // Edits of the grid (row of the grid's model), each one command of the workstation.
    void WaehleKursart(int row, int spalte);
    void WaehleAbiturfach(int row);
    void EntferneFachbelegung(int row);
    // Keys in a cell (the letter of a course type, a digit, a blank for Delete).
    void TippeKursart(int row, int spalte, char zeichen);
    void TippeAbiturfach(int row, char zeichen);
    void LoescheSprachzelle(int row, int spalte);

    // Writing up and resetting the plan.
    void Hochschreiben();
    void Zuruecksetzen();
    bool FrageHochschreibBereich();
    // The last step taken back, or forward again.
    void Rueckgaengig();
    void Wiederholen();

    // The nearest plan without B/S messages for the shown phase, shown as marked cells and a
    // list under the grid; the plan stays as it is until it is taken over as one step.
    // Discarding it, or any other command, takes the marks away.
    void SchlageVor();
    void UebernimmVorschlag();
    void VerwirfVorschlag();

    // Printing the choice form of the shown student and sending the file back.
    void Drucken();
    void ZeichneWahlbogen(QPagedPaintDevice& geraet);
    void SendenUndBeenden();

    bool DateiGeoeffnet() const { return dateiGeoeffnet_; }
    const QString& AktuellePhase() const { return aktuellePhase_; }
    Arbeitsplatz& Platz() { return ap_; }
    Planbefehle& Befehle() { return befehle_; }
    // "Now" for the time stamp and the counselling date; tests set their own.
    std::function<QDateTime()> Jetzt = [] { return QDateTime::currentDateTime(); };
    // The pause after the last click after which the plan is written into its file.
    void SetzeSpeicherpause(int millisekunden);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Closing the window closes the planning file; a plan whose file was deleted or replaced
    // meanwhile is saved then, and the student is told where.
    void closeEvent(QCloseEvent* event) override;

  private:
    void baueSeite();
    QWidget* baueFusszeile();
    QWidget* baueMeldungen();
    QWidget* baueSchuelerPanel();
    void legeTabReihenfolgeFest();
    void wendeSkalierungAn();
    void passeAnBildschirmAn();

    // A file with several students must first be reduced to the student's own file.
    bool WaehleEigenenSchueler();
    void ZeigeSteuerelemente(bool sichtbar);
    // Detaches the grid and closes the planning file, showing what the closing had to tell.
    void SchliesseDatei();
    // Writes the plan into its file after a pause of the student's work; a failure, or a file
    // another program replaced, is told once.
    void SpeichereNachPause();
    // Opens the file, or the state a killed session left of it when the student wants that.
    void OeffneMitWiederherstellung(const std::string& pfad);
    void LegeSeiteAn();
    void LegeMeldungsteileAn();
    void LegeFusszeilenfelderAn();
    void ZeigeErgebnis(const PruefErgebnis& e);
    void ZeigeMeldung(const QString& text);
    int planzeile(int row) const;
    // Shows a command's result; `geklickt` names the clicked cell for the line of what else
    // changed (none: undo and redo, which name nothing).
    void Zeige(const Befehlsergebnis& ergebnis, std::optional<int> spalte = std::nullopt,
               std::optional<GeklickteZelle> geklickt = std::nullopt);
    GeklickteZelle zelle(int row, int spalte) const;
    void ZeigeSchueler();
    bool TasteImGrid(QKeyEvent* event);
    void ZeigeNichtAngeboten(int row, int spalte, const std::string& angeboten);
    void Sprachwahl(int row, int spalte, const QString& krz);
    void AendereSchrift(int schritt);
    void FuehreAus(const std::function<void()>& aktion);
    void stelleAuswahlWiederHer(int spalte);
    void zeigeErsteVorgeschlageneZelle();

    SettingsStore& einstellungen_;
    WindowScaling skalierung_;
    Arbeitsplatz ap_;
    Planbefehle befehle_;

    QString dateiname_;
    bool dateiGeoeffnet_ = false;
    bool angezeigt_ = false;
    QString schuelerName_, schuelerVorname_, schuelerKlasse_;
    QString aktuellePhase_ = QStringLiteral("E1");
    bool phaseAusDatei_ = true;
    int schriftBasisHoehe_ = 0;
    std::array<bool, 6> spaltenGemessen_{};
    Halbjahresbereich hochschreibBereichGewaehlt_;
    QTimer* speicherTimer_ = nullptr;
    QString letzterSpeicherfehler_;

    PlanGrid* grid_ = nullptr;
    RueckgaengigKnoepfe* verlauf_ = nullptr;
    QWidget* gridPanel_ = nullptr;
    QWidget* fusszeile_ = nullptr;
    QWidget* fusszeilenfelder_ = nullptr;
    QWidget* meldungsPanel_ = nullptr;
    QWidget* schuelerPanel_ = nullptr;
    QSplitter* gridSplitter_ = nullptr;
    QSplitter* meldungsSplitter_ = nullptr;
    QSplitter* listenSplitter_ = nullptr;
    QLabel* ergebnisTitel_ = nullptr;
    Meldungsliste* belegungsMeldungen_ = nullptr;
    Meldungsliste* klausurMeldungen_ = nullptr;
    Meldungsliste* hinweisMeldungen_ = nullptr;
    std::array<QLineEdit*, 6> kurseFelder_{};
    std::array<QLineEdit*, 6> stundenFelder_{};
    QLineEdit *anrechenbarFeld_ = nullptr, *jahresstundenFeld_ = nullptr,
              *durchschnittEFeld_ = nullptr, *durchschnittQFeld_ = nullptr;
    QPushButton *anrechenbarInfo_ = nullptr, *jahresstundenInfo_ = nullptr;
    QLabel *stundenText_ = nullptr, *kurseText_ = nullptr, *durchschnittText_ = nullptr;
    QLabel* memo_ = nullptr;
    QLabel* aenderungsZeile_ = nullptr;
    QPushButton* vorschlagKnopf_ = nullptr;
    Vorschlagsanzeige* vorschlag_ = nullptr;
    std::vector<std::string> vorschlagsSchritte_;  // the shown proposal's steps
    QPushButton *hochschreibenKnopf_ = nullptr, *loeschenKnopf_ = nullptr;
    QComboBox *hochschreibBereich_ = nullptr, *loeschBereich_ = nullptr;
    QCheckBox* nurBelegte_ = nullptr;
    QPushButton *phaseEF1_ = nullptr, *phaseEF2_ = nullptr, *phaseGesamt_ = nullptr;
    QButtonGroup* phasenGruppe_ = nullptr;
    QPushButton *druckenKnopf_ = nullptr, *sendenKnopf_ = nullptr;
    QCheckBox* komprimieren_ = nullptr;
};

}  // namespace wevo::gui
