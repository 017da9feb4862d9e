/*
 * Builds the main window and ties its controls to one connection, one table and one data source.
 * The constructor creates the controls and command objects, installs the table's callbacks and
 * then runs FormCreate, which reads the settings, opens the connection and the table, and arms a
 * timer that looks for the text table. Button clicks and dropped files pass through guard_ to
 * short handlers that hand the work to attachmentCommands. Once the text table is found a
 * background indexer is started, and from then on each stored row that carries new file content is
 * passed to it.
 */
#include "ui/UnidadMenuPrincipal.h"

#include "common/OpenedCopies.h"
#include "config/ConnectionSettingsFile.h"
#include "config/ContentSettingsFile.h"
#include "store/DocumentHistory.h"
#include "ui/AttachmentTransfer.h"
#include "ui/BatchCommands.h"
#include "ui/CodePointLimitValidator.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/DbNavigator.h"
#include "ui/DeletedDocumentsCommand.h"
#include "ui/DocumentListBox.h"
#include "ui/DocumentListCommand.h"
#include "ui/FileDropTarget.h"
#include "ui/FindCommand.h"
#include "ui/HistoryCommand.h"
#include "ui/UiTexts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace {

// The fixed coordinates in createControls are laid out for this size: the button row ends at 504
// across and 220 down, which leaves margins of 7 and 8.
constexpr QSize clientSize(511, 228);
constexpr int navigatorHeight = 25;
// Long enough to read an attachment at leisure, short enough that the copies
// do not pile up.
constexpr int openedCopyDays = 7;
// When to look whether the catalogue has the text table: after start-up,
// and again now and then while it has none.
constexpr std::chrono::seconds firstTextTableLook{30};
constexpr std::chrono::minutes laterTextTableLooks{10};

}

// Members are built in the order the header declares them, so attachmentCommands comes before
// dialogs_ and guard_. That is why it is given the parameter dialogs and not the member, which is
// not yet bound at that point.
TformMenuPrincipal::TformMenuPrincipal(ModalDialogs& dialogs, const QString& settingsFile, QWidget* parent)
    : QWidget(parent),
      attachmentCommands(tTabla, dbConexion, dialogs,
                         [this](const AttachmentSource& attachment, qint64 size, const auto& use) {
                             return withAttachmentContent(this, attachment, size, use);
                         },
                         [this](const AttachmentSource& attachment, qint64 size, const QString& target) {
                             return downloadAttachment(this, attachment, size, target);
                         },
                         &openWithDesktop),
      dialogs_(dialogs), guard_(dialogs), settingsFile_(settingsFile)
{
    setObjectName(QStringLiteral("formMenuPrincipal"));
    setWindowTitle(UiTexts::applicationTitle());
    // Metric-compatible with Arial, the closest match here to the 8-point
    // sans-serif the layout was drawn for; every text fits its control.
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    // Must come before createControls, which takes the navigator's width from width().
    resize(clientSize);
    createControls();
    setTabOrder();
    tTabla.setAfterInsert([this](DocumentTable& table) { tTablaAfterInsert(table); });
    tTabla.setOverwriteQuestion([this](const QStringList& fieldNames) { return mayOverwrite(fieldNames); });
    connect(&tTabla, &RecordTable::rowStored, this, &TformMenuPrincipal::indexStoredFile);
    dbConexion.setTransferObserver(&postProgress);
    // The limit is the moment of start-up less seven days: a start on Monday at 10:00 gives 10:00
    // on the Monday before.
    OpenedCopies::removeWrittenBefore(QDateTime::currentDateTime().addDays(-openedCopyDays));
    // Stays last, because FormCreate uses history and deletedDocuments, which createControls
    // makes, and opens the table, whose callbacks must be in place by then.
    guard_.run([this] { FormCreate(); });
}

// Closing in the body happens while every member, postProgress included, still exists. Child
// widgets created with new are deleted later, by the base class, when tTabla, dbConexion and
// guard_ are already gone, so their destructors cannot count on these.
TformMenuPrincipal::~TformMenuPrincipal()
{
    // The table goes first, then the connection; an unposted record is dropped.
    tTabla.close();
    dbConexion.close();
}

void TformMenuPrincipal::createControls()
{
    navigator_ = new DbNavigator(dtTabla, guard_, dialogs_, this);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    navigator_->setGeometry(0, 0, width(), navigatorHeight);

    nameEdit_ = new DbEdit(dtTabla, tTabla.tTablaficherodescripcion, guard_, this);
    nameEdit_->setObjectName(QStringLiteral("DBEdit1"));
    nameEdit_->setGeometry(67, 30, 436, 21);
    // The limit is read from the field before FormCreate opens the table, so maxLength() has to be
    // known without an open table.
    nameEdit_->setValidator(new CodePointLimitValidator(tTabla.tTablaficherodescripcion.maxLength(), nameEdit_));
    nameLabel_ = addLabel(QStringLiteral("Nombre"), QRect(27, 33, 37, 13), nameEdit_);
    nameLabel_->setObjectName(QStringLiteral("Label1"));

    dateEdit_ = new DbDateEdit(dtTabla, tTabla.tTablafechaalta, guard_, this);
    dateEdit_->setObjectName(QStringLiteral("DBEdit2"));
    dateEdit_->setGeometry(67, 56, 113, 21);
    dateLabel_ = addLabel(QStringLiteral("Fecha"), QRect(35, 57, 30, 13), dateEdit_);
    dateLabel_->setObjectName(QStringLiteral("Label3"));

    remarksMemo_ = new DbMemo(dtTabla, tTabla.tTablaobservacion, guard_, this);
    remarksMemo_->setObjectName(QStringLiteral("DBMemo1"));
    remarksMemo_->setGeometry(67, 80, 436, 107);
    remarksLabel_ = addLabel(QStringLiteral("Observación"), QRect(5, 77, 60, 13), remarksMemo_);
    remarksLabel_->setObjectName(QStringLiteral("Label4"));

    // The five buttons of this row stand 3 pixels apart: the first ends at 67 + 93 = 160 and the
    // next starts at 163, and the fourth ends at 359 + 67 = 426 with the last at 429. Widening one
    // means moving those to its right.
    attachButton_ = addButton(QStringLiteral("Añadir fichero"), QRect(67, 195, 93, 25),
                              &TformMenuPrincipal::bInsertarFicheroClick);
    attachButton_->setObjectName(QStringLiteral("bInsertarFichero"));
    removeAttachmentButton_ = addButton(QStringLiteral("Eliminar fichero"), QRect(163, 195, 95, 25),
                                        &TformMenuPrincipal::bEliminarFicheroClick);
    removeAttachmentButton_->setObjectName(QStringLiteral("bEliminarFichero"));
    downloadButton_ = addButton(QStringLiteral("Descargar fichero"), QRect(261, 195, 95, 25),
                                &TformMenuPrincipal::bDescargarFicheroClick);
    downloadButton_->setObjectName(QStringLiteral("bDescargarFichero"));
    // In the room the design leaves before "&Cerrar", with the same gaps.
    openAttachmentButton_ = addButton(QStringLiteral("Abrir fichero"), QRect(359, 195, 67, 25),
                                      &TformMenuPrincipal::bAbrirFicheroClick);
    openAttachmentButton_->setObjectName(QStringLiteral("bAbrirFichero"));
    openAttachmentButton_->setAccessibleName(QStringLiteral("Abrir fichero"));
    openAttachmentButton_->setAccessibleDescription(
        QStringLiteral("Abre una copia del fichero adjunto con la aplicación del escritorio (Ctrl+O)"));
    closeButton_ = addButton(QStringLiteral("&Cerrar"), QRect(429, 195, 75, 25), &TformMenuPrincipal::Button3Click);
    closeButton_->setObjectName(QStringLiteral("Button3"));

    // "&Cerrar" is the window's cancel button: Esc presses it wherever the
    // focus is, except in the remarks memo, which keeps Esc for itself.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Pressing the button, rather than calling its handler, keeps the key under the same guard as
    // a click and makes it do nothing while the button is disabled.
    connect(escape, &QShortcut::activated, closeButton_, &QPushButton::animateClick);
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, openAttachmentButton_, &QPushButton::animateClick);

    // The inner lambda holds urls by reference, so guard_.run has to call it before it returns.
    new FileDropTarget(this, [this](const QList<QUrl>& urls) { guard_.run([this, &urls] { FormDragDrop(urls); }); });
    findCommand = new FindCommand(this, tTabla, guard_, contentSearch);
    documentList = new DocumentListCommand(this, dbConexion, tTabla, guard_, contentSearch);
    history = new HistoryCommand(this, dbConexion, tTabla, guard_, attachmentCommands);
    deletedDocuments = new DeletedDocumentsCommand(this, dbConexion, tTabla, guard_, dialogs_);
    // Dereferences documentList, so the list command must already have been created.
    batchCommands = new BatchCommands(this, dbConexion, tTabla, *documentList, dialogs_, guard_);
    // After the list's own commands in its menu.
    deletedDocuments->addTo(documentList->box());
}

QPushButton* TformMenuPrincipal::addButton(const QString& text, const QRect& geometry,
                                           void (TformMenuPrincipal::*handler)())
{
    auto* button = new QPushButton(text, this);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    // The guard is put round the handler here, so the handlers themselves need none when they are
    // reached through a button.
    connect(button, &QPushButton::clicked, this, [this, handler] { guard_.run([this, handler] { (this->*handler)(); }); });
    return button;
}

QLabel* TformMenuPrincipal::addLabel(const QString& text, const QRect& designGeometry, QWidget* buddy)
{
    // The labels size themselves to their text and keep their right edge,
    // so a text wider than the design's box still shows whole.
    auto* label = new QLabel(text, this);
    label->setBuddy(buddy);
    const int width = std::max(designGeometry.width(), label->sizeHint().width());
    // QRect::right() is left + width - 1, hence the 1 added. For "Nombre" the design box spans 27
    // to 64; if the text needed 45 pixels, the label would start at 64 - 45 = 19 and still end at
    // 64.
    label->setGeometry(designGeometry.right() + 1 - width, designGeometry.top(), width, designGeometry.height());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void TformMenuPrincipal::setTabOrder()
{
    QWidget* order[] = {nameEdit_,       dateEdit_,            remarksMemo_, attachButton_, removeAttachmentButton_,
                        downloadButton_, openAttachmentButton_, closeButton_, navigator_};
    // Links each control to the next, so nine controls give eight calls. The class's own
    // setTabOrder hides the static one of QWidget, which therefore has to be named in full.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    nameEdit_->setFocus();
}

void TformMenuPrincipal::showCentred()
{
    // Subtracting the window's own centre turns a centre point into a top-left corner. With 1920
    // by 1040 available at the origin, (959, 519) less (255, 113) puts the window at (704, 406).
    // Without a screen the position is left as it is.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    show();
    activateWindow();
    nameEdit_->setFocus();
}

// navigator_ can be used without a null test although the constructor resizes before creating it:
// Qt holds back the resize event of a hidden widget until it is shown.
void TformMenuPrincipal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the navigator follows the window; the rest keep their places.
    navigator_->setGeometry(0, 0, width(), navigatorHeight);
}

// ---- start-up and shutdown ------------------------------------------------

void TformMenuPrincipal::FormCreate()
{
    // Each step needs the one before: the settings to connect, the connection to open the table
    // and to ask about history. If one throws, the rest is skipped, and the timer for the text
    // table is never started.
    readConnectionSettings(settingsFile_, dbConexion.settings());
    dbConexion.open();
    tTabla.open();
    const bool historyKept = DocumentHistory::isKept(dbConexion);
    history->setAvailable(historyKept);
    deletedDocuments->setAvailable(historyKept);
    // Kept in a member because the indexer may start much later; it must be set before the
    // callback below can use it.
    indexerOptions_ = ExtractorRun::besideApplication(readOcrSetting(settingsFile_));
    // The window's own connection asks, so that a catalogue without the text
    // table never sees a second connection for it.
    contentSearch.setWhenAvailable([this] {
        // Without this test a repeated notice would replace a running indexer, since startIndexer
        // deletes the one it finds.
        if (!indexer)
            startIndexer(indexerOptions_);
    });
    textTableLook_ = new QTimer(this);
    // Single-shot, so that lookForTextTable decides after each look whether another follows.
    textTableLook_->setSingleShot(true);
    connect(textTableLook_, &QTimer::timeout, this, &TformMenuPrincipal::lookForTextTable);
    textTableLook_->start(firstTextTableLook);
}

void TformMenuPrincipal::lookForTextTable()
{
    contentSearch.refresh();
    // A missing word length counts as no text table yet. The looks then come at about 30 seconds,
    // 10 and a half minutes, 20 and a half minutes and so on; once there is a length the timer is
    // not started again.
    if (!contentSearch.wordLength())
        textTableLook_->start(laterTextTableLooks);
}

void TformMenuPrincipal::startIndexer(const ExtractorRun::Options& options, const BackgroundIndexer::Timing& timing)
{
    // Null on the first call, which delete allows. The old indexer is gone before the new one
    // exists, so the window never has two. The new one gets the connection's settings, not
    // dbConexion itself.
    delete indexer;
    indexer = new BackgroundIndexer(dbConexion.settings(), options, timing, this);
    indexer->start();
}

void TformMenuPrincipal::indexStoredFile(const Record& key, const std::vector<int>& columns)
{
    // The text of a file stored here is read at once, after the store.
    const int file = tTabla.tTablaficherocontenido.columnIndex();
    // Passes over a store made before there is an indexer, a key that is null or has several
    // columns, and a store that left the content column alone, such as a change of name only. A
    // key held as the text 42 is passed on as the number 42.
    if (indexer && key.size() == 1 && !key.front().isNull &&
        std::find(columns.begin(), columns.end(), file) != columns.end())
        indexer->indexSoon(key.front().bytes.toLongLong());
}

void TformMenuPrincipal::Button3Click()
{
    close();
}

void TformMenuPrincipal::tTablaAfterInsert(DocumentTable& table)
{
    stampCreationDate(table);
}

bool TformMenuPrincipal::mayOverwrite(const QStringList& fieldNames)
{
    // The fields as this window labels them, in the order it shows them; the
    // attachment is told by its path, which every attach and removal changes.
    const std::pair<const Field*, QString> shown[] = {
        {&tTabla.tTablaficherodescripcion, nameLabel_->text()},
        {&tTabla.tTablafechaalta, dateLabel_->text()},
        {&tTabla.tTablaobservacion, remarksLabel_->text()},
        {&tTabla.tTablaficherorutafisica, UiTexts::attachmentAsNamed()},
    };
    QStringList names;
    // Walking shown, not fieldNames, gives the window's order: a path followed by a description is
    // asked about as "Nombre" and then the attachment. Fields outside these four are not named in
    // the question.
    for (const auto& [field, label] : shown)
        if (fieldNames.contains(field->fieldName(), Qt::CaseInsensitive))
            names << label;
    return dialogs_.confirmDefaultCancel(UiTexts::overwriteQuestion(names));
}

// ---- attachment commands --------------------------------------------------

void TformMenuPrincipal::bInsertarFicheroClick()
{
    attachmentCommands.attachChosen();
}

void TformMenuPrincipal::FormDragDrop(const QList<QUrl>& urls)
{
    // A drop does not come through addButton; its guard is set where createControls makes the
    // FileDropTarget.
    attachmentCommands.attachDropped(urls);
}

void TformMenuPrincipal::bEliminarFicheroClick()
{
    attachmentCommands.remove();
}

void TformMenuPrincipal::bDescargarFicheroClick()
{
    attachmentCommands.download();
}

void TformMenuPrincipal::bAbrirFicheroClick()
{
    // Reached by a click and by Ctrl+O alike, since the shortcut presses the button.
    attachmentCommands.open();
}
