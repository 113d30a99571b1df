#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The sending report: the lines the sender writes while it works, in order. Lives on the main
// thread; lines from the sending thread are handed to it there. Listeners follow it through
// LineaAgregada and Limpiado.
class TLogEnvio : public QObject
{
    Q_OBJECT
public:
    explicit TLogEnvio(QObject *parent = nullptr);

    const QStringList &Lineas() const { return FLineas; }
    int Count() const { return int(FLineas.size()); }
    bool isEmpty() const { return FLineas.isEmpty(); }

    void Agregar(const QString &linea);
    void Limpiar();
    // Writes the lines to a text file (see GuardarLineas).
    void Guardar(const QString &archivo) const;

    // UTF-8, each line followed by a line break, written whole or not at all. A file that
    // cannot be written throws EOSError.
    static void GuardarLineas(const QStringList &lineas, const QString &archivo);

signals:
    void LineaAgregada(const QString &linea);
    void Limpiado();

private:
    QStringList FLineas;
};
