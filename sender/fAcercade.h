#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class TdmBase;

// The about window: the product's name and the program's version.
class TfrmAcercade : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAcercade(const TdmBase &dm, QWidget *parent = nullptr);

    static constexpr const char *NombreProducto = "Velora Mailing";

private:
    QLabel *lblTitulo;
    QLabel *lblVersion;
    QTreeWidget *lvwAcercade;
    QPushButton *btnCerrar;
};
