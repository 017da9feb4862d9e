#include "ui/UnidadMenuPrincipal.h"

#include "common/OpenedCopies.h"
#include "store/DocumentHistory.h"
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
#include "ui/FindBox.h"
#include "ui/HistoryCommand.h"
#include "ui/KeySelectionModel.h"
#include "ui/UiTexts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QScreen>
#include <QAction>
#include <QTimer>

using namespace Qt::StringLiterals;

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

TformMenuPrincipal::TformMenuPrincipal(ModalDialogs& dialogs, std::unique_ptr<DocumentSession> session,
                                       QWidget* parent)
    : QWidget(parent), session_(std::move(session)),
      downloadProgress_(this, QStringLiteral("DownloadProgressBox"), &UiTexts::downloadingAttachment),
      attachmentCommands_(session_->table(), session_->connection(), dialogs, &downloadProgress_, &openWithDesktop),
      dialogs_(dialogs), guard_(dialogs)
{
    setObjectName(QStringLiteral("formMenuPrincipal"));
    setWindowTitle(UiTexts::applicationTitle());
    // Metric-compatible with Arial, the closest match here to the 8-point
    // sans-serif the layout was drawn for; every text fits its control.
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    resize(clientSize);
    createControls();
    createActions();
    createHistoryCommands();
    setTabOrder();
    tTabla().setAfterInsert([this](DocumentTable& table) { tTablaAfterInsert(table); });
    tTabla().setOverwriteQuestion([this](const QStringList& fieldNames) { return mayOverwrite(fieldNames); });
    connect(&tTabla(), &RecordTable::rowStored, this, &TformMenuPrincipal::indexStoredFile);
    dbConexion().setTransferObserver(&postProgress_);
    OpenedCopies::removeWrittenBefore(QDateTime::currentDateTime().addDays(-openedCopyDays));
    guard_.run([this] { FormCreate(); });
}

TformMenuPrincipal::~TformMenuPrincipal()
{
    // The table goes first, then the connection; an unposted record is dropped.
    tTabla().close();
    dbConexion().close();
}

void TformMenuPrincipal::createControls()
{
    DocumentTable& table = tTabla();
    navigator_ = new DbNavigator(dtTabla(), guard_, dialogs_, this);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    navigator_->setGeometry(0, 0, width(), navigatorHeight);

    nameEdit_ = new DbEdit(dtTabla(), table.tTablaficherodescripcion, guard_, this);
    nameEdit_->setObjectName(QStringLiteral("DBEdit1"));
    nameEdit_->setGeometry(67, 30, 436, 21);
    nameEdit_->setValidator(new CodePointLimitValidator(table.tTablaficherodescripcion.maxLength(), nameEdit_));
    nameLabel_ = addLabel(QStringLiteral("Nombre"), QRect(27, 33, 37, 13), nameEdit_);
    nameLabel_->setObjectName(QStringLiteral("Label1"));

    dateEdit_ = new DbDateEdit(dtTabla(), table.tTablafechaalta, guard_, this);
    dateEdit_->setObjectName(QStringLiteral("DBEdit2"));
    dateEdit_->setGeometry(67, 56, 113, 21);
    dateLabel_ = addLabel(QStringLiteral("Fecha"), QRect(35, 57, 30, 13), dateEdit_);
    dateLabel_->setObjectName(QStringLiteral("Label3"));

    remarksMemo_ = new DbMemo(dtTabla(), table.tTablaobservacion, guard_, this);
    remarksMemo_->setObjectName(QStringLiteral("DBMemo1"));
    remarksMemo_->setGeometry(67, 80, 436, 107);
    remarksLabel_ = addLabel(QStringLiteral("Observación"), QRect(5, 77, 60, 13), remarksMemo_);
    remarksLabel_->setObjectName(QStringLiteral("Label4"));

    attachButton_ = addButton(QStringLiteral("Añadir fichero"), QRect(67, 195, 93, 25));
    attachButton_->setObjectName(QStringLiteral("bInsertarFichero"));
    removeAttachmentButton_ = addButton(QStringLiteral("Eliminar fichero"), QRect(163, 195, 95, 25));
    removeAttachmentButton_->setObjectName(QStringLiteral("bEliminarFichero"));
    downloadButton_ = addButton(QStringLiteral("Descargar fichero"), QRect(261, 195, 95, 25));
    downloadButton_->setObjectName(QStringLiteral("bDescargarFichero"));
    // In the room the design leaves before "&Cerrar", with the same gaps.
    openAttachmentButton_ = addButton(QStringLiteral("Abrir fichero"), QRect(359, 195, 67, 25));
    openAttachmentButton_->setObjectName(QStringLiteral("bAbrirFichero"));
    openAttachmentButton_->setAccessibleName(QStringLiteral("Abrir fichero"));
    openAttachmentButton_->setAccessibleDescription(
        QStringLiteral("Abre una copia del fichero adjunto con la aplicación del escritorio (Ctrl+O)"));
    closeButton_ = addButton(QStringLiteral("&Cerrar"), QRect(429, 195, 75, 25));
    closeButton_->setObjectName(QStringLiteral("Button3"));

    new FileDropTarget(this, [this](const QList<QUrl>& urls) { guard_.run([this, &urls] { FormDragDrop(urls); }); });
    findCommand_ = new FindCommand(this, table, guard_, contentSearch_);
    documentList_ = new DocumentListCommand(this, dbConexion(), table, guard_, contentSearch_);
    batchCommands_ = new BatchCommands(this, dbConexion(), table, *documentList_, dialogs_, guard_);
}

QPushButton* TformMenuPrincipal::addButton(const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, this);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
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

// ---- commands ---------------------------------------------------------------

QAction* TformMenuPrincipal::addCommand(const Command& command, std::initializer_list<QWidget*> shownOn)
{
    auto* action = new QAction(command.text, this);
    action->setObjectName(command.objectName);
    // Buttons show the text with its access key, not stripped of it.
    action->setIconText(command.text);
    action->setShortcut(command.shortcut);
    if (!command.toolTip.isEmpty()) {
        action->setToolTip(command.toolTip);
        action->setStatusTip(command.toolTip);
    }
    for (QWidget* place : shownOn)
        place->addAction(action);
    connect(action, &QAction::triggered, this, [this, run = command.run] { guard_.run(run); });
    return action;
}

QAction* TformMenuPrincipal::addButtonCommand(const Command& command, QPushButton* button)
{
    // The button runs the command; its key presses the button, which shows.
    Command pressing = command;
    pressing.run = [button] { button->animateClick(); };
    QAction* action = addCommand(pressing, {button});
    connect(button, &QPushButton::clicked, this, [this, run = command.run] { guard_.run(run); });
    connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    return action;
}

void TformMenuPrincipal::createActions()
{
    // The window's context menu lists its commands in the order made here.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    QWidget* menu = this;
    DocumentListBox* listBox = documentList_->box();
    QWidget* list = listBox;
    QWidget* listBar = listBox->commandBar;
    QWidget* find = findCommand_->box();
    // A command with a key only sits on the navigator: one on the window
    // itself would join its context menu.
    QWidget* keysOnly = navigator_;

    addButtonCommand({u"insertFileAction"_s, u"Añadir fichero"_s, {}, {}, [this] { bInsertarFicheroClick(); }},
                     attachButton_);
    addButtonCommand({u"removeFileAction"_s, u"Eliminar fichero"_s, {}, {}, [this] { bEliminarFicheroClick(); }},
                     removeAttachmentButton_);
    addButtonCommand({u"downloadFileAction"_s, u"Descargar fichero"_s, {}, {}, [this] { bDescargarFicheroClick(); }},
                     downloadButton_);
    addButtonCommand({u"openFileAction"_s, u"Abrir fichero"_s, QKeySequence(Qt::CTRL | Qt::Key_O), {},
                      [this] { bAbrirFicheroClick(); }},
                     openAttachmentButton_);
    // "&Cerrar" is the window's cancel button: Esc presses it wherever the
    // focus is, except in the remarks memo, which keeps Esc for itself.
    addButtonCommand({u"closeAction"_s, u"&Cerrar"_s, QKeySequence(Qt::Key_Escape), {}, [this] { Button3Click(); }},
                     closeButton_);

    addCommand({u"findAction"_s, u"Buscar…"_s, QKeySequence(Qt::CTRL | Qt::Key_F), {},
                [this] { findCommand_->openBox(); }},
               {keysOnly});
    addCommand({u"findNextAction"_s, u"Buscar siguiente"_s, QKeySequence(Qt::Key_F3), {},
                [this] { findCommand_->find(true); }},
               {keysOnly, find});
    addCommand({u"findPreviousAction"_s, u"Buscar anterior"_s, QKeySequence(Qt::SHIFT | Qt::Key_F3), {},
                [this] { findCommand_->find(false); }},
               {keysOnly, find});

    addCommand({u"documentListAction"_s, u"Lista de documentos"_s, QKeySequence(Qt::CTRL | Qt::Key_L), {},
                [this] { documentList_->openList(); }},
               {menu});
    historyAction_ = addCommand({u"historyAction"_s, u"&Historial"_s, QKeySequence(Qt::CTRL | Qt::Key_H), {},
                                 [this] { history_->openHistory(); }},
                                {menu});
    deletedDocumentsAction_ = addCommand({u"deletedDocumentsAction"_s, u"Documentos &borrados"_s, {}, {},
                                          [this] { deletedDocuments_->openBox(); }},
                                         {menu});

    BatchCommands& batch = *batchCommands_;
    batch.addDocumentsAction = addCommand(
        {u"addDocumentsAction"_s, u"&Añadir documentos…"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
         u"Añade un documento nuevo por cada fichero elegido, o por cada fichero de una carpeta (Ctrl+Mayús+A)"_s,
         [&batch] { batch.addChosenDocuments(); }},
        {menu, list, listBar});
    batch.downloadFilesAction = addCommand(
        {u"downloadFilesAction"_s, u"Descar&gar ficheros…"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
         u"Guarda en una carpeta los ficheros de los documentos seleccionados (Ctrl+Mayús+D)"_s,
         [&batch] { batch.downloadSelectedFiles(); }},
        {list, listBar});
    batch.exportListAction = addCommand(
        {u"exportListAction"_s, u"&Exportar lista…"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
         u"Guarda los documentos que muestra la lista en una hoja de cálculo CSV (Ctrl+Mayús+E)"_s,
         [&batch] { batch.exportShownList(); }},
        {list, listBar});
    // After the list's own commands in its menu.
    list->addAction(deletedDocumentsAction_);

    connect(documentList_->selection(), &KeySelectionModel::keysChanged, this, &TformMenuPrincipal::updateActions);
    updateActions();
}

void TformMenuPrincipal::createHistoryCommands()
{
    // Each opens its box only while its action is on.
    history_ = new HistoryCommand(this, dbConexion(), tTabla(), guard_, attachmentCommands_, historyAction_);
    deletedDocuments_ = new DeletedDocumentsCommand(this, dbConexion(), tTabla(), guard_, dialogs_,
                                                    deletedDocumentsAction_);
}

void TformMenuPrincipal::updateActions()
{
    // History and deleted documents need a catalogue that keeps history;
    // without it they say how to turn it on.
    historyAction_->setEnabled(historyKept_);
    historyAction_->setToolTip(historyKept_ ? UiTexts::historyTip() : UiTexts::noHistoryTip());
    historyAction_->setStatusTip(historyAction_->toolTip());
    deletedDocumentsAction_->setEnabled(historyKept_);
    deletedDocumentsAction_->setToolTip(historyKept_ ? UiTexts::deletedDocumentsTip() : UiTexts::noHistoryTip());
    deletedDocumentsAction_->setStatusTip(deletedDocumentsAction_->toolTip());
    batchCommands_->downloadFilesAction->setEnabled(!documentList_->selection()->selectsNothing());
}

// ---- start-up and shutdown ------------------------------------------------

void TformMenuPrincipal::FormCreate()
{
    // The settings, the connection, the table, in that order.
    session_->open();
    historyKept_ = DocumentHistory::isKept(dbConexion());
    updateActions();
    indexerOptions_ = ExtractorRun::besideApplication(session_->programSettings().ocr);
    // The window's own connection asks, so that a catalogue without the text
    // table never sees a second connection for it.
    contentSearch_.setWhenAvailable([this] {
        if (!indexer_)
            startIndexer(indexerOptions_);
    });
    textTableLook_ = new QTimer(this);
    textTableLook_->setSingleShot(true);
    connect(textTableLook_, &QTimer::timeout, this, &TformMenuPrincipal::lookForTextTable);
    textTableLook_->start(firstTextTableLook);
}

void TformMenuPrincipal::lookForTextTable()
{
    contentSearch_.refresh();
    if (!contentSearch_.wordLength())
        textTableLook_->start(laterTextTableLooks);
}

void TformMenuPrincipal::startIndexer(const ExtractorRun::Options& options, const BackgroundIndexer::Timing& timing)
{
    delete indexer_;
    indexer_ = new BackgroundIndexer(dbConexion().settings(), options, timing, this);
    indexer_->start();
}

void TformMenuPrincipal::indexStoredFile(const Record& key, const std::vector<int>& columns)
{
    // The text of a file stored here is read at once, after the store.
    const int file = tTabla().tTablaficherocontenido.columnIndex();
    if (indexer_ && key.size() == 1 && !key.front().isNull &&
        std::find(columns.begin(), columns.end(), file) != columns.end())
        indexer_->indexSoon(key.front().bytes.toLongLong());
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
    const DocumentTable& table = tTabla();
    const std::pair<const Field*, QString> shown[] = {
        {&table.tTablaficherodescripcion, nameLabel_->text()},
        {&table.tTablafechaalta, dateLabel_->text()},
        {&table.tTablaobservacion, remarksLabel_->text()},
        {&table.tTablaficherorutafisica, UiTexts::attachmentAsNamed()},
    };
    QStringList names;
    for (const auto& [field, label] : shown)
        if (fieldNames.contains(field->fieldName(), Qt::CaseInsensitive))
            names << label;
    return dialogs_.confirmDefaultCancel(UiTexts::overwriteQuestion(names));
}

// ---- attachment commands --------------------------------------------------

void TformMenuPrincipal::bInsertarFicheroClick()
{
    attachmentCommands_.attachChosen();
}

void TformMenuPrincipal::FormDragDrop(const QList<QUrl>& urls)
{
    attachmentCommands_.attachDropped(urls);
}

void TformMenuPrincipal::bEliminarFicheroClick()
{
    attachmentCommands_.remove();
}

void TformMenuPrincipal::bDescargarFicheroClick()
{
    attachmentCommands_.download();
}

void TformMenuPrincipal::bAbrirFicheroClick()
{
    attachmentCommands_.open();
}
