#include "ui/main/iconePrograma.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon iconeDoPrograma()
{
    // Drawn here rather than by Qt's SVG icon plugin, which a system may not have.
    QSvgRenderer desenho(QStringLiteral(":/zamdados/zamdados.svg"));
    QIcon icone;
    if (!desenho.isValid())
        return icone;
    for (const int lado : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap imagem(lado, lado);
        imagem.fill(Qt::transparent);
        QPainter pintor(&imagem);
        pintor.setRenderHint(QPainter::Antialiasing);
        desenho.render(&pintor);
        pintor.end();
        icone.addPixmap(imagem);
    }
    return icone;
}
