#include "ui/DocumentListBox.h"

#include "ui/BesideWindow.h"
#include "ui/DbDateEdit.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Qt's views make the first row current when the focus comes without one;
// here that would move the form, so the focus alone chooses nothing.
class ListView : public QTableView {
public:
    using QTableView::QTableView;

    // Typing a name's start would look through every row the view has,
    // which on a large catalogue are rows never read: letters go nowhere.
    void keyboardSearch(const QString&) override {}

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        if (currentIndex().isValid())
            return QTableView::focusInEvent(event);
        QAbstractScrollArea::focusInEvent(event);
        viewport()->update();
    }
};

constexpr QSize boxSize(480, 360);
constexpr int narrowestWidth = 300;
// Long enough not to read the list again at every key typed.
constexpr int filterPauseMs = 300;

}

DocumentListBox::DocumentListBox(QWidget* window) : QDialog(window), filterPause_(new QTimer(this))
{
    setObjectName(QStringLiteral("DocumentListBox"));
    setWindowTitle(QStringLiteral("Lista de documentos"));
    setModal(false);
    filterBox = new QLineEdit(this);
    filterBox->setObjectName(QStringLiteral("filterBox"));
    filterBox->setAccessibleName(QStringLiteral("Filtrar"));
    filterBox->setClearButtonEnabled(true);
    auto* label = new QLabel(QStringLiteral("&Filtrar:"), this);
    label->setObjectName(QStringLiteral("filterLabel"));
    label->setBuddy(filterBox);
    contentCheck = new QCheckBox(QStringLiteral("También en el &contenido"), this);
    contentCheck->setObjectName(QStringLiteral("contentCheck"));

    table = new ListView(this);
    table->setObjectName(QStringLiteral("documentList"));
    table->setAccessibleName(QStringLiteral("Lista de documentos"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    // Every row as high as the font: the view then finds a row by its number
    // alone, whatever the number of rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setHighlightSections(false);
    // The list gains or loses its "Contenido" column with the filter.
    connect(table->horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this](int before, int now) {
        if (placed_ && before > 0 && now > 0)
            fitColumns();
    });

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(label);
    filterRow->addWidget(filterBox);
    filterRow->addWidget(contentCheck);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(table);
    resize(boxSize);

    filterPause_->setSingleShot(true);
    filterPause_->setInterval(filterPauseMs);
    connect(filterPause_, &QTimer::timeout, this, &DocumentListBox::filterChanged);
    connect(filterBox, &QLineEdit::textChanged, filterPause_, qOverload<>(&QTimer::start));
    connect(filterBox, &QLineEdit::returnPressed, this, [this] {
        filterPause_->stop();
        emit filterChanged();
    });
    connect(contentCheck, &QCheckBox::toggled, this, [this] {
        filterPause_->stop();
        emit filterChanged();
    });
}

void DocumentListBox::open()
{
    if (!placed_) {
        // Narrower, down to a minimum, rather than over the window.
        const int width = std::clamp(roomBesideWindow(*parentWidget()), narrowestWidth, boxSize.width());
        setGeometry(besideWindow(*parentWidget(), QSize(width, boxSize.height())));
        fitColumns();
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    table->setFocus();
}

void DocumentListBox::fitColumns()
{
    // The date whole, as wide as the date box shows the widest; the name
    // and the file name share the rest.
    const QString widestDate = DbDateEdit::toText(QDateTime(QDate(2024, 12, 28), QTime(23, 58, 58)), QLocale());
    const int dateWidth = table->fontMetrics().horizontalAdvance(widestDate) + table->fontMetrics().averageCharWidth();
    // Not shown yet: the view's width is the box's less its margins and the scroll bar.
    const int rest = width() - 2 * layout()->contentsMargins().left() -
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2 * table->frameWidth() - dateWidth;
    if (table->horizontalHeader()->count() > 3) {
        // "Contenido", last, takes half of that room: the text around the
        // word found says more than a name or a file name cut short.
        table->setColumnWidth(0, rest * 3 / 10);
        table->setColumnWidth(2, rest / 5);
    } else {
        table->setColumnWidth(0, rest / 2);
    }
    table->setColumnWidth(1, dateWidth);
}

QString DocumentListBox::filterText() const
{
    return filterBox->text();
}

std::pair<int, int> DocumentListBox::shownRows() const
{
    const int rows = table->model() ? table->model()->rowCount() : 0;
    const int first = std::max(0, table->rowAt(0));
    const int last = table->rowAt(table->viewport()->height() - 1);
    return {first, last < 0 ? rows - 1 : last};
}

void DocumentListBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Back to the window, whatever the window manager would pick next.
    if (parentWidget()->isVisible())
        parentWidget()->activateWindow();
}
