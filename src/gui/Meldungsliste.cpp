#include "gui/Meldungsliste.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>

namespace wevo::gui {

namespace {

constexpr int Umbruch = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

}  // namespace

int MeldungsDelegate::Hoehe(const QFontMetrics& fm, const QString& text, int breite) {
    const QRect r =
        fm.boundingRect(QRect(0, 0, std::max(1, breite - 2 * Rand), 1 << 20), Umbruch, text);
    return std::max(r.height(), fm.height()) + 2 * Rand;
}

QSize MeldungsDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The one column fills the viewport; the header follows a new viewport width only a moment
    // later, so the viewport's width is the one the row will be painted at.
    const auto* liste = qobject_cast<const QAbstractItemView*>(parent());
    const int breite = liste ? liste->viewport()->width() : option.rect.width();
    return {breite, Hoehe(option.fontMetrics, index.data().toString(), breite)};
}

void MeldungsDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // Background, selection and focus as the style draws them; the text at the top, wrapped
    // exactly as sizeHint measured it, so that nothing is cut off or elided.
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    const auto* widget = option.widget;
    auto* stil = widget ? widget->style() : QApplication::style();
    stil->drawControl(QStyle::CE_ItemViewItem, &o, p, widget);
    p->save();
    p->setFont(o.font);
    p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                               : QPalette::Text));
    p->drawText(option.rect.adjusted(Rand, Rand, -Rand, -Rand), Umbruch, text);
    p->restore();
}

Meldungsliste::Meldungsliste(QWidget* parent) : QTableWidget(0, 1, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new MeldungsDelegate(this));
    // A new width (window, splitter, a scroll bar coming or going) gives new row heights.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { resizeRowsToContents(); });
}

void Meldungsliste::Fuelle(const QStringList& texte) {
    setRowCount(static_cast<int>(texte.size()));
    for (int i = 0; i < static_cast<int>(texte.size()); ++i) {
        auto* eintrag = item(i, 0);
        if (!eintrag) {
            eintrag = new QTableWidgetItem;
            setItem(i, 0, eintrag);
        }
        eintrag->setText(texte[i]);
    }
    resizeRowsToContents();
}

}  // namespace wevo::gui
