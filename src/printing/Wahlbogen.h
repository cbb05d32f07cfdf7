#pragma once
// The choice form laid out in millimetres on an A4 page: one layout routine for the preview,
// the printer and PDF files, painted from the form's data it is handed.

#include <QDateTime>
#include <QPagedPaintDevice>
#include <string>
#include <vector>

#include "database/WahlbogenDaten.h"

namespace wevo {

// Paints the form onto the device: each student starts a new page; a plan too long for one
// page goes on over the next. Sets the device to A4 portrait with the form's margins. `jetzt`
// is the date and time in the page footer.
void ZeichneWahlbogen(QPagedPaintDevice& geraet, const Wahlbogen& bogen,
                      const QDateTime& jetzt = QDateTime::currentDateTime());

// Writes the form as a PDF file, beside the target first and renamed over it at the end, so a
// failure leaves no half-written file. Needs a QGuiApplication. Throws std::runtime_error.
void SchreibeWahlbogenPdf(const Wahlbogen& bogen, const std::string& pdfPfad,
                          const QDateTime& jetzt = QDateTime::currentDateTime());

// For a program without a window (wevo-cli): creates the QGuiApplication that PDF writing needs,
// on the offscreen platform unless another one is set. Does nothing when one exists.
void SorgeFuerGuiAnwendung();

}  // namespace wevo
