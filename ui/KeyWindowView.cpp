#include "ui/KeyWindowView.h"

#include "ui/DbDateEdit.h"

#include <QDateTime>
#include <QHeaderView>
#include <QStyle>

KeyWindowView::KeyWindowView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    // The last column takes what the others leave, a long text cut short,
    // rather than a scroll bar sideways.
    horizontalHeader()->setMinimumSectionSize(fontMetrics().averageCharWidth() * 4);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->setHighlightSections(false);
}

std::pair<int, int> KeyWindowView::shownRows() const
{
    const int rows = model() ? model()->rowCount() : 0;
    const int first = std::max(0, rowAt(0));
    const int last = rowAt(viewport()->height() - 1);
    return {first, last < 0 ? rows - 1 : last};
}

void KeyWindowView::fitColumns(int momentColumn, const std::vector<int>& sharesOfRest)
{
    const QString widestMoment = DbDateEdit::toText(QDateTime(QDate(2024, 12, 28), QTime(23, 58, 58)), QLocale());
    const int moment = fontMetrics().horizontalAdvance(widestMoment) + 3 * fontMetrics().averageCharWidth();
    // Room for a scroll bar, which a longer list shows.
    const int rest = viewport()->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - moment;
    setColumnWidth(momentColumn, moment);
    int left = rest;
    for (int column = 0; column + 1 < int(sharesOfRest.size()); ++column) {
        if (column == momentColumn)
            continue;
        setColumnWidth(column, rest * sharesOfRest[size_t(column)] / 100);
        left -= columnWidth(column);
    }
    // The last one exactly what is left: stretching would not make it narrower.
    if (!sharesOfRest.empty() && int(sharesOfRest.size()) - 1 != momentColumn)
        setColumnWidth(int(sharesOfRest.size()) - 1, std::max(left, horizontalHeader()->minimumSectionSize()));
}
