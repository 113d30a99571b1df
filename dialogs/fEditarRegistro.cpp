/*
 * Builds the form for one company row and ties its controls to columns through FEnlace. The
 * constructor makes the controls for the names, rating and colour, then the eight tab pages; as
 * each control is tied, it shows its column's value, and later user changes go straight into the
 * row. The dialog therefore holds no copy of the data: Validar reads the row itself, and closing
 * neither posts nor cancels. The row has to be current before the dialog is built.
 */
#include "fEditarRegistro.h"

#include "dVelora01.h"
#include "db/DataSet.h"
#include "uCajaMensaje.h"
#include "uCalificacion.h"
#include "uEnlaceRegistro.h"
#include "uFuncionesXE.h"
#include "uMyMessage.h"
#include "uSelectorColor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Caption of the warnings from Validar; the window carries a title of its own.
const QString Titulo = QStringLiteral("Editar empresa");

// Fields stretch to the width of the page, except those given a fixed width, such as the postcode
// and the number of workers.
QFormLayout *formulario(QWidget *pagina)
{
    auto *f = new QFormLayout(pagina);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return f;
}

// Tab moves on to the next control instead of being typed into the text, so the keyboard can cross
// the whole form.
QPlainTextEdit *memo(const QString &nombre, int alto)
{
    auto *m = new QPlainTextEdit;
    m->setObjectName(nombre);
    m->setTabChangesFocus(true);
    m->setFixedHeight(alto);
    return m;
}

// The items go in here, ahead of the binding, because TEnlaceRegistro::Seleccion looks the stored
// value up among them.
QComboBox *lista(const QString &nombre, const QStringList &elementos)
{
    auto *c = new QComboBox;
    c->setObjectName(nombre);
    c->addItems(elementos);
    return c;
}

} // namespace

// FEnlace comes before the controls because Texto and the page builders use it. Values are read
// once, while this runs: moving the query to another row afterwards would leave the old values on
// screen while edits went to the new row.
TfrmEditarRegistro::TfrmEditarRegistro(TdmVelora01 &dm, QWidget *parent)
    : QDialog(parent)
    , FDm(dm)
    , FEnlace(new TEnlaceRegistro(*dm.fdqEmpresas(), this))
{
    setObjectName(QStringLiteral("frmEditarRegistro"));
    setWindowTitle(QStringLiteral("Editar registro"));
    FondoBlanco(this);

    dbtRazonSocial = Texto(QStringLiteral("dbtRazonSocial"), QStringLiteral("RAZON_SOCIAL"));
    dbtRazonComercial = Texto(QStringLiteral("dbtRazonComercial"), QStringLiteral("RAZON_COMERCIAL"));
    auto *dbtRowid = new QLineEdit;
    dbtRowid->setObjectName(QStringLiteral("dbtRowid"));
    dbtRowid->setFixedWidth(90);
    // Shown once and tied to no writer, so these two boxes never change the row.
    FEnlace->SoloLectura(dbtRowid, QStringLiteral("rowid"));
    auto *dbtOrigen = new QLineEdit;
    dbtOrigen->setObjectName(QStringLiteral("dbtOrigen"));
    FEnlace->SoloLectura(dbtOrigen, QStringLiteral("ORIGEN"));
    QLineEdit *dbtRFC = Texto(QStringLiteral("dbtRFC"), QStringLiteral("RFC"));
    dbtRFC->setFixedWidth(170);

    auto *drcCalificacion = new TCalificacion;
    drcCalificacion->setObjectName(QStringLiteral("drcCalificacion"));
    // Otro shows the stored value at once and returns the function that writes the column.
    // setValor emits no Cambiado, so showing the rating writes nothing back.
    const auto calificar = FEnlace->Otro(QStringLiteral("Calificacion"), [drcCalificacion](const QVariant &v) {
        drcCalificacion->setValor(v.toInt());
    });
    // No stars is stored as null rather than 0: a click on star 3 writes 3, and a second click on
    // it clears the rating and writes null.
    connect(drcCalificacion, &TCalificacion::Cambiado, this, [calificar](int valor) {
        calificar(valor == 0 ? QVariant() : QVariant(valor));
    });
    auto *dccColor = new TSelectorColor;
    dccColor->setObjectName(QStringLiteral("dccColor"));
    dccColor->setFixedWidth(90);
    // The colour travels as text in both directions. An empty text becomes null only if the column
    // was null when the dialog opened; see TEnlaceRegistro::Escribir.
    const auto colorear = FEnlace->Otro(QStringLiteral("Color"), [dccColor](const QVariant &v) {
        dccColor->setValor(v.toString());
    });
    connect(dccColor, &TSelectorColor::Elegido, this, [colorear](const QString &texto) { colorear(texto); });

    auto *arriba = new QGridLayout;
    arriba->setColumnStretch(1, 1);
    const auto etiqueta = [](const QString &texto, QWidget *control) {
        auto *l = new QLabel(texto);
        l->setBuddy(control);
        return l;
    };
    arriba->addWidget(etiqueta(QStringLiteral("Razón social:"), dbtRazonSocial), 0, 0, Qt::AlignRight);
    arriba->addWidget(dbtRazonSocial, 0, 1, 1, 4);
    arriba->addWidget(etiqueta(QStringLiteral("Razón comercial:"), dbtRazonComercial), 1, 0, Qt::AlignRight);
    arriba->addWidget(dbtRazonComercial, 1, 1, 1, 4);
    // The two read-only boxes share one grid cell; the stretch of 1 gives the spare width to
    // dbtOrigen, as dbtRowid is fixed.
    auto *filaId = new QHBoxLayout;
    filaId->addWidget(dbtRowid);
    filaId->addWidget(dbtOrigen, 1);
    arriba->addWidget(etiqueta(QStringLiteral("ID:"), dbtRowid), 2, 0, Qt::AlignRight);
    arriba->addLayout(filaId, 2, 1);
    arriba->addWidget(etiqueta(QStringLiteral("RFC:"), dbtRFC), 2, 2, Qt::AlignRight);
    arriba->addWidget(dbtRFC, 2, 3, 1, 2);
    arriba->addWidget(etiqueta(QStringLiteral("Calificación:"), drcCalificacion), 3, 0, Qt::AlignRight);
    arriba->addWidget(drcCalificacion, 3, 1, Qt::AlignLeft);
    arriba->addWidget(etiqueta(QStringLiteral("Color:"), dccColor), 3, 2, Qt::AlignRight);
    arriba->addWidget(dccColor, 3, 3, Qt::AlignLeft);

    pclEditar = new QTabWidget;
    pclEditar->setObjectName(QStringLiteral("pclEditar"));
    pclEditar->addTab(PaginaGeneral(), QStringLiteral("General"));
    pclEditar->addTab(PaginaEspecifica(), QStringLiteral("Específica"));
    // The numbers 1 to 6 are also the digits at the end of the EJECUTIVO_ columns, so they cannot
    // be shifted to start at 0.
    for (int n = 1; n <= 6; ++n)
        pclEditar->addTab(PaginaPersona(n), QStringLiteral("Persona %1").arg(n));
    pclEditar->setCurrentIndex(0);
    pclEditar->setUsesScrollButtons(false); // every page's tab in sight

    btnGuardar = new QPushButton(QStringLiteral("Guardar"));
    btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    // Enter in a one-line box triggers this button, and so the check in Validar.
    btnGuardar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnGuardar, &QPushButton::clicked, this, &TfrmEditarRegistro::btnGuardarClick);
    // Cancelling restores nothing here: what was typed is already in the row, and it is up to the
    // caller to cancel the edit.
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btnGuardar);
    botones->addWidget(btnCancelar);

    // The controls above were made without a parent. Adding their layouts to this one, which
    // belongs to the dialog, makes the dialog own them and delete them.
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addWidget(pclEditar);
    todo->addLayout(botones);
    todo->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    // Comes last, once the box is part of the dialog; Qt remembers it as the widget to focus when
    // the window is shown.
    dbtRazonSocial->setFocus();
}

// Makes a one-line box, limits it to the column's width and ties it to the column. The box has no
// parent yet, so the caller must put it into a layout, which leads to its owner.
QLineEdit *TfrmEditarRegistro::Texto(const QString &nombre, const QString &columna)
{
    auto *editor = new QLineEdit;
    editor->setObjectName(nombre);
    FEnlace->Texto(editor, columna, TdmVelora01::Ancho(columna));
    return editor;
}

// Builds the address and contact page. The page has no parent until addTab takes it, and its form
// layout takes the boxes as the rows are added.
QWidget *TfrmEditarRegistro::PaginaGeneral()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tabGeneral"));
    QFormLayout *f = formulario(pagina);
    f->addRow(QStringLiteral("Dirección:"), Texto(QStringLiteral("dbtDireccion"), QStringLiteral("DIRECCION")));
    f->addRow(QStringLiteral("Colonia:"), Texto(QStringLiteral("dbtColonia"), QStringLiteral("COLONIA")));
    f->addRow(QStringLiteral("Ciudad Municipio:"), Texto(QStringLiteral("dbtMunicipio"), QStringLiteral("CIUDAD_MUNICIPIO")));
    f->addRow(QStringLiteral("Estado:"), Texto(QStringLiteral("dbtEstado"), QStringLiteral("ESTADO")));
    QLineEdit *cp = Texto(QStringLiteral("dbtCP"), QStringLiteral("CP"));
    cp->setFixedWidth(90);
    f->addRow(QStringLiteral("CP:"), cp);
    f->addRow(QStringLiteral("Teléfono (s):"), Texto(QStringLiteral("dbtTelefonos"), QStringLiteral("TELEFONOS")));
    QLineEdit *whatsApp = Texto(QStringLiteral("dbtWhastApp"), QStringLiteral("WHATSAPP"));
    whatsApp->setFixedWidth(140);
    f->addRow(QStringLiteral("WhatsApp:"), whatsApp);
    f->addRow(QStringLiteral("Redes sociales:"), Texto(QStringLiteral("dbtRedesSociales"), QStringLiteral("REDES_SOCIALES")));
    f->addRow(QStringLiteral("Página web:"), Texto(QStringLiteral("dbtPaginaWeb"), QStringLiteral("URL")));
    QPlainTextEdit *observaciones = memo(QStringLiteral("dmmObservaciones"), 70);
    // A QPlainTextEdit has no length limit of its own, so the column's width goes to the binding,
    // which cuts longer text.
    FEnlace->TextoLargo(observaciones, QStringLiteral("OBSERVACIONES"), TdmVelora01::Ancho(QStringLiteral("OBSERVACIONES")));
    f->addRow(QStringLiteral("Observaciones:"), observaciones);
    return pagina;
}

// Builds the page on the company's trade, size and other details. Ranges and list items are set
// before each binding, because the binding shows the stored value at once and needs them in place.
QWidget *TfrmEditarRegistro::PaginaEspecifica()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tabEspecifica"));
    QFormLayout *f = formulario(pagina);

    QStringList ramos;
    // The rows are read by index, which leaves the table's current row alone. A closed table gives
    // an empty list; the company's own value still appears, because Seleccion adds a value it does
    // not find.
    Db::DataSet *tabla = FDm.Ramos();
    for (int i = 0; tabla->isOpen() && i < tabla->recordCount(); ++i)
        ramos << tabla->recordAt(i).text(QStringLiteral("RAMO"));
    QComboBox *dlcRamo = lista(QStringLiteral("dlcRamo"), ramos);
    FEnlace->Seleccion(dlcRamo, QStringLiteral("RAMO"));
    f->addRow(QStringLiteral("Ramo:"), dlcRamo);

    QPlainTextEdit *dmmGiro = memo(QStringLiteral("dmmGiro"), 46);
    FEnlace->TextoLargo(dmmGiro, QStringLiteral("GIRO"), TdmVelora01::Ancho(QStringLiteral("GIRO")));
    f->addRow(QStringLiteral("Giro:"), dmmGiro);

    // The three entries are only suggestions: Lista makes the box editable, so other text up to
    // the column's width can be stored.
    QComboBox *sector = lista(QStringLiteral("dcbSectorEmpresarial"),
                              {QStringLiteral("Comercio"), QStringLiteral("Industria"), QStringLiteral("Prestador de Servicios")});
    FEnlace->Lista(sector, QStringLiteral("SECTOR_EMPRESARIAL"), TdmVelora01::Ancho(QStringLiteral("SECTOR_EMPRESARIAL")));
    f->addRow(QStringLiteral("Sector empresarial:"), sector);
    f->addRow(QStringLiteral("Tipo de empresa:"), Texto(QStringLiteral("dbtTipoEmpresa"), QStringLiteral("TIPO_EMPRESA")));
    QComboBox *tamano = lista(QStringLiteral("dcbTamano"), {QStringLiteral("Micro"), QStringLiteral("Pequeña"),
                                                            QStringLiteral("Mediana"), QStringLiteral("Grande")});
    FEnlace->Lista(tamano, QStringLiteral("TAMAO_EMPRESA"), TdmVelora01::Ancho(QStringLiteral("TAMAO_EMPRESA")));
    f->addRow(QStringLiteral("Tamaño de empresa:"), tamano);

    auto *trabajadores = new QSpinBox;
    trabajadores->setObjectName(QStringLiteral("dseNumeroTrabajadores"));
    // The range has to precede Numero. With the spin box's default maximum of 99, a stored 250
    // would be shown as 99. The minimum is also what Numero turns into null.
    trabajadores->setRange(0, 99999); // 0 stands for an empty column
    trabajadores->setFixedWidth(110);
    FEnlace->Numero(trabajadores, QStringLiteral("NUMERO_TRABAJADORES"));
    f->addRow(QStringLiteral("Número de trabajadores:"), trabajadores);

    auto *importador = new QCheckBox(QStringLiteral("Importador"));
    importador->setObjectName(QStringLiteral("dchImportador"));
    FEnlace->Casilla(importador, QStringLiteral("IMPORTADOR"));
    auto *exportador = new QCheckBox(QStringLiteral("Exportador"));
    exportador->setObjectName(QStringLiteral("dchExportador"));
    FEnlace->Casilla(exportador, QStringLiteral("EXPORTADOR"));
    auto *casillas = new QHBoxLayout;
    casillas->addWidget(importador);
    casillas->addWidget(exportador);
    casillas->addStretch();
    f->addRow(QString(), casillas);

    auto *fecha = new QDateEdit;
    fecha->setObjectName(QStringLiteral("datFechaActualizacion"));
    fecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    fecha->setCalendarPopup(true);
    // Set before Fecha, which shows this date for a null column and writes null when it is chosen.
    // Under Qt's own default minimum, an empty column would appear as a different date.
    fecha->setMinimumDate(QDate(1899, 12, 30)); // the empty date
    fecha->setFixedWidth(130);
    FEnlace->Fecha(fecha, QStringLiteral("FECHA_ACTUALIZACION"));
    f->addRow(QStringLiteral("Fecha de actualización:"), fecha);

    QPlainTextEdit *proporciono = memo(QStringLiteral("dmmProporcionoInformacion"), 46);
    FEnlace->TextoLargo(proporciono, QStringLiteral("CONTACTO_INFORMACION"),
                        TdmVelora01::Ancho(QStringLiteral("CONTACTO_INFORMACION")));
    f->addRow(QStringLiteral("Proporcionó información:"), proporciono);
    return pagina;
}

// Builds the page of person n, which must be 1 to 6: the table of check box names below is indexed
// with n - 1. The columns end in the digit for all six persons, while some control names leave it
// out for the first.
QWidget *TfrmEditarRegistro::PaginaPersona(int n)
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tabEjecutivo%1").arg(n));
    QFormLayout *f = formulario(pagina);
    const QString d = QString::number(n);
    // The first person's controls carry no digit, as they always have.
    const QString sufijo = n == 1 ? QString() : d;
    // The title box keeps its digit even for person 1: "dbtTitulo1", next to "dbtNombre" for the
    // same person's name.
    QLineEdit *titulo = Texto(QStringLiteral("dbtTitulo") + d, QStringLiteral("EJECUTIVO_TITULO_") + d);
    titulo->setFixedWidth(140);
    f->addRow(n == 6 ? QStringLiteral("Titulo:") : QStringLiteral("Título:"), titulo);
    f->addRow(QStringLiteral("Nombre (s):"), Texto(QStringLiteral("dbtNombre") + sufijo, QStringLiteral("EJECUTIVO_NOMBRE_") + d));
    f->addRow(QStringLiteral("Apellido (s):"),
              Texto(QStringLiteral("dbtApellidos") + sufijo, QStringLiteral("EJECUTIVO_APELLIDO_") + d));
    f->addRow(QStringLiteral("Puesto:"), Texto(QStringLiteral("dbtPuesto") + sufijo, QStringLiteral("EJECUTIVO_PUESTO_") + d));
    f->addRow(QStringLiteral("EMail:"), Texto(QStringLiteral("dbtEMail") + sufijo, QStringLiteral("EJECUTIVO_EMAIL_") + d));
    // These object names follow no single pattern, so they are listed instead of built from n; n =
    // 4 takes "dchEMailStatus4".
    static const char *const casillas[] = {"dchMailStatus1", "dchMailStatus2", "dchMailStatus3",
                                           "dchEMailStatus4", "dchEMailStatus5", "dchEMail6"};
    auto *permitir = new QCheckBox(QStringLiteral("Permitir enviar correo"));
    permitir->setObjectName(QLatin1String(casillas[n - 1]));
    FEnlace->Casilla(permitir, QStringLiteral("EJECUTIVO_EMAIL_STATUS_") + d);
    f->addRow(QString(), permitir);
    return pagina;
}

// Checks the row and not the boxes, which gives the same answer because each keystroke is written
// to the row as it is typed. Only a text of length zero counts as missing.
bool TfrmEditarRegistro::Validar()
{
    const Db::DataSet &empresa = *FDm.fdqEmpresas();
    // The order of the entries decides which message comes first when both names are missing. Each
    // entry carries the box to focus, so the user lands on the gap.
    const struct
    {
        const char *columna;
        QString mensaje;
        QLineEdit *editor;
    } requeridos[] = {{"RAZON_SOCIAL", QStringLiteral("Falta al razón social"), dbtRazonSocial},
                      {"RAZON_COMERCIAL", QStringLiteral("Falta al razón comercial"), dbtRazonComercial}};
    for (const auto &r : requeridos) {
        if (empresa.text(QLatin1String(r.columna)).isEmpty()) {
            FDm.msg()->ShowMsg(r.mensaje, Titulo, MB::Ok | MB::IconWarning);
            r.editor->setFocus();
            return false;
        }
    }
    return true;
}

// After a failed check the dialog stays open. accept only closes it with a positive result;
// posting the row is left to the caller.
void TfrmEditarRegistro::btnGuardarClick()
{
    if (Validar())
        accept();
}
