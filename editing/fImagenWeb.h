#pragma once

#include <QDialog>
#include <QFutureWatcher>

#include <atomic>
#include <memory>

#include "http/HttpTypes.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// Lets the user type or paste the address of a picture on the web and see it before it is
// taken. The picture is downloaded on a worker thread (verified TLS, time-outs, a size cap),
// so the window stays responsive; nothing but http and https is asked for. Any address may be
// taken unless its preview failed: the caller decides what it accepts.
class TfrmImagenWeb : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImagenWeb(QWidget *owner = nullptr);
    ~TfrmImagenWeb() override;

    QString URL() const;
    // Sets the address and previews it at once.
    void setURL(const QString &url);

    // Limits of one preview download.
    static constexpr qint64 MaximoBytes = 20 * 1024 * 1024;
    static constexpr int SegundosConexion = 15;
    static constexpr int SegundosSinDatos = 20;

signals:
    // A preview finished, shown or failed (tests wait on it).
    void vistaTerminada();

private:
    void bedURLPropertiesButtonClick(int boton);
    void MostrarImagen();
    void Terminado();

    QLineEdit *bedURL;
    QLabel *web;
    QScrollArea *FMarco;
    QLabel *lblMsg;
    QPushButton *btnAceptar;
    QPushButton *btnCancelar;
    QFutureWatcher<Http::Result> FDescarga;
    std::shared_ptr<std::atomic<bool>> FCancelar;
};
