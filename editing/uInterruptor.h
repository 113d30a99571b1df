#pragma once

#include <QAbstractButton>
#include <QString>

// A toggle switch: a track that reads "Si" when on and "No" when off, with its caption
// beside it. A refused change is shown as a red mark on the switch, with the reason as tooltip.
class TInterruptor : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TInterruptor(const QString &caption, QWidget *parent = nullptr);

    // Empty clears the mark.
    void setError(const QString &texto);
    QString Error() const { return FError; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize Pista() const;

    QString FError;
};
