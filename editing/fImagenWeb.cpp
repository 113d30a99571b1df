#include "fImagenWeb.h"

#include "http/HttpClient.h"
#include "uFuncionesXE.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

Http::Result descargar(const QString &url, std::shared_ptr<std::atomic<bool>> cancelar)
{
    Http::Request pedido;
    pedido.url = url;
    pedido.maxRedirects = 5;
    pedido.accept = "image/*";
    pedido.connectTimeoutSeconds = TfrmImagenWeb::SegundosConexion;
    pedido.stallTimeoutSeconds = TfrmImagenWeb::SegundosSinDatos;
    pedido.maxBytes = TfrmImagenWeb::MaximoBytes;
    pedido.progress = [cancelar](qint64, qint64) { return !cancelar->load(); };
    Http::Client cliente;
    return cliente.get(pedido);
}

} // namespace

TfrmImagenWeb::TfrmImagenWeb(QWidget *owner)
    : QDialog(owner)
    , bedURL(new QLineEdit(this))
    , web(new QLabel)
    , FMarco(new QScrollArea(this))
    , lblMsg(new QLabel(this))
    , btnAceptar(new QPushButton(QStringLiteral("Aceptar"), this))
    , btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
    , FCancelar(std::make_shared<std::atomic<bool>>(false))
{
    setObjectName(QStringLiteral("frmImagenWeb"));
    setWindowTitle(QStringLiteral("Imagen desde Internet"));
    FondoBlanco(this);

    bedURL->setObjectName(QStringLiteral("bedURL"));
    bedURL->setPlaceholderText(QStringLiteral("URL de la imagen"));
    auto *btnPegar = new QPushButton(QStringLiteral("Pegar"), this);
    btnPegar->setObjectName(QStringLiteral("btnPegar"));
    btnPegar->setToolTip(QStringLiteral("Pegar"));
    btnPegar->setAutoDefault(false);
    auto *btnVer = new QPushButton(QStringLiteral("Ver"), this);
    btnVer->setObjectName(QStringLiteral("btnVer"));
    btnVer->setToolTip(QStringLiteral("Mostrar imagen"));
    btnVer->setAutoDefault(false);
    web->setObjectName(QStringLiteral("web"));
    web->setAlignment(Qt::AlignCenter);
    FMarco->setObjectName(QStringLiteral("webMarco"));
    FMarco->setWidget(web);
    FMarco->setWidgetResizable(true);
    FMarco->setAlignment(Qt::AlignCenter);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    lblMsg->setTextFormat(Qt::PlainText);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnAceptar->setEnabled(false);
    btnAceptar->setAutoDefault(false);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    auto *raiz = new QVBoxLayout(this);
    auto *fila = new QHBoxLayout;
    fila->addWidget(bedURL, 1);
    fila->addWidget(btnPegar);
    fila->addWidget(btnVer);
    raiz->addLayout(fila);
    raiz->addWidget(FMarco, 1);
    raiz->addWidget(lblMsg);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btnAceptar);
    botones->addWidget(btnCancelar);
    raiz->addLayout(botones);
    resize(704, 481);

    connect(btnPegar, &QPushButton::clicked, this, [this] { bedURLPropertiesButtonClick(0); });
    connect(btnVer, &QPushButton::clicked, this, [this] { bedURLPropertiesButtonClick(1); });
    // Enter in the box is its default button.
    connect(bedURL, &QLineEdit::returnPressed, this, [this] { bedURLPropertiesButtonClick(1); });
    connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(&FDescarga, &QFutureWatcher<Http::Result>::finished, this, &TfrmImagenWeb::Terminado);
}

TfrmImagenWeb::~TfrmImagenWeb()
{
    // A download still running stops at its next progress call; nobody waits for it.
    FCancelar->store(true);
    FDescarga.disconnect(this);
}

QString TfrmImagenWeb::URL() const
{
    return bedURL->text();
}

void TfrmImagenWeb::setURL(const QString &url)
{
    bedURL->setText(url);
    MostrarImagen();
}

void TfrmImagenWeb::bedURLPropertiesButtonClick(int boton)
{
    if (boton == 0) // paste, then show
        bedURL->setText(QGuiApplication::clipboard()->text().trimmed());
    MostrarImagen();
}

void TfrmImagenWeb::MostrarImagen()
{
    // A newer request replaces the one running: that one is told to stop and its answer dropped.
    FCancelar->store(true);
    FCancelar = std::make_shared<std::atomic<bool>>(false);
    FDescarga.setFuture(QtConcurrent::run(descargar, bedURL->text().trimmed(), FCancelar));
    lblMsg->clear(); // what an earlier load said is not about this one
    // As in a browser, the address may be taken while its picture is on its way; a failed
    // load takes that back.
    btnAceptar->setEnabled(true);
}

void TfrmImagenWeb::Terminado()
{
    const Http::Result resultado = FDescarga.result();
    if (resultado.error == Http::Result::Error::InvalidRequest) {
        // Never asked for (only http and https are fetched): nothing to show, but no failed
        // load either; the address may still be taken and the caller judges it.
        QApplication::beep();
        lblMsg->setText(QStringLiteral("Ocurrió un problema al cargar la imagen: %1").arg(resultado.message));
        web->clear();
        emit vistaTerminada();
        return;
    }
    QImage imagen;
    QString error;
    if (resultado.ok() && !imagen.loadFromData(resultado.body))
        error = QStringLiteral("la respuesta no es una imagen");
    else if (!resultado.ok())
        error = resultado.error == Http::Result::Error::HttpStatus ? QString::number(resultado.status) : resultado.message;
    if (error.isEmpty()) {
        web->setPixmap(QPixmap::fromImage(imagen));
    } else {
        lblMsg->setText(QStringLiteral("Error al cargar la imagen: %1").arg(error));
        web->clear();
        btnAceptar->setEnabled(false);
    }
    emit vistaTerminada();
}
