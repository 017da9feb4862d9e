#include "ui/DocumentListBox.h"

#include "ui/BesideWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Qt's views make the first row current when the focus comes without one;
// here that would move the form, so the focus alone chooses nothing.
class ListView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        if (currentIndex().isValid())
            return QTableView::focusInEvent(event);
        QAbstractScrollArea::focusInEvent(event);
        viewport()->update();
    }
};

constexpr QSize boxSize(440, 360);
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

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(label);
    filterRow->addWidget(filterBox);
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
}

void DocumentListBox::open()
{
    if (!placed_) {
        setGeometry(besideWindow(*parentWidget(), size()));
        table->setColumnWidth(0, boxSize.width() * 2 / 5);
        table->setColumnWidth(1, boxSize.width() / 4);
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    table->setFocus();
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
