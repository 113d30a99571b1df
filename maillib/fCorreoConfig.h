#pragma once

#include <QDialog>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class TDravikMailing;

// The account dialog: edits the stored account, tests the typed values, exports and imports
// account files. Nothing is stored before "Aceptar": "Cancelar" leaves the store untouched,
// imported values included.
class TfrmCorreoConfig : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCorreoConfig(TDravikMailing &AOwner, QWidget *parent = nullptr);

    void Habilitar(bool AEnabled);
    // The values as typed, one per column of the account table.
    QVariantMap Valores() const;
    void MostrarValores(const QVariantMap &registro);

    // What the menu items do once a file is chosen.
    void Exportar(const QString &ruta);
    void Importar(const QString &ruta);

    void btnAceptarClick();
    void btnProbarClick();
    void mnExportarClick();
    void mnImportarClick();
    void lblBaseClick();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // The editable controls, in tab order; Habilitar switches them together.
    QList<QWidget *> Controles() const;

    TDravikMailing &FMailing;
    QLineEdit *txtNombre;
    QLineEdit *txtCorreo;
    QLineEdit *txtServidor;
    QLineEdit *txtPuerto;
    QLineEdit *txtUsuario;
    QLineEdit *txtClave;
    QCheckBox *dchAutenticacion;
    QComboBox *dlcCifrado;
    QPushButton *btnProbar;
    QToolButton *sbtOpciones;
    QMenu *ppOpciones;
    QPushButton *btnAceptar;
    QPushButton *btnCancelar;
    QLabel *lblBase;
    QProgressBar *aciMsg;
    QString m_rutaExportar; // the name chosen at the last export from this window
    // The choice table's current row: the entry the list showed last, its first row
    // ("Ninguno") until it showed one.
    int m_filaCifrado = 0;
};
