#pragma once
// Driving the window offscreen as a student would: the application the window needs, and the
// hand that works the modal dialogs it opens.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/Dialoge.h"

namespace wevo::test {

// The window needs an application; another test of this program may have made it already.
// The message boxes keep their texts for the tests to read.
inline void SorgeFuerAnwendung() {
    gui::MessageBox::setzeAufzeichnung(true);
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends
}

// What a grid shows, every cell of every row, one line per row with the cells joined by "|".
inline std::vector<std::string> AngezeigteZeilen(const QAbstractItemModel& m) {
    std::vector<std::string> zeilen;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList t;
        for (int s = 0; s < m.columnCount(); ++s) t << m.index(r, s).data().toString();
        zeilen.push_back(t.join(QLatin1Char('|')).toStdString());
    }
    return zeilen;
}

// Works the modal dialogs the window opens while a test waits in it: each planned step gets
// the next dialog; a dialog no step was planned for is a failure and is closed, so that no
// test hangs. A planned step whose dialog never came is a failure as well.
class Bediener {
  public:
    using Schritt = std::function<void(QWidget* dialog)>;
    Bediener() {
        QObject::connect(&takt_, &QTimer::timeout, [this] { schaue(); });
        takt_.start(10);
    }
    ~Bediener() { EXPECT_TRUE(schritte_.empty()) << schritte_.size() << " dialogs not shown"; }
    Bediener(const Bediener&) = delete;
    Bediener& operator=(const Bediener&) = delete;

    void dann(Schritt schritt) { schritte_.push_back(std::move(schritt)); }

  private:
    void schaue() {
        auto* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == zuletzt_) return;
        zuletzt_ = dialog;
        if (schritte_.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->metaObject()->className();
            dialog->close();
            return;
        }
        auto schritt = std::move(schritte_.front());
        schritte_.pop_front();
        schritt(dialog);
    }

    QTimer takt_;
    std::deque<Schritt> schritte_;
    QPointer<QWidget> zuletzt_;
};

// Runs `aktion`, which opens modal dialogs; each dialog that appears goes to the next of
// `schritte`.
inline void bediene(const std::function<void()>& aktion, std::vector<Bediener::Schritt> schritte) {
    Bediener bediener;
    for (auto& schritt : schritte) bediener.dann(std::move(schritt));
    aktion();
}

}  // namespace wevo::test
