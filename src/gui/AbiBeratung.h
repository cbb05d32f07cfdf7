#pragma once
// The student's main window: the planning grid with its footer on the left, the message panel
// with the phase buttons on the right. Each handler is a few lines over the workstation.

#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

#include "database/WindowScaling.h"
#include "settings/Settings.h"
#include "workstation/Arbeitsplatz.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPushButton;
class QSplitter;

namespace wevo::gui {

class Meldungsliste;
class PlanGrid;
class RueckgaengigKnoepfe;

class TFrm_AbiBeratung : public QMainWindow {
    Q_OBJECT
  public:
    // `einstellungen` holds the per-user values; it must outlive the window.
    explicit TFrm_AbiBeratung(SettingsStore& einstellungen, QWidget* parent = nullptr);
    ~TFrm_AbiBeratung() override;

    // What the window does when it is shown first: opens the file of the command line, or asks
    // for one. False when no usable file was opened: the program then ends.
    bool FormShow(const QString& ersteArgument);
    bool OeffneBeratungsdatei(const QString& pfad, bool ausDialog);
    void WaehleSchueler(bool nurLaden);
    void SetzePruefPhase(const QString& phase);
    void PruefeLaufbahn();

    // Edits of the grid (row of the grid's model).
    void WaehleKursart(int row, int spalte);
    void WaehleAbiturfach(int row);
    void EntferneFachbelegung(int row);
    void LoescheZelle(int row, int spalte);

    // Writing up and resetting the plan.
    void btnKurseHochschreibenClick();
    void btnBelegungLoeschenClick();
    bool FrageHochschreibBereich();
    void SchreibeHoch(const std::string& von, const std::string& bis);
    void BelegungLoeschen(bool abEF1);

    void SetzeZeitstempel();
    void SetzeBeratungsdatum();

    // Printing the choice form of the shown student and sending the file back.
    void btnBeratungsbogenClick();
    void ZeichneWahlbogen(QPagedPaintDevice& geraet);
    void btnSendMailClick();

    bool DateiGeoeffnet() const { return dateiGeoeffnet_; }
    const QString& AktuellePhase() const { return aktuellePhase_; }
    Arbeitsplatz& Platz() { return ap_; }
    // "Now" for the time stamp and the counselling date; tests set their own.
    std::function<QDateTime()> Jetzt = [] { return QDateTime::currentDateTime(); };

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Closing the window closes the planning file; a plan whose file was deleted or replaced
    // meanwhile is saved then, and the student is told where.
    void closeEvent(QCloseEvent* event) override;

  private:
    void baueSeite();
    QWidget* baueFooter();
    QWidget* baueMeldungen();
    QWidget* baueSchuelerPanel();
    void wendeSkalierungAn();
    void passeAnBildschirmAn();

    // A file with several students must first be reduced to the student's own file.
    bool WaehleEigenenSchueler();
    void ZeigeSteuerelemente(bool sichtbar);
    // Detaches the grid and closes the planning file, showing what the closing had to tell.
    void SchliesseDatei();
    void LegeSeiteAn();
    void LegeMeldungsteileAn();
    void LegeFooterFelderAn();
    void ZeigeErgebnis(const PruefErgebnis& e);
    void ZeigeMeldung(const QString& text);
    void WaehleZeile(int row);
    bool grdSFKeyDown(QKeyEvent* event);
    void Sprachwahl(int row, int spalte, const QString& krz);
    void AendereSchrift(int schritt);
    void FuehreAus(const std::function<void()>& aktion);
    void stelleAuswahlWiederHer(int zeilenindex, int spalte);
    void setzeHeute();

    SettingsStore& einstellungen_;
    WindowScaling skalierung_;
    Arbeitsplatz ap_;

    QString dateiname_;
    bool dateiGeoeffnet_ = false;
    bool angezeigt_ = false;
    QString schuelerName_, schuelerVorname_, schuelerKlasse_;
    QString aktuellePhase_ = QStringLiteral("E1");
    bool phaseAusDatei_ = true;
    int schriftBasisHoehe_ = 0;
    std::array<bool, 6> spaltenGemessen_{};
    QString hochschreibenVon_, hochschreibenBis_;
    bool tastenSperre_ = false;
    bool sprachenfolgeNurLesen_ = true;
    bool autoBeratungsdatum_ = false;

    PlanGrid* grdSF_ = nullptr;
    RueckgaengigKnoepfe* verlauf_ = nullptr;
    QWidget* pnlGrid_ = nullptr;
    QWidget* pnlFooter_ = nullptr;
    QWidget* pnlFelder_ = nullptr;
    QWidget* pnlMsg_ = nullptr;
    QWidget* pnlSchueler_ = nullptr;
    QSplitter* splBottom_ = nullptr;
    QSplitter* splMsg_ = nullptr;
    QSplitter* pnlSI_ = nullptr;
    QLabel* lblPruefungsErgebnis_ = nullptr;
    Meldungsliste* grdB_Fehler_ = nullptr;
    Meldungsliste* grdS_Fehler_ = nullptr;
    Meldungsliste* grdI_Fehler_ = nullptr;
    std::array<QLineEdit*, 6> edK_{};
    std::array<QLineEdit*, 6> edS_{};
    QLineEdit *edKS_ = nullptr, *edSS_ = nullptr, *edDS_E_ = nullptr, *edDS_Q_ = nullptr;
    QPushButton *btnKSInfo_ = nullptr, *btnSSInfo_ = nullptr;
    QLabel *lblWStd_ = nullptr, *lblKurse_ = nullptr, *lblDurchschnitt_ = nullptr;
    QLabel* Memo_ = nullptr;
    QPushButton *btnKurseHochschreiben_ = nullptr, *btnBelegungLoeschen_ = nullptr;
    QComboBox *cbxH_Bereich_ = nullptr, *cbxL_Bereich_ = nullptr;
    QCheckBox* chbxNurBelegteFaecher_ = nullptr;
    QPushButton *btnEF1_S_ = nullptr, *btnEF2_S_ = nullptr, *btnEF1Q22_S_ = nullptr;
    QButtonGroup* phasenGruppe_ = nullptr;
    QPushButton *btnDrucken_ = nullptr, *btnSendMail_ = nullptr;
    QCheckBox* chbxCompressFile_ = nullptr;
};

}  // namespace wevo::gui
