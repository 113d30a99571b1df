/*
 * Drives an import from one modal dialog: a path typed or browsed to fills the sheet list,
 * choosing a sheet fills and maps the grid, and the button copies the rows. The work is done by
 * TdmImportar; this dialog calls it in that order and turns its exceptions into messages. The grid
 * edits the shared mapping model directly, and the model's dataChanged signal enables the import
 * button. FImportando guards the copy, because setPos processes events while rows are still being
 * written. FLibroAbierto keeps the same path from being opened again when its box loses focus.
 */
#include "fImportar.h"

#include "dImportar.h"
#include "dBase.h"
#include "db/DbError.h"
#include "sheet/Workbook.h"
#include "uCursorAplicacion.h"
#include "uFormato.h"
#include "uGral.h"
#include "uMyMessage.h"
#include "uFuncionesXE.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// The sheet's column names as the choices of the grid's "Columna de Excel" cells; the empty
// choice unmaps the row.
class TDelegadoCampoExcel : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Reaches editors created from now on; a combo already open keeps the list it was built with.
    void setCampos(const QStringList &campos) { m_campos = campos; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->addItem(QString());
        combo->addItems(m_campos);
        // Writes the choice to the model as soon as it is picked; otherwise it would wait until
        // the editor loses focus. The cast is needed because createEditor is const and the signal
        // is not.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            emit const_cast<TDelegadoCampoExcel *>(this)->commitData(combo);
        });
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // findText gives -1 for a name the sheet does not have; the floor of 0 then selects the
        // empty choice.
        combo->setCurrentIndex(std::max(0, combo->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Goes through TMapeoImportar::setData, so the row's tick follows the choice.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList m_campos;
};

namespace {

// Says so inside the grid when the mapping table has no rows.
class TGrillaMapeo : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        if (model() && model()->rowCount() == 0) {
            QPainter pintor(viewport());
            pintor.setPen(palette().color(QPalette::PlaceholderText));
            pintor.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("No hay columnas definidas"));
        }
    }
};

// Least time between two repaints during the copy. Repainting for each row would slow down a large
// import.
constexpr int RepintarCadaMs = 50;

} // namespace

TfrmImportar::TfrmImportar(TdmImportar *dmImportar, QWidget *parent)
    : QDialog(parent)
    , FdmImportar(dmImportar)
    , bedLibro(new QLineEdit(this))
    , btnExaminar(new QToolButton(this))
    , cmbLibro(new QComboBox(this))
    , grdExcel(new TGrillaMapeo(this))
    , FDelegado(new TDelegadoCampoExcel(this))
    , pbrExcel(new QProgressBar(this))
    , lblMsg(new QLabel(this))
    , chkMostrarLog(new QCheckBox(QStringLiteral("Mostrar Log al terminar la importación"), this))
    , btnGuardar(new QPushButton(QStringLiteral("Importar"), this))
    , btnCancelar(new QPushButton(QStringLiteral("Cerrar"), this))
{
    setObjectName(QStringLiteral("frmImportar"));
    setWindowTitle(QStringLiteral("Importar desde Libro de Microsoft Excel"));
    FondoBlanco(this);

    bedLibro->setObjectName(QStringLiteral("bedLibro"));
    bedLibro->setPlaceholderText(QStringLiteral("Examine por un libro de Microsoft Excel"));
    btnExaminar->setObjectName(QStringLiteral("btnExaminar"));
    btnExaminar->setText(QStringLiteral("…"));
    btnExaminar->setToolTip(QStringLiteral("Examinar"));
    cmbLibro->setObjectName(QStringLiteral("cmbLibro"));
    cmbLibro->setPlaceholderText(QStringLiteral("Seleccione la hoja del libro de Microsoft Excel"));
    cmbLibro->setEnabled(false);

    grdExcel->setObjectName(QStringLiteral("grdExcel"));
    // The model comes before the column settings below: hiding and sizing act on header sections,
    // which exist only once there is a model.
    grdExcel->setModel(FdmImportar->memImportar());
    grdExcel->setItemDelegateForColumn(TMapeoImportar::CampoExcel, FDelegado);
    grdExcel->setColumnHidden(TMapeoImportar::CampoDirectorio, true);
    grdExcel->setColumnWidth(TMapeoImportar::Usar, 30);
    grdExcel->setColumnWidth(TMapeoImportar::CampoMostrar, 150);
    grdExcel->setColumnWidth(TMapeoImportar::CampoExcel, 150);
    grdExcel->horizontalHeader()->setSectionsMovable(false);
    grdExcel->horizontalHeader()->setStretchLastSection(true);
    grdExcel->verticalHeader()->hide();
    grdExcel->verticalHeader()->setDefaultSectionSize(grdExcel->fontMetrics().height() + 8);
    grdExcel->setSortingEnabled(false);
    grdExcel->setSelectionMode(QAbstractItemView::SingleSelection);
    // With CurrentChanged, making a CampoExcel cell current is enough to open its combo. Code
    // below uses setCurrentIndex for this, and an invalid index to close the editor.
    grdExcel->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    // Stays disabled until a sheet with columns has been opened.
    grdExcel->setEnabled(false);
    grdExcel->setMinimumHeight(320);
    // The three columns side by side, without sideways scrolling.
    grdExcel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdExcel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for 30 + 150 + 190 = 370 pixels of columns plus the scroll bar and the frame. The last
    // visible column starts at 150 and stretches over the rest. The vertical bar is always shown,
    // so its width can be counted on.
    grdExcel->setMinimumWidth(30 + 150 + 190 + grdExcel->verticalScrollBar()->sizeHint().width() + 2 * grdExcel->frameWidth());

    pbrExcel->setObjectName(QStringLiteral("pbrExcel"));
    pbrExcel->setRange(0, 100);
    pbrExcel->setValue(0);
    pbrExcel->setTextVisible(true);
    pbrExcel->setAlignment(Qt::AlignCenter);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    lblMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // As wide as the dialog, never wider: the text wraps instead.
    lblMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblMsg->hide();
    chkMostrarLog->setObjectName(QStringLiteral("chkMostrarLog"));
    btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    btnGuardar->setEnabled(false);
    // Without this, Enter in the path box could also press a button of the dialog; now it only
    // finishes the editing.
    btnGuardar->setAutoDefault(false);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    auto *raiz = new QVBoxLayout(this);
    auto *libro = new QHBoxLayout;
    libro->addWidget(bedLibro, 1);
    libro->addWidget(btnExaminar);
    raiz->addLayout(libro);
    raiz->addWidget(cmbLibro);
    raiz->addWidget(grdExcel, 1);
    raiz->addWidget(pbrExcel);
    raiz->addWidget(lblMsg);
    raiz->addWidget(chkMostrarLog);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btnGuardar);
    botones->addWidget(btnCancelar);
    raiz->addLayout(botones);
    raiz->setSizeConstraint(QLayout::SetFixedSize); // not resizable

    setMsg(QString());
    connect(btnExaminar, &QToolButton::clicked, this, &TfrmImportar::bedLibroPropertiesButtonClick);
    connect(bedLibro, &QLineEdit::editingFinished, this, &TfrmImportar::bedLibroPropertiesValidate);
    connect(cmbLibro, &QComboBox::currentIndexChanged, this, &TfrmImportar::cmbLibroPropertiesChange);
    // Both edits in the grid and mappings set by code arrive here, so choosing a sheet is enough
    // to enable the import button.
    connect(FdmImportar->memImportar(), &QAbstractItemModel::dataChanged, this,
            &TfrmImportar::grdExcelDBTVDataControllerDataChanged);
    connect(chkMostrarLog, &QCheckBox::toggled, this, &TfrmImportar::chkMostrarLogClick);
    connect(btnGuardar, &QPushButton::clicked, this, &TfrmImportar::btnGuardarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmImportar::reject);
}

// The text must leave a margin of four average characters in the bar: with a bar 400 pixels wide
// and characters of 7, up to 372 fit. The label is hidden whenever the bar holds the text, so one
// message is never shown twice.
void TfrmImportar::setMsg(const QString &msg)
{
    FMsg = msg;
    const QFontMetrics metrica = pbrExcel->fontMetrics();
    const bool cabe = metrica.horizontalAdvance(msg) <= pbrExcel->width() - 4 * metrica.averageCharWidth();
    pbrExcel->setFormat(cabe ? QString(msg).replace(u'%', QStringLiteral("%%")) : QString());
    lblMsg->setText(cabe ? QString() : msg);
    lblMsg->setVisible(!cabe);
}

void TfrmImportar::setPos(int pos)
{
    FPos = pos;
    const qint64 total = FdmImportar->RecordCount();
    // Row 250 of 1000 gives 25. The product is made in 64 bits so that large row counts do not
    // overflow, and the result stops at 100. With no known total the bar stays at half.
    pbrExcel->setValue(total > 0 ? int(std::min<qint64>(100, qint64(pos) * 100 / total)) : 50);
    // An invalid timer means the first call of a copy, which repaints at once. Events processed
    // here can reach this dialog's slots in the middle of the copy, which is why they test
    // FImportando.
    if (!FRepintado.isValid() || FRepintado.elapsed() >= RepintarCadaMs) {
        setMsg(Formato(QStringLiteral("Copiando %.0n de %.0n"), {double(pos), double(total)}));
        QApplication::processEvents();
        FRepintado.restart();
    }
}

// Esc and the window's close box arrive here as well as the Cerrar button, so this one test keeps
// the dialog open during the copy. accept does not pass through here.
void TfrmImportar::reject()
{
    if (!FImportando) // the copy runs to its end or to its failure
        QDialog::reject();
}

bool TfrmImportar::AbrirLibro()
{
    const CursorTemporal ocupado;
    // Filling the list moves its current index, and the signal would open a sheet nobody chose.
    const QSignalBlocker bloqueo(cmbLibro);
    cmbLibro->clear();
    // Emptied before the attempt, so after a failure the same path is tried again the next time
    // the box is left.
    FLibroAbierto.clear();
    if (!FdmImportar->AbrirExcel(bedLibro->text()))
        return false;
    QStringList hojas;
    const bool hay = FdmImportar->ObtenerHojasExcel(hojas);
    cmbLibro->addItems(hojas);
    // No sheet is preselected: the placeholder shows and the user has to choose.
    cmbLibro->setCurrentIndex(-1);
    FLibroAbierto = bedLibro->text();
    return hay;
}

// The box names a workbook, browsed to or typed: its sheets are listed.
void TfrmImportar::LibroElegido()
{
    try {
        if (AbrirLibro())
            setMsg(QStringLiteral("Seleccione la hoja del Libro de Microsoft Excel"));
        else
            setMsg(QStringLiteral("Error: %1").arg(QStringLiteral("el archivo no es un libro de Microsoft Excel (.xlsx o .xls).")));
    } catch (const Sheet::Error &e) {
        setMsg(QStringLiteral("Error: %1").arg(e.message()));
    }
    // After a failed open the list is empty, so it ends up disabled whatever the path names.
    cmbLibro->setEnabled(QFileInfo(bedLibro->text()).isFile() && cmbLibro->count() > 0);
    if (cmbLibro->isEnabled())
        cmbLibro->setFocus();
}

void TfrmImportar::bedLibroPropertiesButtonClick()
{
    QFileDialog fodExcel(this, windowTitle());
    fodExcel.setObjectName(QStringLiteral("fodExcel"));
    // Browsing offers ".xlsx" only; a ".xls" path can still be typed into the box.
    fodExcel.setNameFilter(QStringLiteral("Libro de Microsoft Excel (*.xlsx)"));
    fodExcel.setDefaultSuffix(QStringLiteral("xlsx"));
    fodExcel.setFileMode(QFileDialog::ExistingFile);
    fodExcel.setAcceptMode(QFileDialog::AcceptOpen);
    if (fodExcel.exec() != QDialog::Accepted || fodExcel.selectedFiles().isEmpty())
        return;
    bedLibro->setText(fodExcel.selectedFiles().constFirst());
    // setText does not emit editingFinished, so the workbook is opened from here.
    LibroElegido();
}

void TfrmImportar::bedLibroPropertiesValidate()
{
    // While rows are copied the workbook stays as it is.
    if (FImportando || (bedLibro->text() == FLibroAbierto && !FLibroAbierto.isEmpty()))
        return;
    LibroElegido();
}

void TfrmImportar::cmbLibroPropertiesChange(int indice)
{
    // An index of -1 means no sheet is selected, so there is nothing to open.
    if (indice < 0 || FImportando)
        return;
    const CursorTemporal ocupado;
    try {
        QStringList campos;
        if (FdmImportar->AbrirHojaExcel(cmbLibro->currentText()) && FdmImportar->ObtenerCamposHojaExcel(campos)) {
            // Before AsignarCamposIguales, which makes a cell current and so may open a combo
            // built from this list.
            FDelegado->setCampos(campos);
            setMsg(QStringLiteral("Haga clic en Importar para iniciar ->"));
            grdExcel->setEnabled(true);
            AsignarCamposIguales();
        } else {
            FDelegado->setCampos({});
            setMsg(QStringLiteral("Error: %1").arg(QStringLiteral("la hoja no tiene columnas.")));
        }
    } catch (const Sheet::Error &e) {
        setMsg(QStringLiteral("Error: %1").arg(e.message()));
        try {
            // Reopening lists the sheets afresh with none selected. It sets no message, so the
            // sheet's error stays visible unless the reopening throws too; then the newer error
            // replaces it and the focus returns to the path.
            AbrirLibro();
        } catch (const Sheet::Error &otro) {
            setMsg(QStringLiteral("Error: %1").arg(otro.message()));
            bedLibro->setFocus();
        }
    }
}

void TfrmImportar::AsignarCamposIguales()
{
    TMapeoImportar *mapeo = FdmImportar->memImportar();
    QStringList campos;
    FdmImportar->ObtenerCamposHojaExcel(campos);
    // A mapping made for another sheet does not carry over.
    for (int i = 0; i < mapeo->rowCount(); ++i)
        mapeo->setCampoExcel(i, QString());
    mapeo->AsignarCamposIguales(campos);
    grdExcel->setCurrentIndex(mapeo->index(0, TMapeoImportar::CampoExcel));
}

// The log checkbox is left out on purpose of the list: it can be toggled during the copy, and its
// value is read only afterwards.
void TfrmImportar::HabilitarControles(bool habilitar)
{
    for (QWidget *control : std::initializer_list<QWidget *>{bedLibro, btnExaminar, cmbLibro, grdExcel, btnGuardar,
                                                             btnCancelar})
        control->setEnabled(habilitar);
}

void TfrmImportar::grdExcelDBTVDataControllerDataChanged()
{
    if (!FImportando)
        btnGuardar->setEnabled(true);
}

void TfrmImportar::chkMostrarLogClick()
{
    FMostrarLog = chkMostrarLog->isChecked();
}

void TfrmImportar::btnGuardarClick()
{
    // Pending choice of an open cell editor first.
    grdExcel->setCurrentIndex(QModelIndex());
    // Set after the editor is closed, so the pending choice is still handled as an ordinary edit,
    // and before the controls are disabled and the first events are processed.
    FImportando = true;
    HabilitarControles(false);
    const CursorTemporal ocupado;
    // Runs on every way out, after the messages and accept below, and before the cursor is
    // restored, since locals are destroyed in reverse order.
    const auto alFinal = qScopeGuard([this] {
        FImportando = false;
        HabilitarControles(true);
        grdExcel->setCurrentIndex(FdmImportar->memImportar()->index(0, TMapeoImportar::CampoExcel));
    });
    setMax(int(FdmImportar->RecordCount()));
    // Makes the first setPos of this copy repaint at once, even right after an earlier attempt.
    FRepintado.invalidate();
    QString error;
    try {
        // Terminada runs only if ImportarFilas returns. The exceptions caught below come with
        // nothing written, which the message to the user states.
        Terminada(FdmImportar->ImportarFilas([this](int copiadas) { setPos(copiadas); }));
    } catch (const EImportacion &e) {
        error = e.Mensaje();
    } catch (const Sheet::Error &e) {
        error = e.message();
    } catch (const Db::Error &e) {
        error = e.message();
    }
    if (!error.isEmpty()) {
        setMsg(QStringLiteral("Error: %1").arg(error));
        FdmImportar->Importador()->Owner()->msg()->ShowMsgError(
            error + QStringLiteral("\n\nNo se importó ninguna fila."), windowTitle());
    }
    if (FMostrarLog)
        QDesktopServices::openUrl(QUrl::fromLocalFile(FdmImportar->ArchivoBitacora()));
    // After an error the dialog stays open with its mapping, so the user can correct it and try
    // again.
    if (error.isEmpty())
        accept();
}

// Says how many rows went in and how many to the log, as the log's summary does.
void TfrmImportar::Terminada(const TResumenImportacion &resumen)
{
    const QString texto = QStringLiteral("Importación terminada: %1.").arg(resumen.Texto());
    setMsg(texto);
    QString detalle;
    if (resumen.conErrores > 0) {
        // Chooses the text first and fills in the path afterwards, since both variants have one
        // "%1" for it. With no failed rows the detail stays empty and the icon is the informative
        // one.
        detalle = resumen.bitacora
            ? QStringLiteral("\n\nLas filas no importadas están en la bitácora, con la fila, la columna y el motivo:\n%1")
            : QStringLiteral("\n\nNo se pudo escribir la bitácora \"%1\": las filas no importadas no quedaron anotadas.");
        detalle = detalle.arg(QDir::toNativeSeparators(FdmImportar->ArchivoBitacora()));
    }
    FdmImportar->Importador()->Owner()->msg()->ShowMsg(
        texto + detalle, windowTitle(), MB::Ok | (resumen.conErrores > 0 ? MB::IconWarning : MB::IconInformation));
}
