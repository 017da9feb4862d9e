#include "ui/DbNavigator.h"

#include "store/DataSource.h"
#include "ui/EventGuard.h"
#include "ui/ModalDialogs.h"
#include "ui/NavigatorAccessible.h"
#include "ui/NavigatorIcons.h"
#include "ui/UiTexts.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace {

struct ButtonLook {
    const char* objectName;
    QString accessibleName;
    NavigatorIcons::Glyph glyph;
};

// Indexed by DbNavigator::Button.
const ButtonLook& lookOf(int which)
{
    static const ButtonLook looks[DbNavigator::buttonCount] = {
        {"nbFirst", QStringLiteral("Primero"), NavigatorIcons::First},
        {"nbPrior", QStringLiteral("Anterior"), NavigatorIcons::Prior},
        {"nbNext", QStringLiteral("Siguiente"), NavigatorIcons::Next},
        {"nbLast", QStringLiteral("Último"), NavigatorIcons::Last},
        {"nbInsert", QStringLiteral("Insertar"), NavigatorIcons::Insert},
        {"nbDelete", QStringLiteral("Borrar"), NavigatorIcons::Delete},
        {"nbEdit", QStringLiteral("Editar"), NavigatorIcons::Edit},
        {"nbPost", QStringLiteral("Guardar"), NavigatorIcons::Post},
        {"nbCancel", QStringLiteral("Cancelar"), NavigatorIcons::Cancel},
        {"nbRefresh", QStringLiteral("Actualizar"), NavigatorIcons::Refresh},
    };
    return looks[which];
}

}

DbNavigator::DbNavigator(DataSource& dataSource, EventGuard& guard, ModalDialogs& dialogs, QWidget* parent)
    : QWidget(parent), dataSource_(dataSource), table_(dataSource.table()), guard_(guard), dialogs_(dialogs)
{
    // First of all: while a screen reader listens, naming the bar already
    // makes Qt build, and keep for good, an interface for it.
    NavigatorAccessible::install();
    setAccessibleName(QStringLiteral("Barra de navegación"));
    // The buttons take no focus themselves, so the whole bar is a single tab stop.
    setFocusPolicy(Qt::StrongFocus);
    createButtons();
    connect(&dataSource_, &DataSource::stateChanged, this, &DbNavigator::updateButtons);
    connect(&dataSource_, &DataSource::recordChanged, this, &DbNavigator::updateButtons);
    updateButtons();
    resize(sizeHint());
}

void DbNavigator::createButtons()
{
    for (int which = 0; which < buttonCount; ++which) {
        const ButtonLook& look = lookOf(which);
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(look.objectName));
        button->setAccessibleName(look.accessibleName);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(NavigatorIcons::glyphSize, NavigatorIcons::glyphSize));
        button->setIcon(NavigatorIcons::icon(look.glyph));
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
        const auto asButton = Button(which);
        connect(button, &QToolButton::pressed, this, [this, asButton] { moveMark(asButton); });
        connect(button, &QToolButton::clicked, this, [this, asButton] { press(asButton); });
        buttons_[size_t(which)] = button;
    }
}

QSize DbNavigator::sizeHint() const
{
    return QSize(511, 25);
}

void DbNavigator::updateButtons()
{
    const bool open = table_.isOpen();
    const bool editing = table_.isEditing();
    const bool atStart = table_.bof();
    const bool atEnd = table_.eof();
    const auto enable = [&](Button which, bool enabled) { button(which)->setEnabled(open && enabled); };
    enable(First, !atStart);
    enable(Prior, !atStart);
    enable(Next, !atEnd);
    enable(Last, !atEnd);
    enable(Insert, true);
    enable(Delete, !(atStart && atEnd));
    enable(Edit, !editing);
    enable(Post, editing);
    enable(Cancel, editing);
    enable(Refresh, true);
}

// ---- actions --------------------------------------------------------------

void DbNavigator::press(Button which)
{
    guard_.run([this, which] { perform(which); });
}

void DbNavigator::perform(Button which)
{
    switch (which) {
    case First: table_.first(); break;
    case Prior: table_.prior(); break;
    case Next: table_.next(); break;
    case Last: table_.last(); break;
    case Insert: table_.insert(); break;
    case Delete: deleteAfterConfirmation(); break;
    case Edit: table_.edit(); break;
    case Post: table_.post(); break;
    case Cancel: table_.cancel(); break;
    case Refresh: table_.refresh(); break;
    }
}

void DbNavigator::deleteAfterConfirmation()
{
    if (dialogs_.confirm(UiTexts::deleteRecordQuestion()))
        table_.deleteRecord();
}

// ---- geometry -------------------------------------------------------------

void DbNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

// Each edge is placed by proportion, so widths differ by at most one pixel
// and the buttons always end exactly at the bar's right edge.
void DbNavigator::layoutButtons()
{
    for (int which = 0; which < buttonCount; ++which) {
        const int left = width() * which / buttonCount;
        const int right = width() * (which + 1) / buttonCount;
        buttons_[size_t(which)]->setGeometry(left, 0, right - left, height());
    }
}

// ---- keyboard and focus mark ----------------------------------------------

void DbNavigator::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveMark(Button(std::max(0, marked_ - 1)));
        break;
    case Qt::Key_Right:
        moveMark(Button(std::min(buttonCount - 1, marked_ + 1)));
        break;
    case Qt::Key_Space:
        // click() does nothing on a disabled button and otherwise goes
        // through the same guarded handler as the mouse.
        button(marked_)->click();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DbNavigator::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    button(marked_)->update();
    // Qt reports the bar itself as focused once this handler has returned;
    // the marked button has to come after it to be what a screen reader reads.
    QMetaObject::invokeMethod(this, &DbNavigator::reportMark, Qt::QueuedConnection);
}

void DbNavigator::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    button(marked_)->update();
}

void DbNavigator::moveMark(Button to)
{
    if (to == marked_)
        return;
    button(marked_)->update();
    marked_ = to;
    button(marked_)->update();
    reportMark();
}

void DbNavigator::reportMark()
{
    if (!hasFocus())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(marked_);
    QAccessible::updateAccessibility(&event);
}

bool DbNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == button(marked_) && hasFocus()) {
        paintButtonWithFocusMark(button(marked_), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The mark has to be drawn over the button's own painting, so the button
// paints first and the filter then adds the dotted rectangle.
void DbNavigator::paintButtonWithFocusMark(QToolButton* button, QEvent* paintEvent)
{
    static_cast<QObject*>(button)->event(paintEvent);
    QPainter painter(button);
    painter.setPen(QPen(button->palette().color(QPalette::ButtonText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(button->rect().adjusted(2, 2, -3, -3));
}
