#pragma once

#include "execucao/armazemExecucoes.h"
#include "firebird/comandoZam.h"

#include <QStringList>

// A run written short, for tests: "NOME=rows" per database, rows apart by '|', values by ',',
// "~" for a NULL, "!" before a failure's message ("!Cancelado" is a cancel); a database
// without '=' has not ended. The fields are a (an integer) and b (a text).
inline TExecucao execucaoEscrita(const QStringList &bases,
                                 const QString &sql = QStringLiteral("select 1"),
                                 const QString &pasta = QStringLiteral("/srv/zam7"))
{
    QStringList nomes;
    std::vector<TResultadoBase> resultados;
    for (const QString &base : bases) {
        const qsizetype igual = base.indexOf(u'=');
        nomes << base.left(igual);
        if (igual < 0)
            continue;
        TResultadoBase r;
        r.indice = int(nomes.size() - 1);
        const QString texto = base.mid(igual + 1);
        if (texto.startsWith(u'!')) {
            r.erro = texto.mid(1);
            r.cancelada = r.erro == u"Cancelado";
        } else {
            r.campos = QStringList{"a", "b"};
            r.tipos = {TTipoCampoZam::Inteiro, TTipoCampoZam::Texto};
            for (const QString &linha : texto.split(u'|', Qt::SkipEmptyParts)) {
                QStringList valores;
                for (const QString &valor : linha.split(u','))
                    valores << (valor == u"~" ? QString() : valor);
                r.linhas.push_back(valores);
            }
        }
        resultados.push_back(std::move(r));
    }
    return execucaoDeOutcomes(pasta, sql, QLocale(QLocale::Portuguese, QLocale::Brazil), nomes,
                              std::move(resultados));
}
