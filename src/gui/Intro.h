#pragma once
// The intro window shown while the program starts: white, 778 × 660, centred, without frame.

#include <QWidget>

class QLabel;

namespace wevo::gui {

class Startbild : public QWidget {
    Q_OBJECT
  public:
    Startbild();
    // Shows the window and paints it at once.
    void ZeigeSofort();
    // Keeps the window painted until the given number of milliseconds have passed; no user
    // input is handled meanwhile.
    void Warte(int millisekunden);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* versionsInfo_;
    QLabel* version_;
};

}  // namespace wevo::gui
