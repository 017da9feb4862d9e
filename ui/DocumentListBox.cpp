#include "ui/DocumentListBox.h"

#include "ui/BesideWindow.h"
#include "ui/DbDateEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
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

    // Ctrl with a key that moves goes there and selects that entry, as it
    // did when the list took one entry only; Ctrl with a click or Space
    // adds an entry to the selection or takes it out.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override
    {
        if (event && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->modifiers() == Qt::ControlModifier && key->key() != Qt::Key_Space)
                return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        }
        return QTableView::selectionCommand(index, event);
    }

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
    // Several entries for the commands on many: Ctrl-click, Mayús-click, Ctrl+A.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    // Every row as high as the font: the view then finds a row by its number
    // alone, whatever the number of rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setHighlightSections(false);
    QHeaderView* header = table->horizontalHeader();
    // Remembered as the user drags them; the view forgets them when the
    // list is read afresh (a filter), and gets them back then.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (applyingColumns_)
            return;
        if (column == 1)
            dateWidth_ = width;
        else if (column == 2)
            fileWidth_ = width;
    });
    connect(header, &QHeaderView::sectionCountChanged, this, [this] { applyColumns(); });

    commandBar = new QToolBar(this);
    commandBar->setObjectName(QStringLiteral("listCommands"));
    commandBar->setAccessibleName(QStringLiteral("Órdenes de la lista"));
    commandBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The list's commands, and whatever else the list offers, in its menu too.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(label);
    filterRow->addWidget(filterBox);
    filterRow->addWidget(contentCheck);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(table);
    layout->addWidget(commandBar);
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

DocumentListBox::~DocumentListBox()
{
    // The header goes after this box, telling of its sections as it goes.
    table->horizontalHeader()->disconnect(this);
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
    // The date whole; the file name a third of the rest, the name the room left.
    dateWidth_ = dateColumnWidth();
    // Not shown yet: the view's width is the box's less its margins and the scroll bar.
    const int rest = width() - 2 * layout()->contentsMargins().left() -
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2 * table->frameWidth() - dateWidth_;
    fileWidth_ = rest / 3;
    // "Contenido", when the filter searches the files, takes the larger part
    // of what the name leaves: the text around the word found says more than
    // a name cut short.
    nameWidthBesideContent_ = (rest - fileWidth_) * 2 / 5;
    applyColumns();
}

int DocumentListBox::dateColumnWidth() const
{
    // The widest date the date box shows (every month, as month names differ
    // in width), with the margins the view's cells draw it in and its grid.
    QStyleOptionViewItem cell;
    cell.initFrom(table);
    cell.font = table->font();
    cell.fontMetrics = table->fontMetrics();
    cell.features = QStyleOptionViewItem::HasDisplay;
    int widest = table->horizontalHeader()->sectionSizeHint(1);
    for (int month = 1; month <= 12; ++month) {
        cell.text = DbDateEdit::toText(QDateTime(QDate(2024, month, 28), QTime(23, 58, 58)), QLocale());
        widest = std::max(widest, style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), table).width());
    }
    return widest + (table->showGrid() ? 1 : 0);
}

void DocumentListBox::applyColumns()
{
    QHeaderView* header = table->horizontalHeader();
    if (header->count() < 3 || dateWidth_ == 0)
        return;
    applyingColumns_ = true;
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->resizeSection(1, dateWidth_);
    header->resizeSection(2, fileWidth_);
    if (header->count() > 3) {
        header->setSectionResizeMode(0, QHeaderView::Interactive);
        header->setSectionResizeMode(3, QHeaderView::Stretch);
        header->resizeSection(0, nameWidthBesideContent_);
    }
    applyingColumns_ = false;
}

QString DocumentListBox::filterText() const
{
    return filterBox->text();
}

void DocumentListBox::addCommand(QAction* command)
{
    addAction(command);
    commandBar->addAction(command);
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
