#pragma once
// A list of check messages beside the grid (grdB_Fehler, grdS_Fehler, grdI_Fehler): one column,
// no titles or lines, each message wrapped over as many lines as the list's width needs. Every
// row is exactly as high as its text at the width the list has now, also after the list was
// filled while hidden or a scroll bar came or went.

#include <QStyledItemDelegate>
#include <QTableWidget>

namespace wevo::gui {

class MeldungsDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Room around the text inside a row, in pixels.
    static constexpr int Rand = 3;
    // The height a text takes wrapped at the row width `breite`, with its room.
    static int Hoehe(const QFontMetrics& fm, const QString& text, int breite);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

class Meldungsliste : public QTableWidget {
    Q_OBJECT
  public:
    explicit Meldungsliste(QWidget* parent = nullptr);
    void Fuelle(const QStringList& texte);
};

}  // namespace wevo::gui
