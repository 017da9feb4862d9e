#include "ui/UnidadMenuPrincipal.h"

#include "common/AttachmentFile.h"
#include "common/OpenedCopies.h"
#include "common/SafeFileName.h"
#include "config/IntegerText.h"
#include "config/LeerValorIni.h"
#include "store/StoreErrors.h"
#include "ui/AttachmentOpening.h"
#include "ui/AttachmentTransfer.h"
#include "ui/CodePointLimitValidator.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/DbNavigator.h"
#include "ui/FileDropTarget.h"
#include "ui/FindCommand.h"
#include "ui/UiTexts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace {

constexpr QSize clientSize(511, 228);
constexpr int navigatorHeight = 25;
const QString section = QStringLiteral("BD");
// Long enough to read an attachment at leisure, short enough that the copies
// do not pile up.
constexpr int openedCopyDays = 7;

}

TformMenuPrincipal::TformMenuPrincipal(ModalDialogs& dialogs, const QString& settingsFile, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), guard_(dialogs), settingsFile_(settingsFile)
{
    setObjectName(QStringLiteral("formMenuPrincipal"));
    setWindowTitle(UiTexts::applicationTitle());
    // Metric-compatible with Arial, the closest match here to the 8-point
    // sans-serif the layout was drawn for; every text fits its control.
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    resize(clientSize);
    createControls();
    setTabOrder();
    tTabla.setAfterInsert([this](DocumentTable& table) { tTablaAfterInsert(table); });
    tTabla.setOverwriteQuestion([this](const QStringList& fieldNames) { return mayOverwrite(fieldNames); });
    dbConexion.setTransferObserver(&postProgress);
    OpenedCopies::removeWrittenBefore(QDateTime::currentDateTime().addDays(-openedCopyDays));
    guard_.run([this] { FormCreate(); });
}

TformMenuPrincipal::~TformMenuPrincipal()
{
    // The table goes first, then the connection; an unposted record is dropped.
    tTabla.close();
    dbConexion.close();
}

void TformMenuPrincipal::createControls()
{
    DBNavigator1 = new DbNavigator(dtTabla, guard_, dialogs_, this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setGeometry(0, 0, width(), navigatorHeight);

    DBEdit1 = new DbEdit(dtTabla, tTabla.tTablaficherodescripcion, guard_, this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setGeometry(67, 30, 436, 21);
    DBEdit1->setValidator(new CodePointLimitValidator(Field::maxStringLength, DBEdit1));
    Label1 = addLabel(QStringLiteral("Nombre"), QRect(27, 33, 37, 13), DBEdit1);
    Label1->setObjectName(QStringLiteral("Label1"));

    DBEdit2 = new DbDateEdit(dtTabla, tTabla.tTablafechaalta, guard_, this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setGeometry(67, 56, 113, 21);
    Label3 = addLabel(QStringLiteral("Fecha"), QRect(35, 57, 30, 13), DBEdit2);
    Label3->setObjectName(QStringLiteral("Label3"));

    DBMemo1 = new DbMemo(dtTabla, tTabla.tTablaobservacion, guard_, this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setGeometry(67, 80, 436, 107);
    Label4 = addLabel(QStringLiteral("Observación"), QRect(5, 77, 60, 13), DBMemo1);
    Label4->setObjectName(QStringLiteral("Label4"));

    bInsertarFichero = addButton(QStringLiteral("Añadir fichero"), QRect(67, 195, 93, 25),
                                 &TformMenuPrincipal::bInsertarFicheroClick);
    bInsertarFichero->setObjectName(QStringLiteral("bInsertarFichero"));
    bEliminarFichero = addButton(QStringLiteral("Eliminar fichero"), QRect(163, 195, 95, 25),
                                 &TformMenuPrincipal::bEliminarFicheroClick);
    bEliminarFichero->setObjectName(QStringLiteral("bEliminarFichero"));
    bDescargarFichero = addButton(QStringLiteral("Descargar fichero"), QRect(261, 195, 95, 25),
                                  &TformMenuPrincipal::bDescargarFicheroClick);
    bDescargarFichero->setObjectName(QStringLiteral("bDescargarFichero"));
    // In the room the design leaves before "&Cerrar", with the same gaps.
    bAbrirFichero = addButton(QStringLiteral("Abrir fichero"), QRect(359, 195, 67, 25),
                              &TformMenuPrincipal::bAbrirFicheroClick);
    bAbrirFichero->setObjectName(QStringLiteral("bAbrirFichero"));
    bAbrirFichero->setAccessibleName(QStringLiteral("Abrir fichero"));
    bAbrirFichero->setAccessibleDescription(
        QStringLiteral("Abre una copia del fichero adjunto con la aplicación del escritorio (Ctrl+O)"));
    Button3 = addButton(QStringLiteral("&Cerrar"), QRect(429, 195, 75, 25), &TformMenuPrincipal::Button3Click);
    Button3->setObjectName(QStringLiteral("Button3"));

    // "&Cerrar" is the window's cancel button: Esc presses it wherever the
    // focus is, except in the remarks memo, which keeps Esc for itself.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Button3, &QPushButton::animateClick);
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, bAbrirFichero, &QPushButton::animateClick);

    new FileDropTarget(this, [this](const QList<QUrl>& urls) { guard_.run([this, &urls] { FormDragDrop(urls); }); });
    findCommand = new FindCommand(this, tTabla, guard_);
}

QPushButton* TformMenuPrincipal::addButton(const QString& text, const QRect& geometry,
                                           void (TformMenuPrincipal::*handler)())
{
    auto* button = new QPushButton(text, this);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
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
    label->setGeometry(designGeometry.right() + 1 - width, designGeometry.top(), width, designGeometry.height());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void TformMenuPrincipal::setTabOrder()
{
    QWidget* order[] = {DBEdit1, DBEdit2, DBMemo1, bInsertarFichero, bEliminarFichero, bDescargarFichero, bAbrirFichero,
                        Button3, DBNavigator1};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    DBEdit1->setFocus();
}

void TformMenuPrincipal::showCentred()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    show();
    activateWindow();
    DBEdit1->setFocus();
}

void TformMenuPrincipal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the navigator follows the window; the rest keep their places.
    DBNavigator1->setGeometry(0, 0, width(), navigatorHeight);
}

// ---- start-up and shutdown ------------------------------------------------

void TformMenuPrincipal::FormCreate()
{
    ConnectionSettings& settings = dbConexion.settings();
    settings.hostName = LeerValorIni(settingsFile_, section, QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    settings.port = textToPort(LeerValorIni(settingsFile_, section, QStringLiteral("Puerto"), QStringLiteral("3306")));
    settings.catalog = LeerValorIni(settingsFile_, section, QStringLiteral("Catálogo"), QStringLiteral("dossava"));
    settings.database = LeerValorIni(settingsFile_, section, QStringLiteral("Catálogo"), QStringLiteral("dossava"));
    settings.user = LeerValorIni(settingsFile_, section, QStringLiteral("Usuario"), QStringLiteral("root"));
    settings.password = LeerValorIni(settingsFile_, section, QStringLiteral("Contraseña"), QString());
    settings.tls = tlsModeFromText(LeerValorIni(settingsFile_, section, QStringLiteral("TLS"), QStringLiteral("preferido")));
    settings.caFile = LeerValorIni(settingsFile_, section, QStringLiteral("CA"), QString());
    dbConexion.open();
    tTabla.open();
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
        {&tTabla.tTablaficherodescripcion, Label1->text()},
        {&tTabla.tTablafechaalta, Label3->text()},
        {&tTabla.tTablaobservacion, Label4->text()},
        {&tTabla.tTablaficherorutafisica, UiTexts::attachmentAsNamed()},
    };
    QStringList names;
    for (const auto& [field, label] : shown)
        if (fieldNames.contains(field->fieldName(), Qt::CaseInsensitive))
            names << label;
    return dialogs_.confirmDefaultCancel(UiTexts::overwriteQuestion(names));
}

// ---- attachment commands --------------------------------------------------

void TformMenuPrincipal::editStep()
{
    if (!tTabla.isEditing())
        tTabla.edit();
}

void TformMenuPrincipal::bInsertarFicheroClick()
{
    editStep();
    const std::optional<QString> path = dialogs_.chooseFileToOpen();
    if (!path)
        return;
    attachFile(*path);
}

void TformMenuPrincipal::attachFile(const QString& path)
{
    // Read whole first: a failed read leaves content and path as they were.
    // A file the server would refuse is refused now, before it is read.
    const QByteArray content = AttachmentFile::read(path, dbConexion.maxAllowedPacket(), StoreErrors::valueTooLarge);
    tTabla.tTablaficherocontenido.setAsBytes(content);
    tTabla.tTablaficherorutafisica.setAsString(path);
}

void TformMenuPrincipal::FormDragDrop(const QList<QUrl>& urls)
{
    // What cannot be attached is refused before the edit step, so nothing changes.
    const QString path = singleDroppedFile(urls);
    editStep();
    attachFile(path);
}

void TformMenuPrincipal::bEliminarFicheroClick()
{
    editStep();
    tTabla.tTablaficherocontenido.clear();
    tTabla.tTablaficherorutafisica.setAsString(QString());
}

void TformMenuPrincipal::bDescargarFicheroClick()
{
    // Only the size is asked for now: the file itself is read from the server
    // once a target has been chosen, and held only while it is written.
    const qint64 size = attachmentSizeOrNotice();
    if (size == 0)
        return;
    const QString fileName = AttachmentFile::fileNamePart(tTabla.tTablaficherorutafisica.asString());
    const std::optional<QString> target = dialogs_.chooseFileToSave(fileName);
    if (!target)
        return;
    if (!downloadAttachment(this, tTabla.tTablaficherocontenido, size, *target))
        showNoAttachment();
}

void TformMenuPrincipal::bAbrirFicheroClick()
{
    const qint64 size = attachmentSizeOrNotice();
    if (size == 0)
        return;
    const QString fileName = safeFileName(tTabla.tTablaficherorutafisica.asString());
    const QString entryFolder = AttachmentOpening::entryFolder(tTabla.tTablacodigo.asString());
    QString copy;
    const auto store = [&](const QByteArray& content) {
        copy = AttachmentOpening::privateCopy(entryFolder, fileName, content);
    };
    if (!withAttachmentContent(this, tTabla.tTablaficherocontenido, size, store))
        return showNoAttachment();
    if (!desktopOpener(QUrl::fromLocalFile(copy)))
        throw UiTexts::noApplicationFor(fileName);
}

qint64 TformMenuPrincipal::attachmentSizeOrNotice()
{
    const qint64 size = tTabla.tTablaficherocontenido.dataSize();
    if (size == 0)
        showNoAttachment();
    return size;
}

void TformMenuPrincipal::showNoAttachment()
{
    dialogs_.showInformation(UiTexts::noAttachment());
}
