// A stand-in for the product program: one window with the product's title. Arguments: the
// file to write when the window closes, and "ignorar" to refuse close requests.
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>

namespace {

class Ventana : public QLabel
{
public:
    Ventana(QString marca, bool ignorar) : m_marca(std::move(marca)), m_ignorar(ignorar) {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (m_ignorar) {
            event->ignore();
            return;
        }
        QFile f(m_marca);
        if (f.open(QIODevice::WriteOnly))
            f.write("cerrada");
        event->accept();
    }

private:
    QString m_marca;
    bool m_ignorar;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    Ventana ventana(args.value(1), args.value(2) == QLatin1String("ignorar"));
    ventana.setWindowTitle(QStringLiteral("Orlimo - Administrador de Proyectos"));
    ventana.setText(QStringLiteral("producto"));
    ventana.resize(300, 100);
    ventana.show();
    return QApplication::exec();
}
